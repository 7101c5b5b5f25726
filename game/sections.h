// sections.h - reading the car set's data sections one whole section at a time
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "carset/layout.h"

constexpr int32_t LargestSection() {
  int32_t Largest = 0;
  for (const CarSetSection &Section : DataSections)
    if (Section.EntrySize * Section.Entries > Largest)
      Largest = Section.EntrySize * Section.Entries;
  return Largest;
}

using SectionBuffer = std::array<uint8_t, LargestSection()>;

// Reads every entry of the section from the car set's current position; 0 on a short read.
inline int ReadSection(std::FILE *CarSet, CarSetSectionId Id, SectionBuffer &Buffer) {
  const size_t Count = static_cast<size_t>(DataSections[Id].EntrySize * DataSections[Id].Entries);
  return std::fread(Buffer.data(), 1, Count, CarSet) == Count;
}

// Entry Slot of a section held in Buffer.
inline uint8_t *SectionEntry(SectionBuffer &Buffer, CarSetSectionId Id, int Slot) {
  return Buffer.data() + static_cast<size_t>(DataSections[Id].EntrySize) * Slot;
}
