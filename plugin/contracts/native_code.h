// The filter's code for the processor the plug-in runs on, when that is not
// the 32-bit x86 of the stored code: a 64-bit build compiles every filter a
// second time, from the same syntax trees, into x86-64 code that it runs.
// Nothing of it is stored; files keep the 32-bit code.
#pragma once

#include <cstdint>

#include "code_buffer.h"

#if defined(__x86_64__) || defined(_M_X64)
#define TESSEL_NATIVE_X64 1
#endif

namespace tessel {

struct NativeCode {
    CodeBuffer buffer{kNativeCodeBufferSize};
    int32_t length = 0;                 // 0: not compiled
    int32_t entryOffsets[4] = {};       // main, init, pass1, init1 as FilterDefinition's
    // Code that runs the main section over RunState.rowPixels pixels from
    // RunState.inPixel and outPixel on, filling the channels and the position
    // and writing each result as the run driver does: there when the main
    // section names no variable beyond R, G, B, A, r, g, b, a, x and y, for
    // runs at scale 1 without a mask; -1 when there is none.
    int32_t mainRowEntry = -1;
};

// The calling convention of the C++ routines that x86-64 code calls.
enum class NativeAbi { SystemV, Microsoft };
#ifdef _WIN32
constexpr NativeAbi kPlatformAbi = NativeAbi::Microsoft;
#else
constexpr NativeAbi kPlatformAbi = NativeAbi::SystemV;
#endif

}  // namespace tessel
