// Decides from the syntax tree whether the main and pass1 sections carry
// nothing from one pixel to the next, so that their pixels may run in any
// order (on several threads) with the same output. Conservative: whatever
// it cannot prove is reported as carrying state.
#pragma once

#include "compiler/syntax_tree.h"
#include "contracts/filter_definition.h"

namespace tessel {

struct PixelIndependence {
    bool main = false;
    bool pass1 = false;
    // Why a section is not independent ("" when it is): for tests and diagnostics.
    const char* mainReason = "";
    const char* pass1Reason = "";
};

// roots by entry order (main, init, pass1, init1), as the parser leaves them.
PixelIndependence analysePixelIndependence(const SyntaxNode (&roots)[kSectionCount]);

}  // namespace tessel
