/*
 * Plays the host for the tests: it serves rectangles of an image held in memory, takes back what
 * the filter wrote and records progress, cancels and messages. runFilterOn fills a FilterRecord,
 * points the callbacks at the one static host and calls applyFilter; each advanceState call first
 * commits the previous output band, then copies out the next. Since the callbacks reach their data
 * only through that static object, one run can be active at a time.
 */
#include "test_host.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "compile_driver.h"
#include "run_driver.h"
#include "run_state.h"

namespace tessel::test {
namespace {

// source, output, setup and run point at objects owned by runFilterOn or its caller, so they are
// valid only during that call. servedOut remembers which rectangle the out buffer holds, because
// the filter changes outRect before the next request.
struct ActiveHost {
    const TestImage* source;
    TestImage* output;
    const HostSetup* setup;
    FilterRecord record;
    std::vector<uint8_t> in, out, mask;
    Rect servedOut;
    HostRun* run;
    int32_t aborts;
};

ActiveHost host;

int32_t width(const Rect& r) { return std::max(0, r.right - r.left); }
int32_t height(const Rect& r) { return std::max(0, r.bottom - r.top); }

// Writes the band served last back into the output image. Emptying servedOut afterwards makes a
// second commit do nothing.
void commit() {
    const Rect& r = host.servedOut;
    size_t rowBytes = size_t(width(r)) * size_t(host.output->planes);
    for (int32_t row = 0; row < height(r); ++row)
        std::memcpy(host.output->at(r.left, r.top + row), host.out.data() + row * rowBytes, rowBytes);
    host.servedOut = Rect{};
}

// The rectangle must lie inside the image, as nothing is clipped here. The extra byte keeps the
// buffer from being empty, so data() is a usable pointer even for an empty rectangle.
void copyRect(const TestImage& image, const Rect& r, std::vector<uint8_t>& buffer) {
    size_t rowBytes = size_t(width(r)) * size_t(image.planes);
    buffer.assign(rowBytes * size_t(height(r)) + 1, 0);
    for (int32_t row = 0; row < height(r); ++row)
        std::memcpy(buffer.data() + row * rowBytes, const_cast<TestImage&>(image).at(r.left, r.top + row), rowBytes);
}

OSErr advanceState() {
    ++host.run->advances;
    commit();
    FilterRecord& rec = host.record;
    // Input comes from the untouched source, output from the image written so far, so pixels the
    // filter skips keep their value when the band is committed.
    copyRect(*host.source, rec.inRect, host.in);
    copyRect(*host.output, rec.outRect, host.out);
    rec.inData = host.in.data();
    rec.inRowBytes = width(rec.inRect) * host.source->planes;
    rec.outData = host.out.data();
    rec.outRowBytes = width(rec.outRect) * host.output->planes;
    host.servedOut = rec.outRect;
    rec.maskData = nullptr;
    if (!host.setup->mask.empty()) {
        const Rect& sel = rec.filterRect;
        const Rect& m = rec.maskRect;
        host.mask.assign(size_t(width(m)) * size_t(height(m)) + 1, 0);
        // The setup mask is stored row by row over the selection, not the image. With a selection
        // at left 2, top 1 and width 4, image position column 3, row 2 reads index (2 - 1) * 4 +
        // (3 - 2) = 5.
        for (int32_t row = 0; row < height(m); ++row)
            for (int32_t col = 0; col < width(m); ++col)
                host.mask[size_t(row * width(m) + col)] =
                    host.setup->mask[size_t((m.top + row - sel.top) * width(sel) + (m.left + col - sel.left))];
        rec.maskData = host.mask.data();
        rec.maskRowBytes = width(m);
    }
    return 0;
}

// With cancelAfterRows 2 the first two calls answer 0 and the third answers 1; a negative value
// never cancels. runBand asks once per row.
Boolean abortProc() {
    ++host.aborts;
    return host.setup->cancelAfterRows >= 0 && host.aborts > host.setup->cancelAfterRows ? 1 : 0;
}

void progressProc(int32_t done, int32_t total) {
    host.run->lastProgress = done;
    host.run->progressTotal = total;
}

class SilentCompile : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(MessageKind kind, const std::string& line, const std::string&, int) override {
        if (kind == MessageKind::Error) ADD_FAILURE() << line;
    }
    void showErrorBox(const std::string&, int) override {}
};

}  // namespace

TestImage gradientImage(int32_t width, int32_t height, int32_t planes) {
    TestImage image;
    image.width = width;
    image.height = height;
    image.planes = planes;
    image.pixels.resize(size_t(width) * size_t(height) * size_t(planes));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = static_cast<uint8_t>(x * 10);
            p[1] = static_cast<uint8_t>(y * 10);
            p[2] = static_cast<uint8_t>(x + y);
            if (planes == 4) p[3] = 200;
        }
    return image;
}

// Assigning runOptions drops any option bits set before, so a test sets its own after this call.
// ASSERT_EQ leaves only this helper, not the calling test.
void compileInto(FilterState& filter, const char* source) {
    std::memset(filter.definition.sourceText, 0, sizeof filter.definition.sourceText);
    std::strncpy(filter.definition.sourceText, source, sizeof filter.definition.sourceText - 1);
    filter.definition.runOptions = kMinStorageSize;
    SilentCompile sink;
    ASSERT_EQ(CompileFilter(filter, sink), 0) << source;
}

HostRun runFilterOn(FilterState& filter, const TestImage& image, const HostSetup& setup) {
    HostRun run;
    run.output = image;
    host = ActiveHost{};
    host.source = &image;
    host.output = &run.output;
    host.setup = &setup;
    host.run = &run;
    FilterRecord& rec = host.record;
    rec.imageSize = Point{static_cast<int16_t>(image.height), static_cast<int16_t>(image.width)};
    rec.planes = static_cast<int16_t>(image.planes);
    // A selection without positive width means the whole image.
    rec.filterRect = setup.selection.right > setup.selection.left
                         ? setup.selection
                         : Rect{0, 0, static_cast<int16_t>(image.height), static_cast<int16_t>(image.width)};
    rec.maxSpace = setup.maxSpace;
    rec.imageMode = setup.imageMode;
    rec.advanceState = advanceState;
    rec.abortProc = abortProc;
    rec.progressProc = progressProc;
    rec.haveMask = setup.mask.empty() ? 0 : 1;
    rec.foreColor[0] = 1;
    rec.foreColor[1] = 2;
    rec.foreColor[2] = 3;
    rec.backColor[0] = 250;
    rec.backColor[1] = 251;
    rec.backColor[2] = 252;
    hostRecord = &rec;
    beginRunState(rec, 1);
    MessageLog log;
    run.result = applyFilter(filter, log);
    // The last band is still in the out buffer, since applyFilter ends without another request.
    commit();
    hostRecord = nullptr;
    run.warnings = log.warnings;
    run.errors = log.errors;
    return run;
}

}  // namespace tessel::test
