// A picture in memory: rows top to bottom, width * planes bytes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessel {

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 0;  // 3 RGB, 4 RGBA; 1 for a mask
    std::vector<uint8_t> pixels;

    uint8_t* at(int32_t x, int32_t y) { return pixels.data() + offset(x, y); }
    const uint8_t* at(int32_t x, int32_t y) const { return pixels.data() + offset(x, y); }

    // A picture of the given size with every byte 0.
    static Image blank(int32_t width, int32_t height, int32_t planes) {
        Image image;
        image.width = width;
        image.height = height;
        image.planes = planes;
        image.pixels.assign(size_t(width) * size_t(height) * size_t(planes), 0);
        return image;
    }

private:
    size_t offset(int32_t x, int32_t y) const { return (size_t(y) * size_t(width) + size_t(x)) * size_t(planes); }
};

}  // namespace tessel
