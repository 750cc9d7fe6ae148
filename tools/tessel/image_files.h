// Image files for the command line host: PNG, JPEG, BMP and TGA in, PNG,
// BMP, JPEG or TGA out (chosen by the output's extension).
#pragma once

#include <cstdint>
#include <string>

#include "image.h"

namespace tessel {

// Loads RGB, or RGBA when the file carries alpha.
bool loadImage(const char* path, Image& image, std::string& error);
// Loads a grayscale mask.
bool loadMask(const char* path, Image& mask, std::string& error);
// Encodes by the extension and writes through a temporary file that is
// renamed over path only when complete, so a failure leaves no partial file.
bool saveImage(const char* path, const Image& image, std::string& error);

}  // namespace tessel
