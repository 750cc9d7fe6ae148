/*
 * Serves an image held in memory to a filter through a FilterRecord, one rectangle at a time. The
 * filter sets inRect and outRect in the record and calls advanceState, which first writes the
 * previous output band back to the image, then copies both requested rectangles into in_ and out_
 * and points the record at them. The last band has no following call, so finish must be called to
 * write it back.
 */
#include "memory_host.h"

#include <cstring>

namespace tessel::bench {
namespace {

// advanceState is a plain function pointer without a context argument, so it finds its host here;
// only one host can be in use at a time.
MemoryHost* active = nullptr;

int32_t width(const Rect& r) { return r.right > r.left ? r.right - r.left : 0; }
int32_t height(const Rect& r) { return r.bottom > r.top ? r.bottom - r.top : 0; }

void copyRect(const MemoryImage& image, const Rect& r, std::vector<uint8_t>& buffer) {
    size_t rowBytes = size_t(width(r)) * size_t(image.planes);
    // The extra byte keeps the buffer non-empty, so data() points at storage even for an empty
    // rectangle.
    buffer.resize(rowBytes * size_t(height(r)) + 1);
    for (int32_t row = 0; row < height(r); ++row)
        std::memcpy(buffer.data() + size_t(row) * rowBytes,
                    image.pixels.data() + (size_t(r.top + row) * size_t(image.width) + size_t(r.left)) * size_t(image.planes),
                    rowBytes);
}

}  // namespace

MemoryImage generatedImage(int32_t w, int32_t h) {
    MemoryImage image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * size_t(h) * 3);
    uint8_t* p = image.pixels.data();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            *p++ = static_cast<uint8_t>(x * 255 / (w - 1));
            *p++ = static_cast<uint8_t>(((x / 64 + y / 64) % 2) * 128 + (y & 127));
            *p++ = static_cast<uint8_t>((x * x + y * 3) >> 5);
        }
    return image;
}

MemoryHost::MemoryHost(const MemoryImage& source, MemoryImage& output, int32_t maxSpace)
    : source_(source), output_(output) {
    record_.imageSize = Point{static_cast<int16_t>(source.height), static_cast<int16_t>(source.width)};
    record_.planes = static_cast<int16_t>(source.planes);
    record_.filterRect = Rect{0, 0, static_cast<int16_t>(source.height), static_cast<int16_t>(source.width)};
    record_.maxSpace = maxSpace;
    record_.imageMode = plugInModeRGBColor;
    record_.advanceState = &MemoryHost::advanceState;
    active = this;
}

MemoryHost::~MemoryHost() { active = nullptr; }

void MemoryHost::commit() {
    size_t rowBytes = size_t(width(served_)) * size_t(output_.planes);
    for (int32_t row = 0; row < height(served_); ++row)
        std::memcpy(output_.pixels.data() +
                        (size_t(served_.top + row) * size_t(output_.width) + size_t(served_.left)) * size_t(output_.planes),
                    out_.data() + size_t(row) * rowBytes, rowBytes);
    // Clearing the rectangle makes a second commit copy nothing.
    served_ = Rect{};
}

OSErr MemoryHost::advanceState() {
    MemoryHost& host = *active;
    // The old band must be saved before copyRect reuses out_. served_ holds its rectangle, because
    // rec.outRect already describes the new band.
    host.commit();
    FilterRecord& rec = host.record_;
    copyRect(host.source_, rec.inRect, host.in_);
    copyRect(host.output_, rec.outRect, host.out_);
    rec.inData = host.in_.data();
    rec.inRowBytes = width(rec.inRect) * host.source_.planes;
    rec.outData = host.out_.data();
    rec.outRowBytes = width(rec.outRect) * host.output_.planes;
    host.served_ = rec.outRect;
    return 0;
}

void MemoryHost::finish() { commit(); }

}  // namespace tessel::bench
