#include "hosts/memory/memory_host.h"

#include <algorithm>
#include <cstring>

#include "hosts/memory/sampling.h"

namespace tessel {
namespace {

MemoryHost* activeHost = nullptr;  // advanceState takes no arguments

int32_t width(const Rect& r) { return r.right > r.left ? r.right - r.left : 0; }
int32_t height(const Rect& r) { return r.bottom > r.top ? r.bottom - r.top : 0; }

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

int16_t toInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The scaled rectangle whose samples fall inside `valid` (image coordinates).
Rect scaledBounds(const Rect& valid, Fixed rate) {
    return Rect{toInt16(sampledEnd(valid.top, rate)), toInt16(sampledEnd(valid.left, rate)),
                toInt16(sampledEnd(valid.bottom, rate)), toInt16(sampledEnd(valid.right, rate))};
}

// A picture as the host holds it: pixel (0, 0) of `image` sits at image
// position `origin`, and only `valid` (image coordinates) may be read.
struct Source {
    const Image& image;
    Point origin;
    Rect valid;
};

// Serves request r (scaled coordinates at `rate`) from `source` into buffer
// and returns the rectangle served: the request itself when the plug-in asks
// for padding (0 to 255) or edge replication, else clipped to the data.
Rect sampleInto(const Source& source, Rect r, Fixed rate, int16_t padding, std::vector<uint8_t>& buffer) {
    const bool pad = padding >= 0 && padding <= 255;
    const bool replicate = padding == plugInWantsEdgeReplication && width(source.valid) > 0 && height(source.valid) > 0;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    Rect served = pad || replicate ? r : intersect(r, scaledBounds(source.valid, rate));
    const size_t planes = size_t(source.image.planes);
    const size_t rowBytes = size_t(width(served)) * planes;
    buffer.assign(rowBytes * size_t(height(served)), pad ? static_cast<uint8_t>(padding) : 0);
    const Rect& v = source.valid;
    auto pixel = [&](int32_t x, int32_t y) { return source.image.at(x - source.origin.h, y - source.origin.v); };
    for (int32_t y = served.top; y < served.bottom; ++y) {
        int32_t sy = sampledIndex(y, rate);
        if (replicate) sy = std::clamp<int32_t>(sy, v.top, v.bottom - 1);
        if (sy < v.top || sy >= v.bottom) continue;
        uint8_t* row = buffer.data() + size_t(y - served.top) * rowBytes;
        if (rate == kUnitRate && !replicate) {  // 1:1 rows are one copy each
            int32_t x0 = std::max<int32_t>(served.left, v.left), x1 = std::min<int32_t>(served.right, v.right);
            if (x1 > x0) std::memcpy(row + size_t(x0 - served.left) * planes, pixel(x0, sy), size_t(x1 - x0) * planes);
            continue;
        }
        for (int32_t x = served.left; x < served.right; ++x) {
            int32_t sx = sampledIndex(x, rate);
            if (replicate) sx = std::clamp<int32_t>(sx, v.left, v.right - 1);
            if (sx < v.left || sx >= v.right) continue;
            std::memcpy(row + size_t(x - served.left) * planes, pixel(sx, sy), planes);
        }
    }
    return served;
}

// True when scaled index i is image index i over the whole extent.
bool isOneToOne(Fixed rate, int32_t extent) {
    return rate >= kUnitRate && (extent <= 1 || sampledIndex(extent - 1, rate) == extent - 1);
}

bool isEmpty(const Rect& r) { return width(r) == 0 || height(r) == 0; }

bool contains(const Rect& outer, const Rect& inner) {
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

RGBColor sixteenBit(const uint8_t (&c)[3]) {
    return RGBColor{uint16_t(c[0] * 257), uint16_t(c[1] * 257), uint16_t(c[2] * 257)};
}

}  // namespace

MemoryHost::MemoryHost(const Image& source, Image& output, const MemoryHostSetup& setup)
    : source_(source), output_(output), mask_(setup.mask), selection_(setup.selection), copyBands_(setup.copyBands) {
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
    record_.samplingSupport = setup.samplingSupport;
    record_.inputRate = kUnitRate;
    record_.maskRate = kUnitRate;
    record_.supportsPadding = 1;
    record_.inputPadding = plugInDoesNotWantPadding;
    record_.outputPadding = plugInDoesNotWantPadding;
    record_.maskPadding = plugInDoesNotWantPadding;
    record_.inLayerPlanes = 0;
    record_.inTransparencyMask = source.planes == 4 ? 1 : 0;
    activeHost = this;
}

MemoryHost::~MemoryHost() {
    if (activeHost == this) activeHost = nullptr;
}

OSErr MemoryHost::advanceState() { return activeHost ? activeHost->serve() : -1; }

void MemoryHost::commitOutput() {
    Rect r = intersect(servedOut_, selection_);
    size_t planes = size_t(output_.planes);
    size_t rowBytes = size_t(width(servedOut_)) * planes;
    size_t skip = size_t(r.left - servedOut_.left) * planes;
    for (int32_t row = r.top; row < r.bottom; ++row)
        std::memcpy(output_.at(r.left, row), out_.data() + size_t(row - servedOut_.top) * rowBytes + skip,
                    size_t(width(r)) * planes);
    servedOut_ = Rect{};
}

// True when pointers into the pictures give exactly the pixels a copy
// would: 1:1, the input inside the image (padding and edge replication then
// add nothing), the output inside the selection (all of it is taken back),
// and output storage apart from the source, so that writing the one never
// changes what the plug-in reads from the other.
bool MemoryHost::servesDirectly(Fixed rate) const {
    const Rect& in = record_.inRect;
    const Rect& out = record_.outRect;
    const Rect whole{0, 0, static_cast<int16_t>(source_.height), static_cast<int16_t>(source_.width)};
    const bool sameShape =
        output_.width == source_.width && output_.height == source_.height && output_.planes == source_.planes;
    return !copyBands_ && rate == kUnitRate && !isEmpty(in) && !isEmpty(out) && contains(whole, in) &&
           contains(selection_, out) && sameShape && &source_ != &output_ &&
           source_.pixels.data() != output_.pixels.data();
}

OSErr MemoryHost::serve() {
    ++advances_;
    commitOutput();
    const Rect whole{0, 0, static_cast<int16_t>(source_.height), static_cast<int16_t>(source_.width)};
    const Fixed rate = effectiveRate(record_.inputRate);
    if (servesDirectly(rate)) {
        ++directServes_;
        const int32_t rowBytes = source_.width * source_.planes;
        // The plug-in only reads inData: handing out the source's own
        // pixels through the record's non-const pointer is safe.
        record_.inData = const_cast<uint8_t*>(source_.at(record_.inRect.left, record_.inRect.top));
        record_.inRowBytes = rowBytes;
        record_.outData = output_.at(record_.outRect.left, record_.outRect.top);
        record_.outRowBytes = rowBytes;
        servedOut_ = Rect{};  // written in place: nothing to take back
        serveMask();
        return noErr;
    }
    Rect in = sampleInto(Source{source_, Point{0, 0}, whole}, record_.inRect, rate, record_.inputPadding, in_);
    Rect out = sampleInto(Source{output_, Point{0, 0}, whole}, record_.outRect, rate, record_.outputPadding, out_);
    record_.inData = in_.empty() ? nullptr : in_.data();
    record_.inRowBytes = width(in) * source_.planes;
    record_.outData = out_.empty() ? nullptr : out_.data();
    record_.outRowBytes = width(out) * output_.planes;
    // Only a 1:1 output is the picture's own pixels; anything else is a preview.
    bool oneToOne = isOneToOne(rate, std::max(source_.width, source_.height));
    servedOut_ = oneToOne ? out : Rect{};
    serveMask();
    return noErr;
}

void MemoryHost::serveMask() {
    record_.maskData = nullptr;
    record_.maskRowBytes = 0;
    if (!mask_) return;
    // The mask covers the selection.
    Source maskSource{*mask_, Point{selection_.top, selection_.left}, selection_};
    Rect m =
        sampleInto(maskSource, record_.maskRect, effectiveRate(record_.maskRate), record_.maskPadding, maskBuffer_);
    if (width(m) > 0 && height(m) > 0) {
        record_.maskData = maskBuffer_.data();
        record_.maskRowBytes = width(m);
    }
}

void MemoryHost::finish() { commitOutput(); }

}  // namespace tessel
