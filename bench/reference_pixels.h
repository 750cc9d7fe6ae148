// The per-pixel C++ versions of the benchmark's filters. reference_pixels.cpp
// is compiled twice, each time into its own namespace: `o2` with the
// shipped programs' -O2, `native` with -O3 -march=native for the machine it
// is built on (only the benchmark links either).
#pragma once

#include <cstdint>

#include "contracts/run_context.h"

namespace tessel::bench {

// Computes one output pixel (R, G, B) from the current band at image
// position (x, y); the band's input is the context's run.input.
using ReferenceFilter = void (*)(RunContext& context, int32_t x, int32_t y, uint8_t* out);

// One entry per benchmark filter, in the order of kBenchFilters.
namespace o2 {
extern const ReferenceFilter kReferencePixels[];
}
namespace native {
extern const ReferenceFilter kReferencePixels[];
}

}  // namespace tessel::bench
