// How a host samples the image at a 16.16 input rate: scaled pixel i shows
// image pixel floor(i * rate / 65536). Rates above 1.0 sub-sample, rates
// below it replicate pixels (samplingSupport 2 promises both).
#pragma once

#include <cstdint>

#include "run/host_interface.h"

namespace tessel {

constexpr Fixed kUnitRate = 65536;

// A rate of zero or below is an unset field: the host serves at 1.0.
inline Fixed effectiveRate(Fixed rate) { return rate > 0 ? rate : kUnitRate; }

// The image index that scaled index i samples (floor, also for negative i).
inline int32_t sampledIndex(int32_t i, Fixed rate) { return static_cast<int32_t>((int64_t(i) * int64_t(rate)) >> 16); }

// The first scaled index whose sample is at or beyond image index n: scaled
// indices [0, sampledEnd(n)) sample image indices [0, n).
inline int32_t sampledEnd(int32_t n, Fixed rate) {
    return static_cast<int32_t>((int64_t(n) * kUnitRate + rate - 1) / rate);
}

}  // namespace tessel
