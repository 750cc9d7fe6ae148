// JPEG through libjpeg-turbo: grey and colour in (RGB, YCbCr), grey or RGB
// out at the chosen quality, with the colour profile (APP2), EXIF (APP1) and
// the comment (COM) in both directions. libjpeg reports errors through
// error_exit, which longjmps back here: the functions that call the library
// keep no C++ object of their own between setjmp and the library calls.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "cli/image_codecs.h"

namespace tessel {
namespace {

// A progressive file may hold any number of scans, each a pass over the
// whole picture; real encoders write about ten.
constexpr int kMaxScans = 500;

// manager must stay the first member: the handlers get only cinfo->err, which points at it, and
// cast that back to reach jump and message.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect error_exit to return, so control jumps to the setjmp in readJpeg or
// writeJpeg, which then returns false to the caller that destroys cinfo.
[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    errors->manager.format_message(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (corrupt data the decoder can step over) are not shown.
void onMessage(j_common_ptr, int) {}

// The library calls this while it works, also while jpeg_start_decompress takes in a progressive
// file's scans. Scan 500 passes; scan 501 leaves by the same jump as onError.
void countScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message, "it has more than %d scans", kMaxScans);
        std::longjmp(errors->jump, 1);
    }
}

// Must run before cinfo is created, since creation can itself fail through these handlers.
// jpeg_std_error goes first because it fills in all of them, with an error_exit that ends the
// process.
void setUpErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = onError;
    errors.manager.emit_message = onMessage;
    errors.message[0] = '\0';
}

const uint8_t kExifId[] = {'E', 'x', 'i', 'f', 0, 0};

// Reads everything into decoded; false with errors.message set on failure.
bool readJpeg(jpeg_decompress_struct& cinfo, JpegErrors& errors, const uint8_t* data, size_t size,
              DecodedImage& decoded) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    // Attached only now because jpeg_create_decompress clears the struct apart from err and
    // client_data.
    jpeg_progress_mgr progress{};
    progress.progress_monitor = countScans;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Markers are skipped unless requested before the header is read; jpeg_read_icc_profile needs
    // the APP2 ones.
    jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg cannot convert these to RGB. A plain return is enough here, as decodeJpeg destroys
    // cinfo either way.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        std::strcpy(errors.message, "it is a CMYK JPEG file, which is not supported");
        return false;
    }
    // Set between reading the header, which picks a default, and starting, which derives
    // output_components from it.
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Image& image = decoded.image;
    image.width = static_cast<int32_t>(cinfo.output_width);
    image.height = static_cast<int32_t>(cinfo.output_height);
    image.planes = cinfo.output_components;
    // Widened before multiplying: 30000 x 30000 x 3 is 2,700,000,000, too large for a 32-bit int.
    image.pixels.resize(size_t(image.width) * size_t(image.height) * size_t(image.planes));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.at(0, static_cast<int32_t>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // The library joins the APP2 pieces in malloc'd memory that has to be freed here.
    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;
    if (jpeg_read_icc_profile(&cinfo, &profile, &profileLength)) {
        decoded.metadata.icc.assign(profile, profile + profileLength);
        std::free(profile);
    }
    // The saved markers belong to cinfo and are released by jpeg_finish_decompress, so they are
    // copied before it. The first non-empty comment and the first EXIF block win. APP1 may also
    // hold other data such as XMP, hence the test of the id, which is not copied into exif.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_COM && decoded.metadata.comment.empty())
            decoded.metadata.comment.assign(reinterpret_cast<const char*>(m->data), m->data_length);
        if (m->marker == JPEG_APP0 + 1 && m->data_length > sizeof kExifId &&
            std::memcmp(m->data, kExifId, sizeof kExifId) == 0 && decoded.metadata.exif.empty())
            decoded.metadata.exif.assign(m->data + sizeof kExifId, m->data + m->data_length);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// Takes one or three planes; libjpeg rejects other counts for these colour spaces. exifSegment
// belongs to encodeJpeg because a jump out of a library call would skip the destructor of a vector
// declared here.
bool writeJpeg(jpeg_compress_struct& cinfo, JpegErrors& errors, const Image& image, const ImageMetadata& metadata,
               const ImageWriteOptions& options, unsigned char** out, unsigned long* outSize,
               std::vector<uint8_t>& exifSegment) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = image.planes;
    cinfo.in_color_space = image.planes == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Sampling factors count relative to the largest: luma defaults to 2x2 against 1x1 for chroma,
    // so 1x1 luma makes them equal. This follows jpeg_set_defaults, which would reset it.
    if (image.planes == 3 && options.quality >= 90) {
        // Full-resolution chroma at high quality; the defaults halve it both ways.
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    // Markers go between jpeg_start_compress and the first row. A segment's 16-bit length includes
    // its own two bytes, leaving 65533: after the six id bytes, EXIF of up to 65527 bytes fits. A
    // larger block is left out whole, whereas a long comment is cut.
    if (!metadata.exif.empty() && metadata.exif.size() + sizeof kExifId <= 65533) {
        exifSegment.assign(kExifId, kExifId + sizeof kExifId);
        exifSegment.insert(exifSegment.end(), metadata.exif.begin(), metadata.exif.end());
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exifSegment.data(), static_cast<unsigned>(exifSegment.size()));
    }
    if (!metadata.icc.empty())
        jpeg_write_icc_profile(&cinfo, metadata.icc.data(), static_cast<unsigned>(metadata.icc.size()));
    if (!metadata.comment.empty())
        jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(metadata.comment.data()),
                          static_cast<unsigned>(std::min<size_t>(metadata.comment.size(), 65533)));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.at(0, static_cast<int32_t>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error) {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors;
    setUpErrors(errors);
    cinfo.err = &errors.manager;
    bool ok;
    // The vectors filled in readJpeg report a failed allocation by exception, not through
    // error_exit.
    try {
        ok = readJpeg(cinfo, errors, data, size, decoded);
    } catch (const std::bad_alloc&) {
        std::strcpy(errors.message, "not enough memory");
        ok = false;
    }
    jpeg_destroy_decompress(&cinfo);
    if (!ok) error = errors.message[0] ? errors.message : "libjpeg gives no reason";
    return ok;
}

bool encodeJpeg(const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options,
                ByteBuffer& encoded, std::string& error) {
    jpeg_compress_struct cinfo{};
    JpegErrors errors;
    setUpErrors(errors);
    cinfo.err = &errors.manager;
    // Given a null pointer, jpeg_mem_dest allocates the output with malloc, so it is copied into
    // encoded and released with free.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<uint8_t> exifSegment;
    bool ok = writeJpeg(cinfo, errors, image, metadata, options, &out, &outSize, exifSegment);
    jpeg_destroy_compress(&cinfo);
    if (ok) {
        try {
            encoded.assign(out, out + outSize);
        } catch (const std::bad_alloc&) {
            std::strcpy(errors.message, "not enough memory");
            ok = false;
        }
    }
    std::free(out);
    if (!ok) error = std::string("libjpeg cannot encode the image: ") + errors.message;
    return ok;
}

}  // namespace tessel
