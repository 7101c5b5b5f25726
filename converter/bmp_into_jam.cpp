// bmp_into_jam.cpp - writing a picture's pixels into a JAM's local palette tables and canvas
#include "converter/bmp_into_jam.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "converter/shade.h"

int WriteBmpIntoJam(Jam &File, const std::vector<uint8_t> &Pixels, std::string &Reason) {
  const size_t CanvasSize = static_cast<size_t>(JamCanvasWidth) * static_cast<size_t>(File.Height);
  if (Pixels.size() != CanvasSize) {
    Reason = "picture of " + std::to_string(Pixels.size()) + " pixels for a canvas of " +
             std::to_string(CanvasSize);
    return 0;
  }
  std::vector<uint8_t> Plain = File.Plain;
  uint8_t *Canvas = Plain.data() + File.CanvasOffset;
  std::copy(Pixels.begin(), Pixels.end(), Canvas);
  // Which texture first set each pixel (0: none yet), to hold overlapping textures to the same
  // value.
  std::vector<uint16_t> SetBy(CanvasSize, 0);

  for (size_t t = 0; t < File.Textures.size(); ++t) {
    const JamTexture &T = File.Textures[t];
    std::array<uint8_t, 256> Slot{};
    for (int i = 0; i < 256; ++i)
      Slot[static_cast<size_t>(i)] = static_cast<uint8_t>(i); // q = 0: global indices stay
    if (T.Q > 0) {
      std::array<bool, 256> Used{};
      for (int Row = T.Y; Row < T.Y + T.Height; ++Row)
        for (int Col = T.X; Col < T.X + T.Width; ++Col)
          Used[Pixels[static_cast<size_t>(Row) * JamCanvasWidth + static_cast<size_t>(Col)]] = true;
      const int Colours = static_cast<int>(std::count(Used.begin(), Used.end(), true));
      if (Colours > T.Q) {
        Reason = "too many colours in texture " + std::to_string(t + 1) + ": " +
                 std::to_string(Colours) + ", the limit is " + std::to_string(T.Q);
        return 0;
      }
      uint8_t *Table0 = Plain.data() + T.TableOffset;
      const size_t Q = static_cast<size_t>(T.Q);
      std::fill(Table0, Table0 + Q, 0);
      size_t Next = 0;
      for (int Index = 0; Index < 256; ++Index)
        if (Used[static_cast<size_t>(Index)]) {
          Table0[Next] = static_cast<uint8_t>(Index);
          Slot[static_cast<size_t>(Index)] = static_cast<uint8_t>(Next);
          ++Next;
        }
      for (int Step = 1; Step <= 3; ++Step)
        for (size_t j = 0; j < Q; ++j)
          Table0[Q * static_cast<size_t>(Step) + j] = DarkerShade(Table0[j], Step);
    }
    for (int Row = T.Y; Row < T.Y + T.Height; ++Row)
      for (int Col = T.X; Col < T.X + T.Width; ++Col) {
        const size_t At = static_cast<size_t>(Row) * JamCanvasWidth + static_cast<size_t>(Col);
        const uint8_t Value = Slot[Pixels[At]];
        if (SetBy[At] != 0 && Canvas[At] != Value) {
          Reason = "textures " + std::to_string(SetBy[At]) + " and " + std::to_string(t + 1) +
                   " overlap and need different values at column " + std::to_string(Col) +
                   ", row " + std::to_string(Row);
          return 0;
        }
        Canvas[At] = Value;
        if (SetBy[At] == 0) SetBy[At] = static_cast<uint16_t>(t + 1);
      }
  }
  File.Plain.swap(Plain);
  return 1;
}
