// WebP through libwebp: a still picture in, lossy or lossless out, with the
// colour profile (ICCP) and EXIF chunks read through the demuxer and written
// through the muxer.
#include <cstdlib>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "cli/image_codecs.h"

namespace tessel {
namespace {

// WebP stores each side in 14 bits.
constexpr int kMaxWebpSide = 16383;

// Copies the first chunk of that name (the index counts from 1) and leaves the target untouched
// when there is none. The chunk's bytes belong to the file data, hence the copy.
void copyChunk(const WebPDemuxer* demux, const char* fourcc, std::vector<uint8_t>& to) {
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &chunk)) to.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
}

}  // namespace

bool decodeWebp(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error) {
    WebPBitstreamFeatures features;
    // Reads only the header, which gives the size and alpha needed to lay out the pixels before
    // decoding.
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
        error = "libwebp cannot read its header";
        return false;
    }
    if (features.has_animation) {
        error = "it is an animated WebP file, which is not supported";
        return false;
    }
    Image& image = decoded.image;
    image.width = features.width;
    image.height = features.height;
    // The same flag picks the decoder below; plane count, stride and decoder must agree.
    image.planes = features.has_alpha ? 4 : 3;
    // Rows are packed without gaps: 100 x 50 with alpha takes 20000 bytes at a stride of 400.
    image.pixels.resize(size_t(image.width) * size_t(image.height) * size_t(image.planes));
    const int stride = image.width * image.planes;
    // Decodes into the buffer just sized and returns null on failure, so there is no libwebp
    // memory to free.
    const uint8_t* done = features.has_alpha
                              ? WebPDecodeRGBAInto(data, size, image.pixels.data(), image.pixels.size(), stride)
                              : WebPDecodeRGBInto(data, size, image.pixels.data(), image.pixels.size(), stride);
    if (!done) {
        error = "libwebp cannot decode the data (it is corrupt or cut short)";
        return false;
    }
    // The demuxer refers to these bytes without owning them, so data must stay valid until both
    // chunks are copied.
    WebPData whole{data, size};
    std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&whole), WebPDemuxDelete);
    // Metadata is optional: if the demuxer cannot be made, the decoded picture is still returned
    // without it.
    if (demux) {
        copyChunk(demux.get(), "ICCP", decoded.metadata.icc);
        copyChunk(demux.get(), "EXIF", decoded.metadata.exif);
    }
    return true;
}

bool encodeWebp(const Image& image, const ImageMetadata& metadata, const ImageWriteOptions& options,
                ByteBuffer& encoded, std::string& error) {
    // Tested before encoding so that the message can name the limit and the actual size.
    if (image.width > kMaxWebpSide || image.height > kMaxWebpSide) {
        error = "WebP holds at most " + std::to_string(kMaxWebpSide) + " pixels a side, the image is " +
                std::to_string(image.width) + "x" + std::to_string(image.height);
        return false;
    }
    const uint8_t* pixels = image.pixels.data();
    const int stride = image.width * image.planes;
    const float quality = static_cast<float>(options.quality);
    uint8_t* out = nullptr;
    size_t size;
    // Any plane count but 4 goes in as RGB, so the image must have 3 or 4 planes. Quality plays no
    // part in the lossless calls.
    if (options.lossless)
        size = image.planes == 4 ? WebPEncodeLosslessRGBA(pixels, image.width, image.height, stride, &out)
                                 : WebPEncodeLosslessRGB(pixels, image.width, image.height, stride, &out);
    else
        size = image.planes == 4 ? WebPEncodeRGBA(pixels, image.width, image.height, stride, quality, &out)
                                 : WebPEncodeRGB(pixels, image.width, image.height, stride, quality, &out);
    // Takes ownership before the size is tested, so every return below frees the encoder's memory.
    std::unique_ptr<uint8_t, void (*)(void*)> bitstream(out, WebPFree);
    // The encoder reports failure as a size of 0.
    if (size == 0) {
        error = "libwebp cannot encode the image (memory ran short)";
        return false;
    }
    // Without metadata the encoder's output is already a complete file.
    if (metadata.icc.empty() && metadata.exif.empty()) {
        encoded.assign(out, out + size);
        return true;
    }
    // The chunks go in through the muxer, which writes the extended header.
    std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxNew(), WebPMuxDelete);
    // The 0 passed with each of these tells the muxer to refer to the bytes rather than copy them,
    // so the bitstream and the metadata must outlive the assembly.
    WebPData image_data{out, size};
    WebPData icc{metadata.icc.data(), metadata.icc.size()};
    WebPData exif{metadata.exif.data(), metadata.exif.size()};
    // Starts empty so that the clear below is valid even when the chain stops before assembling.
    WebPData assembled{nullptr, 0};
    // Each step runs only if those before it succeeded, and an empty profile or EXIF block adds no
    // chunk.
    bool ok = mux && WebPMuxSetImage(mux.get(), &image_data, 0) == WEBP_MUX_OK &&
              (metadata.icc.empty() || WebPMuxSetChunk(mux.get(), "ICCP", &icc, 0) == WEBP_MUX_OK) &&
              (metadata.exif.empty() || WebPMuxSetChunk(mux.get(), "EXIF", &exif, 0) == WEBP_MUX_OK) &&
              WebPMuxAssemble(mux.get(), &assembled) == WEBP_MUX_OK;
    if (ok) encoded.assign(assembled.bytes, assembled.bytes + assembled.size);
    // Frees the buffer that WebPMuxAssemble allocated; encoded has its own copy by now.
    WebPDataClear(&assembled);
    if (!ok) error = "libwebp cannot add the metadata chunks (memory ran short)";
    return ok;
}

}  // namespace tessel
