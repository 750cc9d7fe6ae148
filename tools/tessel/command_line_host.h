// The command line acting as a paint program's host: it fills a
// FilterRecord for an image and serves advanceState as a host does, copying
// each requested rectangle into a buffer of exactly that size and taking
// the output rectangle back when the next request (or the end) comes.
#pragma once

#include <vector>

#include "host_interface.h"
#include "image_files.h"

namespace tessel {

struct HostColours {
    uint8_t foreground[3] = {0, 0, 0};
    uint8_t background[3] = {255, 255, 255};
};

class CommandLineHost {
public:
    // output starts as a copy of source; mask (may be null) covers the selection.
    CommandLineHost(const Image& source, Image& output, const Image* mask, Rect selection, int32_t maxSpace,
                    const HostColours& colours);
    ~CommandLineHost();
    CommandLineHost(const CommandLineHost&) = delete;
    CommandLineHost& operator=(const CommandLineHost&) = delete;

    FilterRecord& record() { return record_; }
    // Takes back the last output rectangle (the host's continue step).
    void finish();

private:
    static OSErr advanceState();
    OSErr serve();
    void commitOutput();

    const Image& source_;
    Image& output_;
    const Image* mask_;
    Rect selection_;
    FilterRecord record_{};
    PlatformData platform_{};
    std::vector<uint8_t> in_, out_, maskBuffer_;
    Rect servedOut_{};
};

}  // namespace tessel
