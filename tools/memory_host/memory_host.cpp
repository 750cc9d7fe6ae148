/*
 * Plays the host's part for a filter, with images held in memory. The constructor fills the filter
 * record; after that each advanceState call stores the output rectangle served before and hands
 * out fresh buffers for the rectangles now in the record. Because the callback has no arguments,
 * it finds its host through a file-wide pointer. finish must follow the last request, or that
 * rectangle never reaches the output image.
 */
#include "memory_host.h"

#include <algorithm>
#include <cstring>

namespace tessel {
namespace {

MemoryHost* activeHost = nullptr;  // advanceState takes no arguments

// A reversed rectangle counts as empty instead of giving a negative size.
int32_t width(const Rect& r) { return r.right > r.left ? r.right - r.left : 0; }
int32_t height(const Rect& r) { return r.bottom > r.top ? r.bottom - r.top : 0; }

// Copies rectangle r of an image (its origin shifted by (dx, dy)) into a
// buffer of exactly r's size.
void copyOut(const Image& image, const Rect& r, int32_t dx, int32_t dy, std::vector<uint8_t>& buffer) {
    // Rows are packed without padding, so the row bytes reported to the filter must be width times
    // planes.
    size_t rowBytes = size_t(width(r)) * size_t(image.planes);
    buffer.assign(rowBytes * size_t(height(r)), 0);
    for (int32_t row = 0; row < height(r); ++row)
        std::memcpy(buffer.data() + size_t(row) * rowBytes, image.at(r.left - dx, row + r.top - dy), rowBytes);
}

// Times 257 spreads 0..255 over the full 16 bits: 255 becomes 65535 and 128 becomes 32896.
RGBColor sixteenBit(const uint8_t (&c)[3]) {
    return RGBColor{uint16_t(c[0] * 257), uint16_t(c[1] * 257), uint16_t(c[2] * 257)};
}

}  // namespace

MemoryHost::MemoryHost(const Image& source, Image& output, const MemoryHostSetup& setup)
    : source_(source), output_(output), mask_(setup.mask), selection_(setup.selection) {
    // An empty selection stands for the whole image.
    if (width(selection_) == 0 || height(selection_) == 0)
        selection_ = Rect{0, 0, static_cast<int16_t>(source.height), static_cast<int16_t>(source.width)};
    record_.imageSize = Point{static_cast<int16_t>(source.height), static_cast<int16_t>(source.width)};
    record_.planes = static_cast<int16_t>(source.planes);
    record_.filterRect = selection_;
    record_.maxSpace = setup.maxSpace;
    record_.haveMask = mask_ ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
        record_.foreColor[k] = setup.colours.foreground[k];
        record_.backColor[k] = setup.colours.background[k];
    }
    record_.foreground = sixteenBit(setup.colours.foreground);
    record_.background = sixteenBit(setup.colours.background);
    record_.imageMode = setup.imageMode;
    record_.platformData = &platform_;
    record_.advanceState = &MemoryHost::advanceState;
    record_.samplingSupport = 1;
    record_.inLayerPlanes = 0;
    record_.inTransparencyMask = source.planes == 4 ? 1 : 0;
    // The host constructed last receives the callbacks.
    activeHost = this;
}

MemoryHost::~MemoryHost() {
    // A newer host may have taken over the pointer; it must stay connected when an older one goes.
    if (activeHost == this) activeHost = nullptr;
}

OSErr MemoryHost::advanceState() { return activeHost ? activeHost->serve() : -1; }

void MemoryHost::commitOutput() {
    const Rect& r = servedOut_;
    size_t rowBytes = size_t(width(r)) * size_t(output_.planes);
    for (int32_t row = 0; row < height(r); ++row)
        std::memcpy(output_.at(r.left, r.top + row), out_.data() + size_t(row) * rowBytes, rowBytes);
    // Emptied so that a second commit, such as finish called twice, copies nothing.
    servedOut_ = Rect{};
}

// A host clips what it is asked for to the image; rectangles outside give
// empty buffers.
OSErr MemoryHost::serve() {
    ++advances_;
    // Must run before out_ is refilled below, which would discard the filter's pixels. It also
    // lets an overlapping new rectangle see the earlier results.
    commitOutput();
    auto inside = [this](Rect r) {
        r.left = std::max<int16_t>(r.left, 0);
        r.top = std::max<int16_t>(r.top, 0);
        r.right = std::min<int16_t>(r.right, static_cast<int16_t>(source_.width));
        r.bottom = std::min<int16_t>(r.bottom, static_cast<int16_t>(source_.height));
        // A rectangle beyond the edge collapses: with width 100, left 120 and right 150 first give
        // right 100, then right 120, so the width is 0.
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        return r;
    };
    Rect in = inside(record_.inRect);
    Rect out = inside(record_.outRect);
    copyOut(source_, in, 0, 0, in_);
    copyOut(output_, out, 0, 0, out_);
    record_.inData = in_.empty() ? nullptr : in_.data();
    record_.inRowBytes = width(in) * source_.planes;
    record_.outData = out_.empty() ? nullptr : out_.data();
    record_.outRowBytes = width(out) * output_.planes;
    // The clipped rectangle is kept, not the requested one, since out_ has exactly its size.
    servedOut_ = out;
    record_.maskData = nullptr;
    record_.maskRowBytes = 0;
    if (mask_) {
        // The mask covers the selection; the request is clipped to it.
        Rect m = record_.maskRect;
        m.left = std::max(m.left, selection_.left);
        m.top = std::max(m.top, selection_.top);
        m.right = std::min(m.right, selection_.right);
        m.bottom = std::min(m.bottom, selection_.bottom);
        if (width(m) > 0 && height(m) > 0) {
            // Mask pixels count from the selection's corner: with the selection's left at 10,
            // image column 25 is mask column 15.
            copyOut(*mask_, m, selection_.left, selection_.top, maskBuffer_);
            record_.maskData = maskBuffer_.data();
            // Matches the copied rows when the mask has one plane.
            record_.maskRowBytes = width(m);
        }
    }
    return noErr;
}

void MemoryHost::finish() { commitOutput(); }

}  // namespace tessel
