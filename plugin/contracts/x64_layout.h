// The X64Layout of this build: the offsets its own run context has.
#pragma once

#include <cstddef>

#include "contracts/run_context.h"
#include "contracts/x64_code.h"

namespace tessel {

// Gives the byte offsets at which generated code finds its run state, taken from this build's own
// structures. The lambda adds a field's place inside RunState to that of the run member, so these
// offsets count from the start of RunContext.
constexpr X64Layout thisBuildLayout() {
    auto run = [](size_t field) { return static_cast<int32_t>(offsetof(RunContext, run) + field); };
    X64Layout l;
    l.loopCounter = run(offsetof(RunState, loopCounter));
    l.filter = static_cast<int32_t>(offsetof(RunContext, filter));
    // Counts from the start of the FilterState, not of the RunContext, which holds just a pointer
    // to it: code has to load that pointer through l.filter before it adds this.
    l.sliderValues = static_cast<int32_t>(offsetof(FilterState, settings) + offsetof(FilterSettings, ControlValues));
    l.inPixel = run(offsetof(RunState, inPixel));
    l.outPixel = run(offsetof(RunState, outPixel));
    l.cx = run(offsetof(RunState, cx));
    l.cy = run(offsetof(RunState, cy));
    l.planes = run(offsetof(RunState, planes));
    l.pixelCount = run(offsetof(RunState, pixelCount));
    l.clock = run(offsetof(RunState, clock));
    l.rowPixels = run(offsetof(RunState, rowPixels));
    l.originX = run(offsetof(RunState, originX));
    l.originY = run(offsetof(RunState, originY));
    l.inputLeft = run(offsetof(RunState, input.rect.left));
    l.inputRight = run(offsetof(RunState, input.rect.right));
    l.inputTop = run(offsetof(RunState, input.rect.top));
    l.inputBottom = run(offsetof(RunState, input.rect.bottom));
    l.inputRowBytes = run(offsetof(RunState, input.rowBytes));
    return l;
}

}  // namespace tessel
