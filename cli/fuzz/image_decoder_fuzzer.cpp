// Feeds arbitrary bytes to the picture decoders, each picked by the file's
// signature as loadImage picks it (the seeds hold a small file of every
// format), as a picture and as a mask. A refusal is fine; a crash, a
// sanitizer report or a picture that does not match its size is not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    // Small enough that every decode is quick.
    const ImageLimits limits{int64_t{1} << 20};
    for (int planes : {0, 1}) {
        Image image;
        ImageMetadata metadata;
        std::vector<std::string> warnings;
        std::string error;
        if (!decodeImageBytes("fuzz", data, size, planes, limits, image, metadata, warnings, error)) continue;
        const size_t expected = size_t(image.width) * size_t(image.height) * size_t(image.planes);
        if (image.pixels.size() != expected || image.width * int64_t{image.height} > limits.maxPixels) __builtin_trap();
        if (planes == 1 ? image.planes != 1 : image.planes != 3 && image.planes != 4) __builtin_trap();
    }
    return 0;
}
