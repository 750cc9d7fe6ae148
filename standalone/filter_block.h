// The block a standalone carries its filter in: the whole of the module's
// section ".tsblock", where the standalone writer finds it. The template as
// built holds the sample filter; a standalone holds the filter written into it.
// A 32-bit module carries the 32-bit block; a 64-bit one the 64-bit block,
// which names this module's calling convention and run-context layout so
// that the writer compiles the filter's code for them.
#pragma once

#include <cstdint>

#include "files/embedded_block.h"

#ifdef TESSEL_NATIVE_X64
struct EmbeddedFilterBlock64 {
    alignas(16) uint8_t bytes[tessel::block64::kSize];
};
extern "C" EmbeddedFilterBlock64 embeddedFilterBlock64;
#else
extern "C" uint8_t embeddedFilterBlock[tessel::kBlockSize];
#endif
