// C++ versions of the benchmark's filters, run over the same host bands as
// the compiled filters so that the comparison measures the code, not the host.
#pragma once

#include <cstdint>

#include "contracts/filter_definition.h"
#include "run/run_driver.h"

namespace tessel::bench {

// Computes one output pixel (R, G, B) from the current band at image
// position (x, y); the band's input is the context's run.input.
using ReferenceFilter = void (*)(RunContext& context, int32_t x, int32_t y, uint8_t* out);

struct BenchFilter {
    const char* name;
    const char* source;
    ReferenceFilter reference;
};

extern const BenchFilter kBenchFilters[];
extern const int kBenchFilterCount;

// Slider values the filters read with ctl.
void setBenchSliders(FilterSettings& settings);

// Runs reference over every band the run driver would use; returns nothing,
// writes the host's output buffers.
void runReference(RunSession& session, const HostLink& host, RunContext& context, ReferenceFilter reference);

}  // namespace tessel::bench
