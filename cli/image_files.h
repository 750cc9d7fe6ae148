// Image files for the command line host. Linux reads PNG, JPEG, TIFF, WebP,
// GIF, BMP and TGA and writes all but GIF; Windows reads and writes PNG,
// JPEG, BMP and TGA. The output's format is chosen by its extension
// (cli/image_format_table.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// What a picture file carries besides its pixels, read from IN and written
// into OUT where OUT's format holds it.
struct ImageMetadata {
    std::vector<uint8_t> icc;   // the colour profile
    std::vector<uint8_t> exif;  // the EXIF block as TIFF data (from "II*" or "MM")
    std::string comment;
};

enum class TiffCompression { None, Lzw, Deflate };

struct ImageWriteOptions {
    int quality = 92;     // JPEG and lossy WebP, 1..100
    int compression = 6;  // PNG's zlib level, 0..9
    TiffCompression tiffCompression = TiffCompression::Lzw;
    bool lossless = false;  // WebP
    bool strip = false;     // write no metadata
};

// Loads RGB, or RGBA when the file carries alpha; a grey file comes in with
// three equal planes. The header is checked against the file and the limits
// before anything is decoded. Warnings (a 16-bit file read as 8 bits) are
// added to warnings.
bool loadImage(const char* path, const ImageLimits& limits, Image& image, ImageMetadata& metadata,
               std::vector<std::string>& warnings, std::string& error);
bool loadImage(const char* path, const ImageLimits& limits, Image& image, std::string& error);
// Loads a grayscale mask, under the same checks.
bool loadMask(const char* path, const ImageLimits& limits, Image& mask, std::string& error);

// Whether path's extension names a format this build writes; else error
// says which extensions it takes.
bool checkOutputPath(const char* path, std::string& error);

// Encodes by the extension in memory, then writes through the safe writer
// (see safe_file.h), so a failure leaves no partial file. A picture whose
// three colour planes are equal everywhere is written as grey where the
// format has grey (PNG, JPEG, TIFF).
bool saveImage(const char* path, const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options,
               std::string& error);
bool saveImage(const char* path, const Image& image, std::string& error);

}  // namespace tessel
