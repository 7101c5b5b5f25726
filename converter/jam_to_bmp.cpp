// jam_to_bmp.cpp - a JAM's artwork as global palette indices
#include "converter/jam_to_bmp.h"

#include <cstddef>

std::vector<uint8_t> JamPixels(const Jam &File) {
  const uint8_t *Canvas = File.Plain.data() + File.CanvasOffset;
  const size_t CanvasSize = static_cast<size_t>(JamCanvasWidth) * static_cast<size_t>(File.Height);
  std::vector<uint8_t> Pixels(Canvas, Canvas + CanvasSize);
  // Overlapping textures agree in files written here; elsewhere the first in record order wins.
  // With one texture there is nothing to keep track of.
  const bool Several = File.Textures.size() > 1;
  std::vector<uint8_t> Done(Several ? CanvasSize : 0, 0);
  for (const JamTexture &T : File.Textures) {
    const uint8_t *Table0 = File.Plain.data() + T.TableOffset;
    for (int Row = T.Y; Row < T.Y + T.Height; ++Row) {
      const size_t Line = static_cast<size_t>(Row) * JamCanvasWidth;
      for (int Col = T.X; Col < T.X + T.Width; ++Col) {
        const size_t At = Line + static_cast<size_t>(Col);
        if (Several) {
          if (Done[At]) continue;
          Done[At] = 1;
        }
        if (T.Q == 0) continue;
        // A slot past the tables is what another converter leaves for colour 0.
        Pixels[At] = Canvas[At] < T.Q ? Table0[Canvas[At]] : 0;
      }
    }
  }
  return Pixels;
}
