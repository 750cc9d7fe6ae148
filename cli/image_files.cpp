/*
 * Loads and saves pictures and masks, with the code for each format behind one table. Loading
 * reads a whole file under a byte cap; decodeImageBytes then checks its structure and its declared
 * size, decodes it with the codec its signature selects, and converts the planes. The caller's
 * image is assigned only after all of that has succeeded. Saving lets the extension choose the
 * codec, reduces the picture to planes the format can hold, and encodes it in memory, so an
 * encoding error comes before the output file is touched.
 */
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
#include "cli/image_codecs.h"
#include "cli/image_format_table.h"

namespace tessel {
namespace {

std::string quoted(const char* path) { return std::string("'") + path + "'"; }

// No file within the pixel limit needs more than 8 bytes a pixel (16-bit
// RGBA stored uncompressed) plus room for metadata; a longer one, or an
// endless stream such as /dev/zero, is refused before it fills memory.
int64_t maxFileBytes(const ImageLimits& limits) {
    const int64_t slack = int64_t{16} << 20;
    // Divides the cap rather than multiplying the limit, so a huge limit cannot overflow. A limit
    // of 1048576 pixels gives 8388608 + 16777216 = 25165824 bytes.
    if (limits.maxPixels > (INT_MAX - slack) / 8) return INT_MAX;  // the decoder takes an int length
    return limits.maxPixels * 8 + slack;
}

// Appends to bytes and counts what is already in it against maxBytes, so the caller passes an
// empty buffer.
bool readFile(const char* path, int64_t maxBytes, ByteBuffer& bytes, std::string& error) {
    // A FIFO would block the open, a device never end: only a regular file is opened.
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    // A path that is missing or cannot be examined goes on to fopen, whose errno names the reason.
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
    // Closes the file on every way out, an exception included.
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
            // Asked again for each chunk, because the length above may be unknown and the file may
            // grow while it is read.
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
    // fread returns 0 both at the end and on an error; only ferror tells a complete read from a
    // broken one.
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
    // Either side alone can be refused here. Below, a picture with acceptable sides can still be
    // too big: 4000x3000 is 12000000 pixels, too many for a limit of 10000000.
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

// One row of the table below: how a format is read and written in this build. Decoding uses the
// row of the detected format, encoding that of the output extension.
struct Codec {
    ImageFormat format;
    ImageDecoder decode;
    ImageEncoder encode;  // null: not written
    bool writesGrey;      // a grey picture is stored with one plane (and alpha)
};

// Every format this build reads or writes, and the code that does it.
constexpr Codec kCodecs[] = {
#ifdef _WIN32
    {ImageFormat::Png, decodeWithStb, encodePngWithStb, false},
    {ImageFormat::Jpeg, decodeWithStb, encodeJpegWithStb, false},
#else
    {ImageFormat::Png, decodePng, encodePng, true},      {ImageFormat::Jpeg, decodeJpeg, encodeJpeg, true},
    {ImageFormat::Tiff, decodeTiff, encodeTiff, true},   {ImageFormat::Webp, decodeWebp, encodeWebp, false},
    {ImageFormat::Gif, decodeGif, nullptr, false},
#endif
    {ImageFormat::Bmp, decodeWithStb, encodeBmp, false},
    {ImageFormat::Tga, decodeWithStb, encodeTga, false},
};

// The pointer is into the constant table and stays valid. Null means this build has no row for the
// format, as for TIFF on Windows.
const Codec* codecFor(ImageFormat format) {
    for (const Codec& codec : kCodecs)
        if (codec.format == format) return &codec;
    return nullptr;
}

// The planes a caller wants from the planes a file has: a mask is grey (by
// the luma weights stb_image has always used for it), a picture RGB or RGBA.
void convertPlanes(Image& image, int wanted) {
    const int have = image.planes;
    // 0 lets the file decide: grey becomes RGB, grey with alpha becomes RGBA, and colour keeps its
    // planes.
    if (wanted == 0) wanted = have == 2 || have == 4 ? 4 : 3;
    if (wanted == have) return;
    const size_t pixels = size_t(image.width) * size_t(image.height);
    // Built in a second buffer because a pixel may grow, from 1 byte to 3 for grey. If the
    // allocation throws, image is still unchanged.
    std::vector<uint8_t> out(pixels * size_t(wanted));
    const uint8_t* from = image.pixels.data();
    uint8_t* to = out.data();
    for (size_t k = 0; k < pixels; ++k, from += have, to += wanted) {
        if (wanted == 1) {
            // The weights add up to 256, so white stays 255, and pure red gives 255 * 77 >> 8 =
            // 76. A file's alpha has no effect on a mask.
            to[0] = have <= 2 ? from[0] : uint8_t((from[0] * 77 + from[1] * 150 + from[2] * 29) >> 8);
        } else if (have <= 2) {
            to[0] = to[1] = to[2] = from[0];
            if (wanted == 4) to[3] = have == 2 ? from[1] : 255;
        } else {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            if (wanted == 4) to[3] = have == 4 ? from[3] : 255;
        }
    }
    image.pixels = std::move(out);
    image.planes = wanted;
}

// Decodes with `planes` planes (0: 3 or 4 by alpha; 1: grey).
bool decode(const char* path, int planes, const ImageLimits& limits, Image& image, ImageMetadata& metadata,
            std::vector<std::string>& warnings, std::string& error) {
    ByteBuffer bytes;
    try {
        // readFile also builds strings outside its own try block, so running out of memory can
        // still surface here.
        if (!readFile(path, maxFileBytes(limits), bytes, error)) return false;
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read " + quoted(path);
        return false;
    }
    return decodeImageBytes(path, bytes.data(), bytes.size(), planes, limits, image, metadata, warnings, error);
}

// Whether red, green and blue agree in every pixel; alpha is not looked at. One coloured pixel is
// enough to end the search.
bool colourPlanesEqual(const Image& image) {
    if (image.planes < 3) return true;
    const size_t step = size_t(image.planes);
    for (size_t k = 0; k < image.pixels.size(); k += step)
        if (image.pixels[k] != image.pixels[k + 1] || image.pixels[k] != image.pixels[k + 2]) return false;
    return true;
}

// The colour space an ICC profile describes (bytes 16 to 19 of its header).
bool profileIsGrey(const std::vector<uint8_t>& icc) {
    // Testing for 20 bytes keeps the comparison inside a short or empty profile, which then counts
    // as not grey.
    return icc.size() >= 20 && std::memcmp(&icc[16], "GRAY", 4) == 0;
}

// Keeps planes 0 (and, with alpha, the last) of every pixel.
Image greyOf(const Image& image) {
    const int planes = image.planes == 4 ? 2 : 1;
    Image grey = Image::blank(image.width, image.height, planes);
    const size_t pixels = size_t(image.width) * size_t(image.height);
    for (size_t k = 0; k < pixels; ++k) {
        grey.pixels[k * size_t(planes)] = image.pixels[k * size_t(image.planes)];
        if (planes == 2) grey.pixels[k * 2 + 1] = image.pixels[k * 4 + 3];
    }
    return grey;
}

// The file's bytes, in memory, in the format the extension names.
bool encodeImage(const char* path, const Image& image, const ImageMetadata& given, const ImageWriteOptions& options,
                 ByteBuffer& encoded, std::string& error) {
    ImageFormat format;
    // checkOutputPath supplies the message for an unknown extension; the second call fetches the
    // format.
    if (!checkOutputPath(path, error) || !outputFormatFor(path, format)) return false;
    // Neither the row nor its encoder is tested for null below, so outputFormatFor must name only
    // formats that have an encoder in this build's table.
    const Codec* codec = codecFor(format);
    ImageMetadata none;
    // Stripping happens before the grey decision, so a colour profile that is to be dropped does
    // not keep a grey picture in colour.
    const ImageMetadata& metadata = options.strip ? none : given;
    try {
        // A grey picture goes out grey, unless its colour profile is for colour.
        const bool grey =
            codec->writesGrey && colourPlanesEqual(image) && (metadata.icc.empty() || profileIsGrey(metadata.icc));
        // Stays empty, with planes at 0, unless the picture is changed; the choice of written
        // below depends on that.
        Image reduced;
        if (grey) reduced = greyOf(image);
        // JPEG has no alpha.
        if (format == ImageFormat::Jpeg && (grey ? reduced.planes == 2 : image.planes == 4)) {
            // Alpha is cut off, not blended: RGBA becomes RGB, and grey with alpha becomes grey.
            // Being the last plane, it is left behind when the first planes of each pixel are
            // copied.
            if (!grey) reduced = image;
            Image opaque = Image::blank(reduced.width, reduced.height, reduced.planes - 1);
            const size_t pixels = size_t(reduced.width) * size_t(reduced.height);
            for (size_t k = 0; k < pixels; ++k)
                std::memcpy(&opaque.pixels[k * size_t(opaque.planes)], &reduced.pixels[k * size_t(reduced.planes)],
                            size_t(opaque.planes));
            reduced = std::move(opaque);
        }
        const Image& written = reduced.planes ? reduced : image;
        // A profile for the other kind of picture is left out.
        ImageMetadata fitting;
        const ImageMetadata* kept = &metadata;
        // Judged by the planes actually written. A grey picture with a grey profile going to WebP
        // is written in colour, so its profile is dropped. given is constant, hence the copy to
        // clear it in.
        if (!metadata.icc.empty() && profileIsGrey(metadata.icc) != (written.planes <= 2)) {
            fitting = metadata;
            fitting.icc.clear();
            kept = &fitting;
        }
        if (!codec->encode(written, *kept, options, encoded, error)) {
            error = "cannot write " + quoted(path) + ": " + error;
            return false;
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory to encode the image for " + quoted(path);
        return false;
    }
    return true;
}

}  // namespace

bool decodeImageBytes(const char* path, const uint8_t* data, size_t size, int planes, const ImageLimits& limits,
                      Image& image, ImageMetadata& metadata, std::vector<std::string>& warnings, std::string& error) {
    DecodedImage decoded;
    // Declared outside the try block so that the out-of-memory message can name the size.
    ImageHeader header;
    std::string format;
    try {
        std::string problem;
        if (!inspectImage(data, size, header, problem)) {
            error = quoted(path) + " " + problem;
            return false;
        }
        // Must come before the decoder runs, since the pixel buffer grows with the declared size.
        if (!withinLimits(path, header, limits, error)) return false;
        format = formatName(header.format);
        const Codec* codec = codecFor(header.format);
        // A format can be recognised and still not be readable in this build; the message then
        // lists what is.
        if (!codec || !canRead(header.format)) {
            error = quoted(path) + " is a " + format + " file; this build reads " + kReadableFormats;
            return false;
        }
        if (!codec->decode(data, size, decoded, problem)) {
            error = "cannot decode the " + format + " data of " + quoted(path) + ": " + problem;
            return false;
        }
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                " pixels of " + quoted(path);
        return false;
    }
    Image& got = decoded.image;
    // The limits were tested on the header's size, so a decoder that yields another size would
    // have slipped past them. It also keeps the caller from getting a picture that differs from
    // what was declared.
    if (got.width != header.width || got.height != header.height) {
        error = "cannot decode " + quoted(path) + ": it decodes to " + std::to_string(got.width) + "x" +
                std::to_string(got.height) + " pixels, not the " + std::to_string(header.width) + "x" +
                std::to_string(header.height) + " of its header";
        return false;
    }
    try {
        convertPlanes(got, planes);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the " + std::to_string(got.width) + "x" + std::to_string(got.height) +
                " pixels of " + quoted(path);
        return false;
    }
    // Nothing was written to image or metadata before this point, so a failed load leaves the
    // caller's values alone. Warnings are appended to those already collected, each with the
    // file's name in front.
    image = std::move(got);
    metadata = std::move(decoded.metadata);
    for (const std::string& warning : decoded.warnings) warnings.push_back(quoted(path) + " " + warning);
    return true;
}

bool loadImage(const char* path, const ImageLimits& limits, Image& image, ImageMetadata& metadata,
               std::vector<std::string>& warnings, std::string& error) {
    return decode(path, 0, limits, image, metadata, warnings, error);
}

// For callers that need only the pixels: metadata and warnings are collected and then discarded.
bool loadImage(const char* path, const ImageLimits& limits, Image& image, std::string& error) {
    ImageMetadata metadata;
    std::vector<std::string> warnings;
    return decode(path, 0, limits, image, metadata, warnings, error);
}

// Asks for one plane, so a colour file is turned into its luma and the mask has one byte a pixel.
bool loadMask(const char* path, const ImageLimits& limits, Image& mask, std::string& error) {
    ImageMetadata metadata;
    std::vector<std::string> warnings;
    return decode(path, 1, limits, mask, metadata, warnings, error);
}

// Judges the name alone, so it can be called before any picture has been loaded. error is set only
// on refusal.
bool checkOutputPath(const char* path, std::string& error) {
    ImageFormat format;
    if (outputFormatFor(path, format)) return true;
    error = "cannot write " + quoted(path) + ": its extension names no format tessel writes; OUT may end in " +
            kWritableExtensions + " (or have no extension, for PNG)";
    return false;
}

bool saveImage(const char* path, const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options,
               std::string& error) {
    ByteBuffer encoded;
    if (!encodeImage(path, image, metadata, options, encoded, error)) return false;
    return writeFileSafely(path, encoded.data(), encoded.size(), WriteMode::Replace, error);
}

bool saveImage(const char* path, const Image& image, std::string& error) {
    return saveImage(path, image, ImageMetadata{}, ImageWriteOptions{}, error);
}

}  // namespace tessel
