// C++ versions of the benchmark's filters, run over the same host bands as
// the compiled filters so that the comparison measures the code, not the host.
#pragma once

#include <cstdint>

#include "filter_definition.h"

namespace tessel::bench {

struct BenchFilter {
    const char* name;
    const char* source;
    // Computes one output pixel (R, G, B) from the current band at image
    // position (x, y); the band's input is hostRecord's inData/inRect.
    void (*reference)(int32_t x, int32_t y, uint8_t* out);
};

extern const BenchFilter kBenchFilters[];
extern const int kBenchFilterCount;

// Slider values the filters read with ctl.
void setBenchSliders(FilterSettings& settings);

// Runs reference over every band the run driver would use; returns nothing,
// writes the host's output buffers.
void runReference(void (*reference)(int32_t x, int32_t y, uint8_t* out));

}  // namespace tessel::bench
