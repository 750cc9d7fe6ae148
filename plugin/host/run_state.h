// The module-wide state of a run: the host record of the current entry call,
// the host kind, the preview scale, and RunState with the run's position,
// sizes and colours. Everything here lives while the module stays loaded.
#pragma once

#include <cstdint>

#include "host_interface.h"

namespace tessel {

enum SectionKind : int32_t { kKindInit = 0, kKindPass1 = 1, kKindMain = 2, kKindInit1 = 3 };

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
    int32_t planes;
    int32_t kind;  // SectionKind being run
    int32_t pixelCount, pixelTotal;
    int32_t clock;  // 0 final run, preview start in ms since midnight, -1 preview stopped
    int32_t loopCounter;
};

extern FilterRecord* hostRecord;  // stored on every entry call
extern int hostKind;              // 0 none, 1 Photoshop, 2 PhotoPaint, 3 Paint Shop Pro
extern int previewScale;          // s >= 1 shows 1:s, s <= 0 shows (2 - s):1; 1 outside the preview
extern int fitScale;
extern RunState runState;

// inputRate/maskRate from previewScale, then advanceState; -123 without one.
int advance();
// Empties inRect, outRect and maskRect and tells the host.
void endRequests();

// The start selector's preparation: seeds the random generator and fills
// RunState from the record (image size, planes, M, colours).
void beginRunState(const FilterRecord& record, uint32_t seed);

// Half the integer square root of X * X + Y * Y.
int32_t halfDiagonal(int32_t X, int32_t Y);

// Milliseconds since local midnight, the unit of RunState.clock.
int32_t millisecondsSinceMidnight();

}  // namespace tessel
