// greenfix.h - moves the palette's two green ranges into its olive to yellow-green range
#pragma once

#include <cstdint>

// Remaps the bytes from StartImage to EndImage, both included; nothing when EndImage lies below
// StartImage.
void FixGreenPalette(uint8_t *StartImage, uint8_t *EndImage);
