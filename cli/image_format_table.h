// Which picture formats this build reads and writes, and the one table that
// maps an output file's extension to the format it is written in.
#pragma once

#include "cli/image_checks.h"

namespace tessel {

#ifdef _WIN32
// The Windows programs read and write through stb_image and zlib alone.
inline constexpr char kReadableFormats[] = "PNG, JPEG, BMP or TGA";
inline constexpr char kWritableExtensions[] = ".png, .jpg/.jpeg, .bmp or .tga";
#else
inline constexpr char kReadableFormats[] = "PNG, JPEG, TIFF, WebP, GIF, BMP or TGA";
inline constexpr char kWritableExtensions[] = ".png, .jpg/.jpeg, .tif/.tiff, .webp, .bmp or .tga";
#endif

// The format an output path's extension names, or false when this build
// writes no such format. A name without an extension (or "-", standard
// output) is written as PNG.
bool outputFormatFor(const char* path, ImageFormat& format);

// Whether this build has a decoder for the format.
bool canRead(ImageFormat format);

}  // namespace tessel
