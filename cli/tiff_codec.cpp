// TIFF through libtiff: 8-bit grey, grey and alpha, RGB and RGBA in strips,
// uncompressed, LZW or Deflate, in and out, with the colour profile and the
// image description (as the comment). libtiff reports errors through the
// handlers given to it at open and returns failure; nothing longjmps.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <tiffio.h>

#include "cli/image_codecs.h"

namespace tessel {
namespace {

// The file in memory: read from the given bytes, or written into a buffer
// that grows (libtiff seeks back to write its directory).
struct TiffStream {
    // Borrowed input bytes, used for reading only while out is null.
    const uint8_t* data = nullptr;
    // Set when encoding. readBytes then takes its bytes from here, so libtiff can read back what
    // it has written.
    ByteBuffer* out = nullptr;
    size_t size = 0;
    // May stand past size after a seek: a read there gives 0 bytes, a write there first grows the
    // buffer.
    size_t pos = 0;
    // Records a failed allocation as a flag, because an exception must not travel through
    // libtiff's C frames.
    bool outOfMemory = false;
    std::string message;
};

TiffStream& streamOf(thandle_t handle) { return *static_cast<TiffStream*>(handle); }

// Gives a short count at the end of the data: with size 100 and pos 90, a request for 20 bytes
// returns 10, and the next one 0.
tmsize_t readBytes(thandle_t handle, void* to, tmsize_t count) {
    TiffStream& s = streamOf(handle);
    if (count < 0 || s.pos >= s.size) return 0;
    size_t n = std::min(size_t(count), s.size - s.pos);
    std::memcpy(to, (s.out ? s.out->data() : s.data) + s.pos, n);
    s.pos += n;
    return tmsize_t(n);
}

tmsize_t writeBytes(thandle_t handle, void* from, tmsize_t count) {
    TiffStream& s = streamOf(handle);
    if (!s.out || count < 0) return -1;
    try {
        // Grows only when the write ends past the buffer. With 100 bytes held, 4 bytes at position
        // 98 make it 102, while 4 bytes at position 4 overwrite in place and the length stays 100.
        if (s.out->size() < s.pos + size_t(count)) s.out->resize(s.pos + size_t(count));
    } catch (const std::bad_alloc&) {
        s.outOfMemory = true;
        return -1;
    }
    std::memcpy(s.out->data() + s.pos, from, size_t(count));
    s.pos += size_t(count);
    s.size = s.out->size();
    return count;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    TiffStream& s = streamOf(handle);
    uint64_t base = whence == SEEK_CUR ? s.pos : whence == SEEK_END ? s.size : 0;
    // The offset is unsigned, so a backward seek arrives wrapped and the sum wraps back: base 100
    // and offset -4 give 96. A target before the start stays a huge number and fails the test
    // below.
    uint64_t to = base + offset;
    if (to > (uint64_t{1} << 40)) return toff_t(-1);
    s.pos = size_t(to);
    return to;
}

// Nothing to release: the stream belongs to the caller and outlives the TIFF handle.
int closeStream(thandle_t) { return 0; }
toff_t sizeOf(thandle_t handle) { return streamOf(handle).size; }
// Returning 0 says that no mapping exists, so libtiff goes through readBytes.
int noMap(thandle_t, void**, toff_t*) { return 0; }
void noUnmap(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto& s = *static_cast<TiffStream*>(user);
    char text[300];
    std::vsnprintf(text, sizeof text, format, args);
    // Keeps the first message, the one nearest the cause; later errors often only follow from it.
    if (s.message.empty()) s.message = std::string(module ? module : "libtiff") + ": " + text;
    // A nonzero result marks the error as handled, which keeps libtiff from passing it on to its
    // global handler.
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Returns null on failure. The stream's address serves both as the file handle and as the error
// handler's user data, so the stream must stay in place until TIFFClose has returned.
TIFF* openStream(TiffStream& stream, const char* mode) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, onError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, onWarning, &stream);
    // The pixels were counted against the limits; no single buffer needs more.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t{256} << 20);
    TIFF* tif = TIFFClientOpenExt("image", mode, &stream, readBytes, writeBytes, seekTo, closeStream, sizeOf, noMap,
                                  noUnmap, opts);
    // libtiff has taken over the settings at open, so the options can go whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(opts);
    return tif;
}

const char* compressionName(uint16_t compression) {
    switch (compression) {
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return "JPEG compression";
    case COMPRESSION_PACKBITS: return "PackBits compression";
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return "fax compression";
    default: return "a compression";
    }
}

// A false result with problem set means an unsupported layout. With problem empty, libtiff itself
// failed and the reason is in the stream's message.
bool readTiff(TIFF* tif, DecodedImage& decoded, std::string& problem) {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Photometric has no default in libtiff, so a file without the tag is read as grey with 0 as
    // black.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISBLACK;
    const char* supported = "; tessel reads 8-bit grey, RGB and RGBA TIFF, uncompressed, LZW or Deflate";
    if (compression != COMPRESSION_NONE && compression != COMPRESSION_LZW && compression != COMPRESSION_ADOBE_DEFLATE &&
        compression != COMPRESSION_DEFLATE) {
        problem = std::string("it is a TIFF file with ") + compressionName(compression) + " (type " +
                  std::to_string(compression) + ")" + supported;
        return false;
    }
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool rgb = photometric == PHOTOMETRIC_RGB;
    // Grey may carry one extra sample and RGB one. A palette picture fails here even at 8 bits,
    // since its photometric type is neither grey nor RGB.
    if (bits != 8 || !((grey && samples <= 2) || (rgb && (samples == 3 || samples == 4)))) {
        problem = "it is a TIFF file of " + std::to_string(samples) + " samples of " + std::to_string(bits) +
                  " bits, photometric type " + std::to_string(photometric) + supported;
        return false;
    }
    // With a single sample, separate planes and interleaved samples are the same layout, so the
    // planar setting matters only above one.
    if (TIFFIsTiled(tif) || (planar != PLANARCONFIG_CONTIG && samples > 1)) {
        problem = std::string("it is a tiled or planar TIFF file") + supported;
        return false;
    }
    Image& image = decoded.image;
    image.width = int32_t(width);
    image.height = int32_t(height);
    image.planes = samples;
    // May throw bad_alloc, which decodeTiff catches so that it can still close the handle.
    image.pixels.resize(size_t(width) * size_t(height) * samples);
    // An interleaved 8-bit scanline is width * samples bytes, exactly one Image row, so each row
    // decodes straight into place. Rows go in ascending order because compressed strips decode
    // sequentially.
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFReadScanline(tif, image.at(0, int32_t(y)), y, 0) < 0) return false;
    // Here 0 means white, so the grey value is flipped: 0 becomes 255. Stepping by samples leaves
    // an alpha sample as it was.
    if (photometric == PHOTOMETRIC_MINISWHITE)
        for (size_t k = 0; k < image.pixels.size(); k += samples) image.pixels[k] = uint8_t(255 - image.pixels[k]);
    uint32_t profileLength = 0;
    void* profile = nullptr;
    // The profile memory belongs to libtiff and goes with the handle, hence the copy.
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileLength, &profile) && profile) {
        auto* p = static_cast<const uint8_t*>(profile);
        decoded.metadata.icc.assign(p, p + profileLength);
    }
    const char* description = nullptr;
    if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description) && description)
        decoded.metadata.comment = description;
    return true;
}

