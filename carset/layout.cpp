// layout.cpp - the car set section locator
#include "carset/layout.h"

#include "host/bytes.h"
#include "host/file.h"

int ReadCarSetDirectory(std::FILE *CarSet, uint16_t Form, CarSetDirectory *Directory) {
  *Directory = CarSetDirectory{};
  Directory->Form = Form;
  const int64_t Length = HostFileLength(CarSet);
  if (Length < 4 || (Form != 120 && Form != 160)) return 0;
  Directory->CoveredLength = Length - 4;
  uint8_t Head[V160HeadLength] = {};
  const int32_t HeadLength = Form == 120 ? V120HasTyresAt + 1 : V160HeadLength;
  if (Directory->CoveredLength < HeadLength ||
      HostReadAt(CarSet, 0, Head, static_cast<size_t>(HeadLength)) !=
          static_cast<size_t>(HeadLength))
    return 0;
  if (Form == 120) {
    Directory->HasTyres = Head[V120HasTyresAt];
    return 1;
  }
  Directory->CarBitmapsOffset = GetI32(Head + V160CarBitmapsAt);
  Directory->HelmetBitmapOffset = GetI32(Head + V160HelmetBitmapAt);
  Directory->HasTyres = Head[V160HasTyresAt];
  Directory->TyreBitmapsOffset = GetI32(Head + V160TyreBitmapsAt);
  Directory->DataAreaOffset = GetI32(Head + V160DataAreaAt);
  Directory->HasGameSettings = Head[V160HasGameSettingsAt];
  Directory->GameSettingsOffset = GetI32(Head + V160GameSettingsAt);
  return 1;
}

CarSetSpan LocateDriverZero(const CarSetDirectory &Directory) {
  if (Directory.Form == 120) return {V120DriverZeroAt, 1};
  return {Directory.DataAreaOffset, 1};
}

CarSetSpan LocateDataSections(const CarSetDirectory &Directory) {
  if (Directory.Form == 120)
    return {Directory.HasTyres ? V120DataWithTyres : V120DataWithoutTyres, DataSectionsLength};
  return {static_cast<int64_t>(Directory.DataAreaOffset) + 1, DataSectionsLength};
}

CarSetSpan LocateGameSettings(const CarSetDirectory &Directory) {
  if (Directory.Form != 160 || !Directory.HasGameSettings) return {0, 0};
  return {Directory.GameSettingsOffset, GameSettingsLength};
}

CarSetSpan LocateBitmap(const CarSetDirectory &Directory, int Index) {
  const int64_t Length = BitmapBytes(Index);
  if (Index < FirstTyreIndex) {
    if (Directory.Form == 120)
      return {V120FirstPixel + static_cast<int64_t>(Index) * V120BitmapStride, Length};
    if (Index < HelmetIndex)
      return {static_cast<int64_t>(Directory.CarBitmapsOffset) + V160CarSkip +
                  static_cast<int64_t>(Index) * CarBitmapBytes,
              Length};
    return {static_cast<int64_t>(Directory.HelmetBitmapOffset) + V160HelmetSkip, Length};
  }
  const int k = Index - FirstTyreIndex;
  if (Directory.Form == 120) return {V120FirstTyrePixel + TyreOffset[k], Length};
  return {static_cast<int64_t>(Directory.TyreBitmapsOffset) + TyreOffset[k] -
              k * PictureBlockLength,
          Length};
}

int SpanInside(const CarSetDirectory &Directory, CarSetSpan Span) {
  return Span.First >= 0 && Span.Length >= 0 && Span.First + Span.Length <= Directory.CoveredLength;
}
