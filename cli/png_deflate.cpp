/*
 * Compresses a block of bytes into one zlib stream in a malloc'd buffer, returning null for a
 * negative length or a failed compression.
 */
#include "cli/png_deflate.h"

#include <cstdlib>

#include <zlib.h>

namespace tessel {

unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int level) {
    if (length < 0) return nullptr;
    uLong bound = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (!out) return nullptr;
    uLongf size = bound;
    // The stream's length must also fit outLength's int.
    if (compress2(out, &size, data, static_cast<uLong>(length), level) != Z_OK || size > 0x7FFFFFFFu) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}

}  // namespace tessel
