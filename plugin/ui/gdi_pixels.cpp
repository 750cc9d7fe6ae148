/*
 * Converts a band of interleaved pixels to a 32-bit buffer and hands it to GDI in one call,
 * without scaling.
 */
#include "ui/gdi_pixels.h"

#include <cstddef>
#include <vector>

namespace tessel {

bool drawPixelsWithGdi(HDC dc, const uint8_t* base, int32_t rowBytes, int32_t colBytes, int32_t width, int32_t height,
                       int32_t x, int32_t y) {
    if (!dc || !base || width <= 0 || height <= 0 || colBytes <= 0) return false;
    // 32 bits a pixel (blue, green, red, unused), so that no row needs padding.
    std::vector<uint32_t> bits(static_cast<size_t>(width) * static_cast<size_t>(height));
    // With one or two bytes a pixel, plane 0 fills all three channels, which gives grey.
    const bool colour = colBytes >= 3;
    for (int32_t row = 0; row < height; ++row) {
        // The product is formed in ptrdiff_t, so a negative rowBytes steps backwards through
        // memory.
        const uint8_t* p = base + static_cast<ptrdiff_t>(row) * rowBytes;
        uint32_t* to = bits.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int32_t column = 0; column < width; ++column, p += colBytes) {
            uint32_t r = p[0], g = colour ? p[1] : p[0], b = colour ? p[2] : p[0];
            // Red 0x10, green 0x20 and blue 0x30 become 0x00102030, which lies in memory as blue,
            // green, red, unused.
            to[column] = b | g << 8 | r << 16;
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                             static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS) != 0;
}

}  // namespace tessel
