// bmp_into_jam.cpp - writing a picture's pixels into a JAM's local palette tables and canvas
#include "converter/bmp_into_jam.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "converter/shade.h"

namespace {
int Contains(const JamTexture &T, int Row, int Col) {
  return Row >= T.Y && Row < T.Y + T.Height && Col >= T.X && Col < T.X + T.Width;
}

// The slot of each colour in texture T: its own index without local tables (q = 0), else its
// rank among the distinct colours of T's rectangle, which Used marks. The count of those colours.
int SlotsOf(const JamTexture &T, const std::vector<uint8_t> &Pixels, std::array<uint8_t, 256> &Slot,
            std::array<bool, 256> &Used) {
  for (int i = 0; i < 256; ++i)
    Slot[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  Used.fill(false);
  if (T.Q == 0) return 0;
  for (int Row = T.Y; Row < T.Y + T.Height; ++Row)
    for (int Col = T.X; Col < T.X + T.Width; ++Col)
      Used[Pixels[static_cast<size_t>(Row) * JamCanvasWidth + static_cast<size_t>(Col)]] = true;
  int Next = 0;
  for (int Index = 0; Index < 256; ++Index)
    if (Used[static_cast<size_t>(Index)])
      Slot[static_cast<size_t>(Index)] = static_cast<uint8_t>(Next++);
  return Next;
}
// Goes over the canvas a row at a time, each texture over the row in record order: Visit(Row,
// Col, t, Value, Earlier) for each of its pixels, Value what texture t gives it and Earlier the
// value of the first texture over it, or -1 when t is the first.
template <typename Visitor>
void OverTextures(const Jam &File, const std::vector<uint8_t> &Pixels,
                  const std::vector<std::array<uint8_t, 256>> &Slots, Visitor &&Visit) {
  for (int Row = 0; Row < File.Height; ++Row) {
    std::array<int, JamCanvasWidth> First;
    First.fill(-1);
    const uint8_t *Line = Pixels.data() + static_cast<size_t>(Row) * JamCanvasWidth;
    for (size_t t = 0; t < File.Textures.size(); ++t) {
      const JamTexture &T = File.Textures[t];
      if (Row < T.Y || Row >= T.Y + T.Height) continue;
      for (int Col = T.X; Col < T.X + T.Width; ++Col) {
        const uint8_t Value = Slots[t][Line[Col]];
        int &Earlier = First[static_cast<size_t>(Col)];
        Visit(Row, Col, t, Value, Earlier);
        if (Earlier < 0) Earlier = Value;
      }
    }
  }
}

} // namespace

int WriteBmpIntoJam(Jam &File, const std::vector<uint8_t> &Pixels, std::string &Reason) {
  const size_t CanvasSize = static_cast<size_t>(JamCanvasWidth) * static_cast<size_t>(File.Height);
  if (Pixels.size() != CanvasSize) {
    Reason = "picture of " + std::to_string(Pixels.size()) + " pixels for a canvas of " +
             std::to_string(CanvasSize);
    return 0;
  }
  const size_t Count = File.Textures.size();
  // Each texture's slots and colours, found in one scan of its rectangle.
  std::vector<std::array<uint8_t, 256>> Slots(Count);
  std::vector<std::array<bool, 256>> Used(Count);
  std::vector<int> Colours(Count);
  // The first texture with more colours than its tables, and the first that would give a pixel
  // another value than an earlier texture over it (at its first such pixel, row by row): the
  // earlier of the two is refused, the colours of a texture before its pixels. Everything is
  // checked before anything is written, a row at a time, so no copy of the canvas is needed.
  size_t TooMany = Count, Clash = Count;
  int ClashRow = 0, ClashCol = 0;
  for (size_t t = 0; t < Count; ++t) {
    const JamTexture &T = File.Textures[t];
    Colours[t] = SlotsOf(T, Pixels, Slots[t], Used[t]);
    if (Colours[t] > T.Q && T.Q > 0 && TooMany == Count) TooMany = t;
  }
  OverTextures(File, Pixels, Slots, [&](int Row, int Col, size_t t, uint8_t Value, int Earlier) {
    if (Earlier >= 0 && Earlier != Value && t < Clash) {
      Clash = t;
      ClashRow = Row;
      ClashCol = Col;
    }
  });
  if (TooMany < Count && TooMany <= Clash) {
    Reason = "too many colours in texture " + std::to_string(TooMany + 1) + ": " +
             std::to_string(Colours[TooMany]) + ", the limit is " +
             std::to_string(File.Textures[TooMany].Q);
    return 0;
  }
  if (Clash < Count) {
    size_t First = 0;
    while (!Contains(File.Textures[First], ClashRow, ClashCol))
      ++First;
    Reason = "textures " + std::to_string(First + 1) + " and " + std::to_string(Clash + 1) +
             " overlap and need different values at column " + std::to_string(ClashCol) + ", row " +
             std::to_string(ClashRow);
    return 0;
  }

  uint8_t *Canvas = File.Plain.data() + File.CanvasOffset;
  std::copy(Pixels.begin(), Pixels.end(), Canvas);
  OverTextures(File, Pixels, Slots, [&](int Row, int Col, size_t, uint8_t Value, int Earlier) {
    Canvas[static_cast<size_t>(Row) * JamCanvasWidth + static_cast<size_t>(Col)] =
        Earlier < 0 ? Value : static_cast<uint8_t>(Earlier);
  });
  for (size_t t = 0; t < Count; ++t) {
    const JamTexture &T = File.Textures[t];
    if (T.Q == 0) continue;
    uint8_t *Table0 = File.Plain.data() + T.TableOffset;
    const size_t Q = static_cast<size_t>(T.Q);
    std::fill(Table0, Table0 + Q, 0);
    size_t Next = 0;
    for (int Index = 0; Index < 256; ++Index)
      if (Used[t][static_cast<size_t>(Index)]) Table0[Next++] = static_cast<uint8_t>(Index);
    for (int Step = 1; Step <= 3; ++Step)
      for (size_t j = 0; j < Q; ++j)
        Table0[Q * static_cast<size_t>(Step) + j] = DarkerShade(Table0[j], Step);
  }
  return 1;
}
