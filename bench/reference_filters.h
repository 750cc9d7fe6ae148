// The benchmark's filters, and their C++ versions run over the same host
// bands as the compiled filters so that the comparison measures the code,
// not the host.
#pragma once

#include <cstdint>

#include "bench/reference_pixels.h"
#include "contracts/filter_definition.h"
#include "run/run_driver.h"

namespace tessel::bench {

struct BenchFilter {
    const char* name;
    const char* source;
    // Reads no pixel but its own: a preview of a view (whose band is the view)
    // then shows the full run's pixels there.
    bool ownPixelOnly;
};

extern const BenchFilter kBenchFilters[];
extern const int kBenchFilterCount;

// Which compilation of the C++ versions: the shipped programs' -O2, or
// -O3 -march=native for the machine the benchmark is built on.
enum class ReferenceBuild { O2, Native };

// The C++ version of kBenchFilters[filter] from that compilation.
ReferenceFilter referencePixels(int filter, ReferenceBuild build);

// Slider values the filters read with ctl.
void setBenchSliders(FilterSettings& settings);

// Runs reference over every band the run driver would use; returns nothing,
// writes the host's output buffers.
void runReference(RunSession& session, const HostLink& host, RunContext& context, ReferenceFilter reference);

}  // namespace tessel::bench
