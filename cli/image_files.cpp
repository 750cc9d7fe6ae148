#include "cli/image_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <strings.h>

#include "files/platform/safe_file.h"

#include "cli/byte_buffer.h"
#include "cli/image_checks.h"
#include "cli/png_deflate.h"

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
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS tessel::deflateForPng
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace tessel {
namespace {

std::string quoted(const char* path) { return std::string("'") + path + "'"; }

// No file within the pixel limit needs more than 8 bytes a pixel (16-bit
// RGBA stored uncompressed) plus room for metadata; a longer one, or an
// endless stream such as /dev/zero, is refused before it fills memory.
int64_t maxFileBytes(const ImageLimits& limits) {
    const int64_t slack = int64_t{16} << 20;
    if (limits.maxPixels > (INT_MAX - slack) / 8) return INT_MAX;  // the decoder takes an int length
    return limits.maxPixels * 8 + slack;
}

bool readFile(const char* path, int64_t maxBytes, ByteBuffer& bytes, std::string& error) {
    // A FIFO would block the open, a device never end: only a regular file is opened.
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = "cannot read " + quoted(path) + ": it is not a regular file but " +
                (std::filesystem::is_directory(status) ? "a directory" : "a device or FIFO");
        return false;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = "cannot open " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    const std::string tooLong = quoted(path) + " is longer than " + std::to_string(maxBytes) +
                                " bytes, more than any image within the pixel limit needs (--max-pixels)";
    try {
        // The length, when the file has one, sets the buffer once.
        if (std::fseek(f, 0, SEEK_END) == 0) {
            long length = std::ftell(f);
            if (length > maxBytes) {
                error = tooLong;
                return false;
            }
            if (length > 0) bytes.reserve(static_cast<size_t>(length));
        }
        std::rewind(f);
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            if (static_cast<int64_t>(bytes.size() + n) > maxBytes) {
                error = tooLong;
                return false;
            }
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read " + quoted(path);
        return false;
    }
    if (std::ferror(f)) {
        error = "cannot read " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The size the header declares, against the host interface and the limit.
bool withinLimits(const char* path, const ImageHeader& header, const ImageLimits& limits, std::string& error) {
    std::string size = std::to_string(header.width) + "x" + std::to_string(header.height);
    if (header.width == 0 || header.height == 0) {
        error = quoted(path) + " has no pixels: its header declares " + size;
        return false;
    }
    if (header.width > kMaxImageSide || header.height > kMaxImageSide) {
        error = quoted(path) + " is " + size + " pixels; the host interface takes at most " +
                std::to_string(kMaxImageSide) + " pixels a side";
        return false;
    }
    int64_t pixels = header.width * header.height;
    if (pixels > limits.maxPixels) {
        error = quoted(path) + " is " + size + " pixels, " + std::to_string(pixels) +
                " in all, more than the limit of " + std::to_string(limits.maxPixels) + " (--max-pixels raises it)";
        return false;
    }
    return true;
}

// stb_image's short failure codes in words. Some failures set no code, and
// trying the formats in turn sets the codes of the signatures that did not
// match ("bad png sig", "no SOI"); after the file's own signature was
// checked, either means the decoder gave no reason.
std::string decoderReason() {
    const char* reason = stbi_failure_reason();
    if (!reason || !reason[0] || std::strcmp(reason, "bad png sig") == 0 || std::strcmp(reason, "no SOI") == 0)
        return "the decoder gives no reason (the data is corrupt, or memory ran short)";
    if (std::strcmp(reason, "outofmem") == 0) return "not enough memory";
    if (std::strcmp(reason, "too large") == 0) return "the image is too large for the decoder";
    if (std::strcmp(reason, "outofdata") == 0) return "the data ends too early";
    return reason;
}

// Decodes with `planes` channels (0: as the file has them, 3 or 4 by alpha).
bool decode(const char* path, int planes, const ImageLimits& limits, Image& image, std::string& error) {
    ByteBuffer bytes;
    if (!readFile(path, maxFileBytes(limits), bytes, error)) return false;
    ImageHeader header;
    std::string problem;
    if (!inspectImage(bytes.data(), bytes.size(), header, problem)) {
        error = quoted(path) + " " + problem;
        return false;
    }
    if (!withinLimits(path, header, limits, error)) return false;
    const std::string format = formatName(header.format);
    int width = 0, height = 0, channels = 0;
    int length = static_cast<int>(bytes.size());
    stbi__g_failure_reason = nullptr;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = "cannot read the " + format + " header of " + quoted(path) + ": " + decoderReason();
        return false;
    }
    if (planes == 0) planes = channels == 2 || channels == 4 ? 4 : 3;
    stbi__g_failure_reason = nullptr;
    std::unique_ptr<uint8_t, void (*)(void*)> data(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, planes), stbi_image_free);
    if (!data) {
        error = "cannot decode the " + format + " data of " + quoted(path) + ": " + decoderReason();
        return false;
    }
    if (width != header.width || height != header.height) {
        error = "cannot decode " + quoted(path) + ": it decodes to " + std::to_string(width) + "x" +
                std::to_string(height) + " pixels, not the " + std::to_string(header.width) + "x" +
                std::to_string(header.height) + " of its header";
        return false;
    }
    bytes = ByteBuffer();
    try {
        image.pixels.assign(data.get(), data.get() + size_t(width) * size_t(height) * size_t(planes));
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the " + std::to_string(width) + "x" + std::to_string(height) + " pixels of " +
                quoted(path);
        return false;
    }
    image.width = width;
    image.height = height;
    image.planes = planes;
    return true;
}

bool hasExtension(const char* path, const char* ext) {
    size_t n = std::strlen(path), m = std::strlen(ext);
    return n >= m && strcasecmp(path + n - m, ext) == 0;
}

struct EncodedBytes {
    ByteBuffer bytes;
    bool outOfMemory = false;
};

// stb_image_write's output callback: it cannot fail, so a full memory is noted.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<EncodedBytes*>(context);
    auto* p = static_cast<uint8_t*>(data);
    try {
        if (!out->outOfMemory) out->bytes.insert(out->bytes.end(), p, p + size);
    } catch (const std::bad_alloc&) {
        out->outOfMemory = true;
    }
}

// The file's bytes, in memory, in the format the extension names.
bool encodeImage(const char* path, const Image& image, ByteBuffer& encoded, std::string& error) {
    EncodedBytes out;
    const uint8_t* pixels = image.pixels.data();
    int ok;
    if (hasExtension(path, ".bmp"))
        ok = stbi_write_bmp_to_func(appendBytes, &out, image.width, image.height, image.planes, pixels);
    else if (hasExtension(path, ".tga"))
        ok = stbi_write_tga_to_func(appendBytes, &out, image.width, image.height, image.planes, pixels);
    else if (hasExtension(path, ".jpg") || hasExtension(path, ".jpeg"))
        ok = stbi_write_jpg_to_func(appendBytes, &out, image.width, image.height, image.planes, pixels, 95);
    else
        ok = stbi_write_png_to_func(appendBytes, &out, image.width, image.height, image.planes, pixels,
                                    image.width * image.planes);
    // With a valid image the writers fail only when memory runs out.
    if (!ok || out.outOfMemory) {
        error = "not enough memory to encode the image for " + quoted(path);
        return false;
    }
    encoded = std::move(out.bytes);
    return true;
}

}  // namespace

bool loadImage(const char* path, const ImageLimits& limits, Image& image, std::string& error) {
    return decode(path, 0, limits, image, error);
}

bool loadMask(const char* path, const ImageLimits& limits, Image& mask, std::string& error) {
    return decode(path, 1, limits, mask, error);
}

bool saveImage(const char* path, const Image& image, std::string& error) {
    ByteBuffer encoded;
    if (!encodeImage(path, image, encoded, error)) return false;
    return writeFileSafely(path, encoded.data(), encoded.size(), WriteMode::Replace, error);
}

}  // namespace tessel
