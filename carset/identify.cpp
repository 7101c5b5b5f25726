// identify.cpp - car set identification
#include "carset/identify.h"

// A failed read is reported before the trailer is looked at, so Message carries one cause, the
// read's own.
uint16_t CheckAndGetCarSetVersion(const CarSet &Set, CarSetReadResult Read, std::string *Message) {
  if (Read != CarSetReadOk) {
    *Message = CarSetReadMessage(Set, Read);
    return 0;
  }
  if (!Set.TrailerValid) {
    *Message = Set.Path + " - File is Damaged!\n";
    return 0;
  }
  Message->clear();
  return Set.Form;
}
