// sections.h - reading the car set's data sections one whole section at a time
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "carset/layout.h"

constexpr int32_t LargestSection() {
  int32_t Largest = 0;
  for (const CarSetSection &Section : DataSections)
    if (Section.EntrySize * Section.Entries > Largest)
      Largest = Section.EntrySize * Section.Entries;
  return Largest;
}

using SectionBuffer = std::array<uint8_t, LargestSection()>;

// Copies every entry of section Id out of the car set's data sections, which the caller has
// found whole inside the car set. 1.
inline int ReadSection(const uint8_t *Sections, CarSetSectionId Id, SectionBuffer &Buffer) {
  const size_t Count = static_cast<size_t>(DataSections[Id].EntrySize * DataSections[Id].Entries);
  std::copy_n(Sections + DataSections[Id].Relative, Count, Buffer.data());
  return 1;
}

// Entry Slot of a section held in Buffer.
inline uint8_t *SectionEntry(SectionBuffer &Buffer, CarSetSectionId Id, int Slot) {
  return Buffer.data() + static_cast<size_t>(DataSections[Id].EntrySize) * Slot;
}
