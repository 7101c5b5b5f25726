// layout.cpp - the car set section locator
#include "carset/layout.h"

#include "host/bytes.h"
#include "host/file.h"

CarSetSpan LocateDriverZero(const CarSetDirectory &Directory) {
  if (Directory.Form == 120) return {V120DriverZeroAt, 1};
  return {Directory.DataAreaOffset, 1};
}

CarSetSpan LocateDataSections(const CarSetDirectory &Directory) {
  // In version 120 the tyres stand before the data, so having them moves it by 835068 - 650076 =
  // 184992 bytes.
  if (Directory.Form == 120)
    return {Directory.HasTyres ? V120DataWithTyres : V120DataWithoutTyres, DataSectionsLength};
  // The driver-zero byte takes the first place of the data area, so the sections start one byte
  // after it.
  return {static_cast<int64_t>(Directory.DataAreaOffset) + 1, DataSectionsLength};
}

CarSetSpan LocateGameSettings(const CarSetDirectory &Directory) {
  if (Directory.Form != 160 || !Directory.HasGameSettings) return {0, 0};
  return {Directory.GameSettingsOffset, GameSettingsLength};
}

CarSetSpan LocateBitmap(const CarSetDirectory &Directory, int Index) {
  const int64_t Length = BitmapBytes(Index);
  if (Index < FirstTyreIndex) {
    // The helmets, index 14, follow the cars at the same stride: 1324 + 14 x 43048 = 603996.
    if (Directory.Form == 120)
      return {V120FirstPixel + static_cast<int64_t>(Index) * V120BitmapStride, Length};
    if (Index < HelmetIndex)
      return {static_cast<int64_t>(Directory.CarBitmapsOffset) + V160CarSkip +
                  static_cast<int64_t>(Index) * CarBitmapBytes,
              Length};
    return {static_cast<int64_t>(Directory.HelmetBitmapOffset) + V160HelmetSkip, Length};
  }
  // TyreOffset counts a block before each tyre, so version 160 takes k blocks off: for k = 2,
  // 84560 - 2128 = 82432.
  const int k = Index - FirstTyreIndex;
  if (Directory.Form == 120) return {V120FirstTyrePixel + TyreOffset[k], Length};
  return {static_cast<int64_t>(Directory.TyreBitmapsOffset) + TyreOffset[k] -
              k * PictureBlockLength,
          Length};
}

// An empty span at 0 passes too, so Length must be asked separately.
int SpanInside(const CarSetDirectory &Directory, CarSetSpan Span) {
  return Span.First >= 0 && Span.Length >= 0 && Span.First + Span.Length <= Directory.CoveredLength;
}