bool writeTiff(TIFF* tif, const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options) {
    const uint16_t planes = uint16_t(image.planes);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, planes);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, planes <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // A sample beyond grey or RGB has to be declared; this one is alpha whose colours are not
    // premultiplied.
    if (planes == 2 || planes == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // Indexed by the value of options.tiffCompression, so the order must follow that enum.
    static const uint16_t kCompression[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE};
    TIFFSetField(tif, TIFFTAG_COMPRESSION, kCompression[int(options.tiffCompression)]);
    // Predictor and Deflate level are tags of the codec, known to libtiff only once the
    // compression is set, so they must come after it. The predictor stores differences between
    // neighbours: 100, 101, 103 becomes 100, 1, 2.
    if (options.tiffCompression != TiffCompression::None) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (options.tiffCompression == TiffCompression::Deflate) TIFFSetField(tif, TIFFTAG_ZIPQUALITY, options.compression);
    // The default depends on the bytes in a row, so width, bits and samples must be set before
    // this.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (!metadata.icc.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(metadata.icc.size()), metadata.icc.data());
    if (!metadata.comment.empty()) TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, metadata.comment.c_str());
    for (int32_t y = 0; y < image.height; ++y)
        if (TIFFWriteScanline(tif, const_cast<uint8_t*>(image.at(0, y)), uint32_t(y), 0) < 0) return false;
    // Flushes the last strip before writing the directory, without which the file has no readable
    // picture.
    return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

bool decodeTiff(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error) {
    TiffStream stream;
    stream.data = data;
    stream.size = size;
    // The m turns off memory mapping.
    TIFF* tif = openStream(stream, "rm");
    std::string problem;
    bool ok = false;
    if (tif) {
        // Caught here rather than further out, so that TIFFClose runs on this path too.
        try {
            ok = readTiff(tif, decoded, problem);
        } catch (const std::bad_alloc&) {
            problem = "not enough memory";
        }
        TIFFClose(tif);
    }
    // The specific reason from readTiff comes before libtiff's own message.
    if (!ok) error = !problem.empty() ? problem : !stream.message.empty() ? stream.message : "libtiff gives no reason";
    return ok;
}

bool encodeTiff(const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options,
                ByteBuffer& encoded, std::string& error) {
    TiffStream stream;
    stream.out = &encoded;
    encoded.clear();
    TIFF* tif = openStream(stream, "wm");
    bool ok = tif && writeTiff(tif, image, metadata, options);
    // Closing can still write through writeBytes, so outOfMemory is tested only afterwards. On
    // failure encoded may hold part of a file.
    if (tif) TIFFClose(tif);
    if (!ok || stream.outOfMemory) {
        error = stream.outOfMemory ? "not enough memory to encode the image"
                                   : "libtiff cannot encode the image: " + stream.message;
        return false;
    }
    return true;
}

}  // namespace tessel
