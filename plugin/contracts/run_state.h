// RunState: where a run of filter code stands, as the run driver sets it up
// and the routines read it: the current pixel, the area, the band and the
// host's buffers of that band, the colours, the section and the clock.
#pragma once

#include <cstdint>

#include "contracts/section.h"

namespace tessel {

// One rectangle of the host's image, right and bottom exclusive.
struct BandRect {
    int32_t left, top, right, bottom;
};

// A buffer the host delivered for the band: its first byte is the pixel at
// (rect.left, rect.top), and rows are rowBytes apart.
struct BandBuffer {
    const uint8_t* data;
    int32_t rowBytes;
    BandRect rect;
};

struct RunState {
    uint8_t* inPixel;
    uint8_t* outPixel;
    uint8_t* maskPixel;  // null without a mask
    int32_t cx, cy;      // current pixel relative to the area origin
    int32_t X, Y, Z, M;
    int32_t ccx, ccy;
    uint8_t foreground[3];  // red, green, blue
    uint8_t background[3];
    int32_t originX, originY;
    int32_t areaRight, areaBottom;
    int32_t bandLeft, bandTop;
    int32_t bandWidth, bandRows;
    BandBuffer input;  // the band's input pixels (inRect)
    BandBuffer mask;   // the band's selection mask (maskRect); data null without one
    int32_t planes;
    Section kind;  // the section being run
    int32_t pixelCount, pixelTotal;
    int32_t clock;  // 0 final run, preview start in ms since midnight, -1 preview stopped
    int32_t loopCounter;
    int32_t rowPixels;  // pixels of the row that x86-64 row code runs from inPixel on
};

// The loop check looks at the clock and the host once in this many calls
// plus one; the other calls only count (in loopCounter).
constexpr int32_t kLoopChecksPerProbe = 10000;

// Half the integer square root of X * X + Y * Y.
int32_t halfDiagonal(int32_t X, int32_t Y);

// Milliseconds since local midnight, the unit of RunState.clock.
int32_t millisecondsSinceMidnight();

}  // namespace tessel
