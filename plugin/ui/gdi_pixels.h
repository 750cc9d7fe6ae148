// The preview's own drawing of a band, for hosts that offer no displayPixels.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tessel {

// Draws width x height pixels of colBytes bytes each (rows rowBytes apart)
// with their top-left corner at (x, y) of dc: planes 0 to 2 as red, green
// and blue, or plane 0 as grey for fewer than three. An alpha plane is not
// blended: the pixels show as they are. False when GDI refused.
bool drawPixelsWithGdi(HDC dc, const uint8_t* base, int32_t rowBytes, int32_t colBytes, int32_t width, int32_t height,
                       int32_t x, int32_t y);

}  // namespace tessel
