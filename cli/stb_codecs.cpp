// BMP and TGA through stb_image and stb_image_write (no Debian library
// reads and writes both), and on Windows PNG and JPEG too.
#include <cstring>
#include <memory>

#include "cli/image_codecs.h"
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
#ifdef _WIN32
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#endif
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

// With a valid image the writers fail only when memory runs out.
bool finish(int ok, EncodedBytes& out, ByteBuffer& encoded, std::string& error) {
    if (!ok || out.outOfMemory) {
        error = "not enough memory to encode the image";
        return false;
    }
    encoded = std::move(out.bytes);
    return true;
}

}  // namespace

bool decodeWithStb(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error) {
    int width = 0, height = 0, channels = 0;
    const int length = static_cast<int>(size);
    stbi__g_failure_reason = nullptr;
    std::unique_ptr<uint8_t, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 0),
                                                     stbi_image_free);
    if (!pixels) {
        error = decoderReason();
        return false;
    }
    Image& image = decoded.image;
    image.pixels.assign(pixels.get(), pixels.get() + size_t(width) * size_t(height) * size_t(channels));
    image.width = width;
    image.height = height;
    image.planes = channels;
    return true;
}

bool encodeBmp(const Image& image, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer& encoded,
               std::string& error) {
    EncodedBytes out;
    int ok = stbi_write_bmp_to_func(appendBytes, &out, image.width, image.height, image.planes, image.pixels.data());
    return finish(ok, out, encoded, error);
}

bool encodeTga(const Image& image, const ImageMetadata&, const ImageWriteOptions&, ByteBuffer& encoded,
               std::string& error) {
    EncodedBytes out;
    int ok = stbi_write_tga_to_func(appendBytes, &out, image.width, image.height, image.planes, image.pixels.data());
    return finish(ok, out, encoded, error);
}

#ifdef _WIN32
bool encodePngWithStb(const Image& image, const ImageMetadata&, const ImageWriteOptions& options, ByteBuffer& encoded,
                      std::string& error) {
    EncodedBytes out;
    stbi_write_png_compression_level = options.compression;  // handed to deflateForPng
    int ok = stbi_write_png_to_func(appendBytes, &out, image.width, image.height, image.planes, image.pixels.data(),
                                    image.width * image.planes);
    return finish(ok, out, encoded, error);
}

bool encodeJpegWithStb(const Image& image, const ImageMetadata&, const ImageWriteOptions& options, ByteBuffer& encoded,
                       std::string& error) {
    EncodedBytes out;
    int ok = stbi_write_jpg_to_func(appendBytes, &out, image.width, image.height, image.planes, image.pixels.data(),
                                    options.quality);
    return finish(ok, out, encoded, error);
}
#endif

}  // namespace tessel
