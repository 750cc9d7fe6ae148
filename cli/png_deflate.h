// The deflate step of PNG writing, done by zlib: stb_image_write's own
// compressor takes seconds for a photograph and leaves files far larger.
#pragma once

namespace tessel {

// stb_image_write's compression hook: returns a zlib stream of data in a
// malloc'd buffer (its length in outLength), or null when memory runs out.
// quality is stb's level, unused: zlib's own level is chosen here.
unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int quality);

}  // namespace tessel
