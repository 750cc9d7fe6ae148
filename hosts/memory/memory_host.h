// A paint program's side of the filter interface, in memory: it fills a
// FilterRecord for an image and serves advanceState as a host does.
//
// A request at 1:1 whose input lies inside the image and whose output lies
// inside the selection is served from the pictures themselves: inData and
// outData point into the source and the output, and the row bytes are the
// picture's, so nothing is copied in or taken back. Any other request (and
// every request with copyBands) is copied into band buffers: it is served at
// the record's inputRate (maskRate for the mask), the rectangles in scaled
// coordinates, clipped to the scaled image, or kept whole when the plug-in
// asks for padding or edge replication; the output rectangle is taken back
// when the next request (or the end) comes, inside the selection and only
// when it was served at 1:1 (a preview at another scale is never written
// into the picture). The mask is always copied. The command line, the run
// driver's tests, the benchmark and the Win32 test host all run filters
// through it.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/memory/image.h"
#include "run/host_interface.h"

namespace tessel {

struct HostColours {
    uint8_t foreground[3] = {0, 0, 0};
    uint8_t background[3] = {255, 255, 255};
};

struct MemoryHostSetup {
    Rect selection{};             // empty: the whole image
    const Image* mask = nullptr;  // one plane covering the selection; null for none
    int32_t maxSpace = 1 << 26;
    int16_t imageMode = plugInModeRGBColor;
    HostColours colours;
    uint8_t samplingSupport = 1;  // 0 none, 1 integral rates, 2 fractional rates
    bool copyBands = false;       // copy every band, as a host without the picture in one block must
};

class MemoryHost {
public:
    // output starts as the caller's copy of source and receives the result.
    MemoryHost(const Image& source, Image& output, const MemoryHostSetup& setup);
    ~MemoryHost();
    MemoryHost(const MemoryHost&) = delete;
    MemoryHost& operator=(const MemoryHost&) = delete;

    FilterRecord& record() { return record_; }
    // Takes back the last output rectangle (the host's continue step).
    void finish();
    // How many times advanceState was called, and how many of those calls
    // were served from the pictures themselves.
    int32_t advances() const { return advances_; }
    int32_t directServes() const { return directServes_; }

private:
    static OSErr advanceState();
    OSErr serve();
    bool servesDirectly(Fixed rate) const;
    void serveMask();
    void commitOutput();

    const Image& source_;
    Image& output_;
    const Image* mask_;
    Rect selection_;
    bool copyBands_;
    FilterRecord record_{};
    PlatformData platform_{};
    std::vector<uint8_t> in_, out_, maskBuffer_;
    Rect servedOut_{};
    int32_t advances_ = 0;
    int32_t directServes_ = 0;
};

}  // namespace tessel
