/*
 * Turns image files into pixel arrays and back, with stb_image and stb_image_write compiled into
 * this file. Loading reads the whole file into memory, asks stb for the channel count and then
 * decodes, so images and masks share one path and differ only in the planes they request. Saving
 * encodes into memory first and touches the disk only once encoding has succeeded. Failures come
 * back as false with a sentence in error.
 */
#include "image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "png_deflate.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO_WRITE
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
// stb_image_write calls this macro in place of its own zlib compressor when it encodes PNG, so it
// must be defined before the include below.
#define STBIW_ZLIB_COMPRESS tessel::deflateForPng
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace tessel {
namespace {

bool readFile(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = std::string("cannot open '") + path + "': " + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // The loop ends alike on end of file and on a read error; only ferror tells them apart, and it
    // must be asked before fclose.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) error = std::string("cannot read '") + path + "'";
    return !failed;
}

// Decodes with `planes` channels (0: as the file has them, 3 or 4 by alpha).
bool decode(const char* path, int planes, Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, error)) return false;
    // stb takes the length as an int, so anything above 2147483647 bytes is refused before the
    // cast below.
    if (bytes.size() > 0x7FFFFFFF) {
        error = std::string("'") + path + "' is too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    int length = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = std::string("'") + path + "' is not a PNG, JPEG, BMP or TGA image: " + stbi_failure_reason();
        return false;
    }
    // Two channels means gray with alpha, so 2 and 4 load as 4 planes while 1 and 3 load as 3. A
    // mask arrives here with planes already 1 and skips this.
    if (planes == 0) planes = channels == 2 || channels == 4 ? 4 : 3;
    // stb converts to the requested planes but still reports the file's own count in channels,
    // which is why image.planes is set from planes.
    uint8_t* data = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, planes);
    if (!data) {
        error = std::string("cannot decode '") + path + "': " + stbi_failure_reason();
        return false;
    }
    image.width = width;
    image.height = height;
    image.planes = planes;
    // Rows are packed without padding: 640 by 480 with 3 planes copies 921600 bytes. The copy lets
    // stb's buffer be freed straight away.
    image.pixels.assign(data, data + size_t(width) * size_t(height) * size_t(planes));
    stbi_image_free(data);
    return true;
}

bool hasExtension(const char* path, const char* ext) {
    size_t n = std::strlen(path), m = std::strlen(ext);
    // The length test keeps the pointer from starting before path; for "a.bmp" and ".bmp" the
    // comparison starts at offset 1.
    return n >= m && strcasecmp(path + n - m, ext) == 0;
}

// stb may hand over one image in several pieces, so each call appends to the vector passed as
// context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* p = static_cast<uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

bool replaceFile(const std::string& from, const char* to) {
#ifdef _WIN32
    // On Windows a plain rename fails when the target exists, so replacement is requested
    // explicitly; POSIX rename replaces it anyway.
    return MoveFileExA(from.c_str(), to, MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to) == 0;
#endif
}

}  // namespace

bool loadImage(const char* path, Image& image, std::string& error) { return decode(path, 0, image, error); }

bool loadMask(const char* path, Image& mask, std::string& error) { return decode(path, 1, mask, error); }

bool saveImage(const char* path, const Image& image, std::string& error) {
    std::vector<uint8_t> encoded;
    const uint8_t* pixels = image.pixels.data();
    int ok;
    // An unknown or absent extension falls through to PNG. The extension alone decides, whatever
    // format the pixels were loaded from.
    if (hasExtension(path, ".bmp"))
        ok = stbi_write_bmp_to_func(appendBytes, &encoded, image.width, image.height, image.planes, pixels);
    else if (hasExtension(path, ".tga"))
        ok = stbi_write_tga_to_func(appendBytes, &encoded, image.width, image.height, image.planes, pixels);
    else if (hasExtension(path, ".jpg") || hasExtension(path, ".jpeg"))
        ok = stbi_write_jpg_to_func(appendBytes, &encoded, image.width, image.height, image.planes, pixels, 95);
    else
        ok = stbi_write_png_to_func(appendBytes, &encoded, image.width, image.height, image.planes, pixels,
                                    image.width * image.planes);
    if (!ok) {
        error = std::string("cannot encode the image for '") + path + "'";
        return false;
    }
    // The temporary sits beside the target, so the rename stays within one directory.
    std::string temporary = std::string(path) + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = std::string("cannot write '") + temporary + "': " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(encoded.data(), 1, encoded.size(), f) == encoded.size();
    // fclose comes first in the expression so the file is closed even after a short write. Its
    // result counts because buffered data may only fail to reach the disk here.
    written = std::fclose(f) == 0 && written;
    if (!written || !replaceFile(temporary, path)) {
        std::remove(temporary.c_str());
        error = std::string("cannot write '") + path + "'";
        return false;
    }
    return true;
}

}  // namespace tessel
