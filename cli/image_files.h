// Image files for the command line host: PNG, JPEG, BMP and TGA in, PNG,
// BMP, JPEG or TGA out (chosen by the output's extension).
#pragma once

#include <cstdint>
#include <string>

#include "hosts/memory/image.h"

namespace tessel {

// The host interface carries image sizes in 16-bit fields.
constexpr int64_t kMaxImageSide = 32767;
// 8192 x 8192: a run holds about four copies of the image (source, result
// and the host's two band buffers), which at four planes is 1 GiB, as much
// as a 32-bit process can count on having.
constexpr int64_t kDefaultMaxPixels = int64_t{8192} * 8192;

struct ImageLimits {
    int64_t maxPixels = kDefaultMaxPixels;
};

// Loads RGB, or RGBA when the file carries alpha. The header is checked
// against the file and the limits before anything is decoded.
bool loadImage(const char* path, const ImageLimits& limits, Image& image, std::string& error);
// Loads a grayscale mask, under the same checks.
bool loadMask(const char* path, const ImageLimits& limits, Image& mask, std::string& error);
// Encodes by the extension in memory, then writes through the safe writer
// (see safe_file.h), so a failure leaves no partial file.
bool saveImage(const char* path, const Image& image, std::string& error);

}  // namespace tessel
