// Reads what an image file's header declares and checks the file's structure
// against it before anything is decoded. The decoder reads missing bytes as
// zeros and trusts the header's numbers, so a file cut short would decode to
// a partly black image and a tiny header could ask for gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessel {

enum class ImageFormat { Png, Jpeg, Bmp, Tga, Tiff, Webp, Gif };

const char* formatName(ImageFormat format);

struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    int64_t width = 0;
    int64_t height = 0;  // always positive or 0, also for a top-down BMP
};

// Fills header from the file's bytes, or returns false with problem set to
// what is wrong, worded to follow the file's name ("is truncated: ...").
bool inspectImage(const uint8_t* data, size_t size, ImageHeader& header, std::string& problem);

}  // namespace tessel
