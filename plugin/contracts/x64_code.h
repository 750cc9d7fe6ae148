// The filter's code as this build runs it: every build compiles each filter
// a second time, from the same syntax trees, with the optimising generator
// (x86-64 code in a 64-bit build, i386 code in a 32-bit one) and runs that.
// Nothing of it is stored; files keep the 32-bit code of the first compile.
#pragma once

#include <cstdint>

#include "contracts/code_buffer.h"

#if defined(__x86_64__) || defined(_M_X64)
#define TESSEL_NATIVE_X64 1
#endif
// This build runs the recompiled code (X64Code) rather than the stored code:
// always in a 64-bit build; in a 32-bit one when the program has it (not for
// mcx86 machine code, which runs as stored).
#if defined(TESSEL_NATIVE_X64) || defined(__i386__) || defined(_M_IX86)
#define TESSEL_RECOMPILED_CODE 1
#endif

namespace tessel {

struct X64Code {
    CodeBuffer buffer{kX64CodeBufferSize};
    int32_t length = 0;            // 0: not compiled
    int32_t entryOffsets[4] = {};  // main, init, pass1, init1 as FilterDefinition's
    // Code that runs the main section over RunState.rowPixels pixels from
    // RunState.inPixel and outPixel on, filling the channels and the position
    // and writing each result as the run driver does: there when the main
    // section names no variable beyond R, G, B, A, r, g, b, a, x and y, for
    // runs at scale 1 without a mask; -1 when there is none.
    int32_t mainRowEntry = -1;
    // The same over vectorLanes pixels at a time (AVX2) where the main
    // section has a vector form, in this build's own code only; -1 when none.
    int32_t vectorRowEntry = -1;
    int32_t vectorLanes = 0;
};

// The target of the optimising generator: x86-64 calling the C++ routines
// in the System V or the Microsoft convention, or i386 calling them cdecl.
enum class X64Abi { SystemV, Microsoft, I386 };
#if !defined(TESSEL_NATIVE_X64)
constexpr X64Abi kPlatformAbi = X64Abi::I386;
#elif defined(_WIN32)
constexpr X64Abi kPlatformAbi = X64Abi::Microsoft;
#else
constexpr X64Abi kPlatformAbi = X64Abi::SystemV;
#endif

// Where x86-64 code finds the run context's fields it reads, as byte
// offsets from RBX (the VariableBlock, the start of the run context). They
// are those of the module that runs the code: a build compiling for itself
// takes its own (thisBuildLayout), a writer compiling for a 64-bit
// standalone takes the ones the template carries in its block.
struct X64Layout {
    int32_t loopCounter = 0;   // RunState.loopCounter
    int32_t filter = 0;        // the FilterState pointer
    int32_t sliderValues = 0;  // ControlValues inside that FilterState
    // RunState fields
    int32_t inPixel = 0, outPixel = 0, cx = 0, cy = 0, planes = 0, pixelCount = 0, clock = 0, rowPixels = 0;
    int32_t originX = 0, originY = 0;
    int32_t inputLeft = 0, inputRight = 0, inputTop = 0, inputBottom = 0, inputRowBytes = 0;  // RunState.input
    bool operator==(const X64Layout&) const = default;
};
constexpr int kX64LayoutWords = 18;

// The layout as words in the order above, and back.
constexpr void layoutToWords(const X64Layout& l, int32_t* w) {
    const int32_t v[kX64LayoutWords] = {l.loopCounter, l.filter,      l.sliderValues, l.inPixel,    l.outPixel,
                                        l.cx,          l.cy,          l.planes,       l.pixelCount, l.clock,
                                        l.rowPixels,   l.originX,     l.originY,      l.inputLeft,  l.inputRight,
                                        l.inputTop,    l.inputBottom, l.inputRowBytes};
    for (int k = 0; k < kX64LayoutWords; ++k) w[k] = v[k];
}
constexpr X64Layout layoutFromWords(const int32_t* w) {
    return X64Layout{w[0], w[1],  w[2],  w[3],  w[4],  w[5],  w[6],  w[7],  w[8],
                     w[9], w[10], w[11], w[12], w[13], w[14], w[15], w[16], w[17]};
}

}  // namespace tessel
