// The deflate step of PNG writing, done by zlib: stb_image_write's own
// compressor takes seconds for a photograph and leaves files far larger.
#pragma once

namespace tessel {

// stb_image_write's compression hook: returns a zlib stream of data in a
// malloc'd buffer (its length in outLength), or null when memory runs out.
// level is zlib's, 0..9 (stb hands on stbi_write_png_compression_level).
unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int level);

}  // namespace tessel
