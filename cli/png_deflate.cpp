#include "cli/png_deflate.h"

#include <cstdlib>

#include <zlib.h>

namespace tessel {
namespace {

// Level 3 against stb's own deflate, on the row-filtered data of a
// 12-megapixel photograph, a screenshot-like picture and a filter's output:
// faster and smaller on all three. Level 1 loses badly on flat colours,
// levels 4 and up take longer than stb did on the photograph.
constexpr int kPngDeflateLevel = 3;

}  // namespace

unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int) {
    if (length < 0) return nullptr;
    uLong bound = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (!out) return nullptr;
    uLongf size = bound;
    if (compress2(out, &size, data, static_cast<uLong>(length), kPngDeflateLevel) != Z_OK || size > 0x7FFFFFFFu) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}

}  // namespace tessel
