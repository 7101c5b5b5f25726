// bmp.cpp - the head of a 256-colour BMP in the game palette
#include "picture/bmp.h"

#include <algorithm>

#include "host/bytes.h"
#include "picture/palette.h"

void FillColourTable(uint8_t *p) {
  for (int i = 0; i < 256; ++i) {
    p[4 * i] = PaletteBlue(static_cast<uint8_t>(i));
    p[4 * i + 1] = PaletteGreen(static_cast<uint8_t>(i));
    p[4 * i + 2] = PaletteRed(static_cast<uint8_t>(i));
    p[4 * i + 3] = 0;
  }
}

void FillBitmapHeaders(uint8_t *bmfh, uint8_t *bmih, int32_t Width, int32_t Height) {
  std::fill(bmih, bmih + BmpInfoHeaderSize, uint8_t{0});
  PutU32(bmih + BmiSizeAt, BmpInfoHeaderSize);
  PutU32(bmih + BmiWidthAt, static_cast<uint32_t>(Width));   // as passed
  PutU32(bmih + BmiHeightAt, static_cast<uint32_t>(Height)); // positive: bottom row first
  PutU16(bmih + BmiPlanesAt, 1);
  PutU16(bmih + BmiBitCountAt, 8);
  // biCompression, biSizeImage, biXPelsPerMeter and biYPelsPerMeter stay 0.
  PutU32(bmih + BmiClrUsedAt, 256);
  PutU32(bmih + BmiClrImportantAt, 256);

  // Only bfSize counts each row at its stored length, a multiple of 4.
  const int32_t CorrectedWidth = Width % 4 == 0 ? Width : Width + 4 - Width % 4;
  const int32_t DibSize = CorrectedWidth * Height + BmpInfoHeaderSize + BmpColourTableSize;
  const int32_t FileSize = DibSize + BmpFileHeaderSize;

  std::fill(bmfh, bmfh + BmpFileHeaderSize, uint8_t{0});
  bmfh[0] = 'B';
  bmfh[1] = 'M';
  PutU32(bmfh + BmpFileSizeAt, static_cast<uint32_t>(FileSize));
  // bfReserved1 and bfReserved2 stay 0.
  PutU32(bmfh + BmpOffBitsAt, BmpPixelsAt);
}
