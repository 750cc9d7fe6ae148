// Draws part of a PSPixelMap into a device context, as a host's
// displayPixels does: RGB (or grey) planes at any row, column and plane
// spacing; a simple mask blends the pixels over a light checkerboard.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "run/host_interface.h"

namespace tessel::testhost {

// The pixels of srcRect (clipped to the map's bounds) as top-down 32-bit BGR
// rows; the size comes back in width and height. False for a map the host
// cannot show.
bool pixelMapToBgr(const PSPixelMap& map, const VRect& srcRect, std::vector<uint32_t>& bgr, int32_t& width,
                   int32_t& height);

bool drawPixelMap(const PSPixelMap& map, const VRect& srcRect, int32_t dstRow, int32_t dstCol, HDC hdc);

}  // namespace tessel::testhost
