// The plug-in's pseudo-random generator, s = s * 1103515245 + 12345 with the
// result (s >> 16) & 0x7FFF. The run context holds the one that the slider
// defaults and the filter routines share.
#pragma once

#include <cstdint>

namespace tessel {

class SharedRandom {
public:
    void seed(uint32_t s) { state_ = s; }
    uint32_t state() const { return state_; }
    int32_t next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_ = 1;
};

}  // namespace tessel
