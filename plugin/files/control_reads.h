// Which controls a source's code reads: ctl(n) and val(n, ...) read slider
// n + 1, chk(n) check box n + 1, sel() the selector. An index that is not a
// plain number may read any of them. Comments and character constants are
// skipped; raw machine code is not looked into.
#pragma once

#include "contracts/filter_definition.h"

namespace tessel {

struct ControlReads {
    bool sliders[kSliderCount] = {};
    bool checks[3] = {};
    bool selector = false;
};

ControlReads controlsReadBy(const char* source);

}  // namespace tessel
