// bmp_check.h - a temporary BMP checked as the converter reads it
#pragma once

#include <cstddef>
#include <cstdint>

// Aborts unless Bmp is whole: a head for one of the bitmaps' sizes, then every row.
void CheckBmp(const uint8_t *Bmp, size_t Size);
