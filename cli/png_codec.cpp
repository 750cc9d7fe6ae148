// PNG through libpng: 1- to 16-bit grey, palette, RGB and alpha in (16 bits
// are read as their high 8, with a warning), 8-bit grey, grey and alpha,
// RGB and RGBA out; the colour profile (iCCP), EXIF (eXIf) and a "Comment"
// text chunk in both directions. libpng reports errors by longjmp: the
// functions that call it keep no C++ object of their own between setjmp and
// the library calls, and their state lives in the caller's structs.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "cli/image_codecs.h"

namespace tessel {
namespace {

struct PngSession {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    ByteBuffer* out = nullptr;
    bool outOfMemory = false;
    char message[200] = {};
};

PngSession& sessionOf(png_structp png) { return *static_cast<PngSession*>(png_get_error_ptr(png)); }

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    std::strncpy(sessionOf(png).message, message, sizeof sessionOf(png).message - 1);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep to, png_size_t count) {
    PngSession& s = *static_cast<PngSession*>(png_get_io_ptr(png));
    if (s.size - s.pos < count) png_error(png, "the data ends too early");
    std::memcpy(to, s.data + s.pos, count);
    s.pos += count;
}

void writeBytes(png_structp png, png_bytep from, png_size_t count) {
    PngSession& s = *static_cast<PngSession*>(png_get_io_ptr(png));
    try {
        s.out->insert(s.out->end(), from, from + count);
    } catch (const std::bad_alloc&) {
        s.outOfMemory = true;
    }
    // Outside the handler: a longjmp must not leave a catch block.
    if (s.outOfMemory) png_error(png, "not enough memory");
}

void flushBytes(png_structp) {}

struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool sixteenBits = false;
};

// Reads the header, sets the transforms to 8-bit grey, grey and alpha, RGB
// or RGBA, and reads the metadata and the pixels into decoded.
bool readPng(PngReadState& st, DecodedImage& decoded, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(st.png))) return false;
    png_structp png = st.png;
    png_infop info = st.info;
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) {
        png_set_strip_16(png);
        st.sixteenBits = true;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    Image& image = decoded.image;
    image.width = static_cast<int32_t>(png_get_image_width(png, info));
    image.height = static_cast<int32_t>(png_get_image_height(png, info));
    image.planes = png_get_channels(png, info);
    image.pixels.resize(size_t(image.width) * size_t(image.height) * size_t(image.planes));
    rows.resize(size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y) rows[size_t(y)] = image.at(0, y);
    png_read_image(png, rows.data());
    png_read_end(png, info);

    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    int compression = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength))
        decoded.metadata.icc.assign(profile, profile + profileLength);
    png_bytep exif = nullptr;
    png_uint_32 exifLength = 0;
    if (png_get_eXIf_1(png, info, &exifLength, &exif)) decoded.metadata.exif.assign(exif, exif + exifLength);
    png_textp texts = nullptr;
    int textCount = 0;
    png_get_text(png, info, &texts, &textCount);
    for (int k = 0; k < textCount; ++k)
        if (std::strcmp(texts[k].key, "Comment") == 0) decoded.metadata.comment.assign(texts[k].text);
    return true;
}

struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
};

bool writePng(PngWriteState& st, const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options,
              std::vector<png_bytep>& rows, png_text& comment) {
    if (setjmp(png_jmpbuf(st.png))) return false;
    png_structp png = st.png;
    png_infop info = st.info;
    static const int kColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGBA};
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, kColourTypes[image.planes - 1],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, options.compression);
    // A profile libpng finds questionable is left out with a warning, not an error.
    png_set_benign_errors(png, 1);
    if (!metadata.icc.empty())
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, metadata.icc.data(),
                     png_uint_32(metadata.icc.size()));
    if (!metadata.exif.empty())
        png_set_eXIf_1(png, info, png_uint_32(metadata.exif.size()), const_cast<png_bytep>(metadata.exif.data()));
    if (!metadata.comment.empty()) png_set_text(png, info, &comment, 1);
    rows.resize(size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(image.at(0, y));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    // Without the info: libpng would write eXIf a second time after the pixels.
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool decodePng(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error) {
    PngSession session{.data = data, .size = size};
    PngReadState st;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, onError, onWarning);
    if (st.png) st.info = png_create_info_struct(st.png);
    if (!st.png || !st.info) {
        png_destroy_read_struct(&st.png, &st.info, nullptr);
        error = "not enough memory";
        return false;
    }
    png_set_read_fn(st.png, &session, readBytes);
    // The sizes were checked against the limits; the metadata chunks are held to 16 MiB.
    png_set_user_limits(st.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(st.png, png_alloc_size_t{16} << 20);
    std::vector<png_bytep> rows;
    bool ok;
    try {
        ok = readPng(st, decoded, rows);
    } catch (const std::bad_alloc&) {
        std::strcpy(session.message, "not enough memory");
        ok = false;
    }
    png_destroy_read_struct(&st.png, &st.info, nullptr);
    if (!ok) {
        error = session.message[0] ? session.message : "libpng gives no reason";
        return false;
    }
    if (st.sixteenBits)
        decoded.warnings.push_back("has 16 bits a channel; the filter runs on their high 8 bits, and OUT has 8");
    return true;
}

bool encodePng(const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options, ByteBuffer& encoded,
               std::string& error) {
    PngSession session;
    session.out = &encoded;
    PngWriteState st;
    st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, onError, onWarning);
    if (st.png) st.info = png_create_info_struct(st.png);
    if (!st.png || !st.info) {
        png_destroy_write_struct(&st.png, &st.info);
        error = "not enough memory to encode the image";
        return false;
    }
    png_set_write_fn(st.png, &session, writeBytes, flushBytes);
    std::string commentText = metadata.comment;
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = const_cast<png_charp>("Comment");
    comment.text = commentText.data();
    comment.text_length = commentText.size();
    std::vector<png_bytep> rows;
    bool ok = writePng(st, image, metadata, options, rows, comment);
    png_destroy_write_struct(&st.png, &st.info);
    if (!ok) {
        error = session.outOfMemory ? "not enough memory to encode the image"
                                    : std::string("libpng cannot encode the image: ") + session.message;
        return false;
    }
    return true;
}

}  // namespace tessel
