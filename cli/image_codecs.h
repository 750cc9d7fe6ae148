// The decoders and encoders behind image_files.cpp, one file per format.
// A decoder gets the whole file, already checked by inspectImage and against
// the limits, and returns the planes the file has: 1 grey, 2 grey and alpha,
// 3 RGB or 4 RGBA, 8 bits each. Every library error becomes a message in
// error (worded to follow "cannot decode 'FILE': "); none ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/byte_buffer.h"
#include "cli/image_files.h"

namespace tessel {

struct DecodedImage {
    Image image;  // planes 1 to 4
    ImageMetadata metadata;
    std::vector<std::string> warnings;
};

using ImageDecoder = bool (*)(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error);
// image has 1 to 4 planes; the encoders of formats without grey get 3 or 4.
using ImageEncoder = bool (*)(const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options,
                              ByteBuffer& encoded, std::string& error);

// What loadImage does after reading the file: path only names it in messages.
bool decodeImageBytes(const char* path, const uint8_t* data, size_t size, int planes, const ImageLimits& limits,
                      Image& image, ImageMetadata& metadata, std::vector<std::string>& warnings, std::string& error);

bool decodeWithStb(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error);
bool encodeBmp(const Image&, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer&, std::string&);
bool encodeTga(const Image&, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer&, std::string&);

#ifdef _WIN32
bool encodePngWithStb(const Image&, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer&, std::string&);
bool encodeJpegWithStb(const Image&, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer&, std::string&);
#else
bool decodePng(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error);
bool encodePng(const Image&, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer&, std::string&);
bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error);
bool encodeJpeg(const Image&, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer&, std::string&);
bool decodeTiff(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error);
bool encodeTiff(const Image&, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer&, std::string&);
bool decodeWebp(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error);
bool encodeWebp(const Image&, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer&, std::string&);
bool decodeGif(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error);
#endif

}  // namespace tessel
