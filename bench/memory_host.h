// An in-memory host for the benchmark: a generated image served band by
// band through advanceState, with no file I/O.
#pragma once

#include <cstdint>
#include <vector>

#include "host_interface.h"

namespace tessel::bench {

struct MemoryImage {
    int32_t width = 0, height = 0, planes = 3;
    std::vector<uint8_t> pixels;
};

// A busy RGB picture: ramps, tiles and a wave pattern.
MemoryImage generatedImage(int32_t width, int32_t height);

class MemoryHost {
public:
    MemoryHost(const MemoryImage& source, MemoryImage& output, int32_t maxSpace);
    ~MemoryHost();
    FilterRecord& record() { return record_; }
    void finish();  // takes back the last output band

private:
    static OSErr advanceState();
    void commit();
    const MemoryImage& source_;
    MemoryImage& output_;
    FilterRecord record_{};
    std::vector<uint8_t> in_, out_;
    Rect served_{};
};

}  // namespace tessel::bench
