/*
 * Turns a clipped part of a pixel map into packed 32-bit pixels, then hands them to GDI.
 * drawPixelMap gets the pixels and their size from pixelMapToBgr and describes them in a
 * BITMAPINFO, so the byte order and row order of the two must agree.
 */
#include "hosts/testhost/pixel_map_drawing.h"

#include <algorithm>

namespace tessel::testhost {
namespace {

constexpr int32_t kGreyMode = 1;

uint8_t blend(uint8_t value, uint8_t backdrop, uint8_t alpha) {
    // Adding 127 rounds to the nearest value: 0 over 255 at alpha 128 gives (32385 + 127) / 255 =
    // 127.
    return static_cast<uint8_t>((value * alpha + backdrop * (255 - alpha) + 127) / 255);
}

}  // namespace

bool pixelMapToBgr(const PSPixelMap& map, const VRect& srcRect, std::vector<uint32_t>& bgr, int32_t& width,
                   int32_t& height) {
    if (map.version < 1 || !map.baseAddr) return false;
    if (map.imageMode != plugInModeRGBColor && map.imageMode != kGreyMode) return false;
    VRect r{std::max(srcRect.top, map.bounds.top), std::max(srcRect.left, map.bounds.left),
            std::min(srcRect.bottom, map.bounds.bottom), std::min(srcRect.right, map.bounds.right)};
    // A rectangle outside the bounds gives a size of 0 here, not a negative one.
    width = std::max(0, r.right - r.left);
    height = std::max(0, r.bottom - r.top);
    bgr.assign(size_t(width) * size_t(height), 0);
    const PSPixelMask* mask =
        map.masks && map.masks->maskData && map.masks->maskDescription == kSimplePSMask ? map.masks : nullptr;
    const auto* base = static_cast<const uint8_t*>(map.baseAddr);
    // A spacing of 0 makes grey maps read the same byte for red, green and blue.
    const int32_t greenPlane = map.imageMode == plugInModeRGBColor ? map.planeBytes : 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int32_t row = r.top + y - map.bounds.top, col = r.left + x - map.bounds.left;
            const uint8_t* p = base + row * map.rowBytes + col * map.colBytes;
            uint8_t red = p[0], green = p[greenPlane], blue = p[2 * greenPlane];
            if (mask) {
                uint8_t alpha =
                    static_cast<const uint8_t*>(mask->maskData)[row * mask->rowBytes + col * mask->colBytes];
                // The squares are 8 pixels wide and fixed to the image's coordinates, not to
                // srcRect, so the pattern stays in step between partial draws. Row 0, column 8
                // gives 0 + 1, which is odd, hence 204.
                uint8_t backdrop = ((r.left + x) / 8 + (r.top + y) / 8) % 2 ? 204 : 255;
                red = blend(red, backdrop, alpha);
                green = blend(green, backdrop, alpha);
                blue = blend(blue, backdrop, alpha);
            }
            bgr[size_t(y) * size_t(width) + size_t(x)] = uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
        }
    return true;
}

bool drawPixelMap(const PSPixelMap& map, const VRect& srcRect, int32_t dstRow, int32_t dstCol, HDC hdc) {
    std::vector<uint32_t> bgr;
    int32_t width = 0, height = 0;
    if (!pixelMapToBgr(map, srcRect, bgr, width, height)) return false;
    // Nothing to draw counts as success.
    if (width == 0 || height == 0) return true;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return SetDIBitsToDevice(hdc, dstCol, dstRow, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), bgr.data(), &info,
                             DIB_RGB_COLORS) != 0;
}

}  // namespace tessel::testhost
