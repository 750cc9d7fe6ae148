// A host that hands over pointers into its own pictures, rows as long as the
// picture's, gives the same output as one that copies every band: the run
// driver, the neighbour-reading routines and the row code step by the host's
// row bytes, on one thread and on every core, in the final run and in a
// preview of part of the picture (whose rows are then longer than the view).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/memory/memory_host.h"
#include "run/parallel_band.h"
#include "run/preview_pass.h"
#include "run/run_driver.h"
#include "run/tests/test_host.h"

namespace tessel::test {
namespace {

struct ThreadSetting {
    ~ThreadSetting() { setRunThreads(0); }
};

FilterState& freshFilter() {
    static FilterState filter;
    filter.settings = FilterSettings{};
    for (int k = 0; k < kSliderCount; ++k) filter.settings.ControlValues[k] = 30 + 15 * k;
    for (CoordinatePair& c : filter.customCoordinates) c = CoordinatePair{};
    filter.currentCoordinate = 0;
    return filter;
}

struct HostCase {
    const char* name;
    HostSetup host;
    int32_t planes;
};

// 29 x 19 pictures: an odd row length, so that a row step taken as the band's
// width instead of the host's row bytes lands on another column.
constexpr int32_t kWidth = 29, kHeight = 19;

std::vector<HostCase> hostCases() {
    std::vector<HostCase> list;
    list.push_back({"whole image", HostSetup{}, 3});
    list.push_back({"four planes", HostSetup{}, 4});
    HostCase bands{"bands of 4 rows", HostSetup{}, 3};
    bands.host.maxSpace = 4 * (2 * 3 + 2) * (kWidth + 4);
    list.push_back(bands);
    HostCase selection{"selection with a mask, in bands", HostSetup{}, 3};
    selection.host.selection = Rect{3, 5, 17, 24};  // top, left, bottom, right: 14 x 19
    selection.host.maxSpace = 5 * (2 * 3 + 2) * (kWidth + 4);
    for (int k = 0; k < 14 * 19; ++k) selection.host.mask.push_back(static_cast<uint8_t>(k % 7 == 0 ? 0 : k * 3));
    list.push_back(selection);
    return list;
}

const char* const kPrograms[] = {
    "R = r; G = g; B = b; A = a;",
    "R = src(x - 3, y + 2, 0); G = src(x + 5, y - 4, 1); B = src(x, y + 7, 2); A = src(x + 1, y + 1, 4);",
    "R = cnv_r(1, 2, 1, 2, 4, 2, 1, 2, 1, 16); G = cnv_g(0, -1, 0, -1, 5, -1, 0, -1, 0, 1);"
    "B = cnv_b(1, 1, 1, 1, 1, 1, 1, 1, 1, 9);",
    "R = cnv_r(x, 1, y, 2, 3, 1, 0, 1, 2, 7); G = dg(1, -1); B = ds(-2, 1, 2);",  // variable weights
    "R = rad(d, m / 2, 0); G = rad(d + 256, m, 1); B = rad(d, m * 2, 2) + msk / 4;",
    "pass1 { t = src(x + 1, y - 1, 0); } init1 { k = x + y; } R = k + src(x - 1, y + 1, 1); G = g; B = msk;",
    "pass1 { put(get(0) + r, 0); } R = get(0) / 100; G = src(x, y - 1, 1); B = b;",
};

TEST(DirectHost, GivesTheSameOutputAsACopyingHost) {
    ThreadSetting restore;
    for (const char* source : kPrograms) {
        FilterState& filter = freshFilter();
        compileInto(filter, source);
        for (const HostCase& setup : hostCases()) {
            for (int threads : {1, 4}) {
                SCOPED_TRACE(std::string(source) + " / " + setup.name + " / threads " + std::to_string(threads));
                TestImage image = gradientImage(kWidth, kHeight, setup.planes);
                setRunThreads(threads);
                HostSetup copying = setup.host;
                copying.copyBands = true;
                testContext().reset();
                HostRun copied = runFilterOn(filter, image, copying);
                testContext().reset();
                HostRun direct = runFilterOn(filter, image, setup.host);
                EXPECT_EQ(copied.directServes, 0);
                EXPECT_GT(direct.directServes, 0) << "the bands were served from the pictures";
                EXPECT_EQ(direct.result, copied.result);
                EXPECT_EQ(direct.output.pixels, copied.output.pixels);
                EXPECT_EQ(direct.lastProgress, copied.lastProgress);
                EXPECT_EQ(direct.errors, copied.errors);
            }
        }
    }
}

// The preview of view kView at 1:1, as the preview window runs it: the
// view's input copied into its output, the pass, the output read, the input
// copied back; then the host takes back what it served.
constexpr Rect kView{4, 6, kHeight, 22};  // top, left, bottom, right: down to the bottom row

struct ViewRun {
    bool completed = false;
    std::vector<uint8_t> view;     // the pass's output, rows one after the other
    std::vector<uint8_t> picture;  // the host's output picture at the end
    std::vector<std::string> errors;
    int32_t directServes = 0;
};

ViewRun previewView(FilterState& filter, const TestImage& image, const TestImage& startingOutput, bool copyBands) {
    ViewRun result;
    TestImage output = startingOutput;
    MemoryHostSetup setup;
    setup.copyBands = copyBands;
    MemoryHost host(image, output, setup);
    FilterRecord& rec = host.record();
    RunContext& context = testContext();
    HostLink link{&rec, HostKind::None};
    beginRunState(context, rec, 1);
    context.previewScale = 1;
    rec.inRect = rec.outRect = kView;
    rec.inLoPlane = rec.outLoPlane = 0;
    rec.inHiPlane = rec.outHiPlane = static_cast<int16_t>(image.planes - 1);
    rec.inputPadding = rec.outputPadding = rec.maskPadding = 255;
    advance(link, context);
    copyViewInputToOutput(rec);
    MessageLog log;
    {
        RunSession session(link, context, filter, log);
        result.completed = runPreviewPass(session, context, filter, nullptr);
    }
    const size_t viewRowBytes = size_t(kView.right - kView.left) * size_t(image.planes);
    const auto* out = static_cast<const uint8_t*>(rec.outData);
    for (int32_t y = kView.top; y < kView.bottom; ++y, out += rec.outRowBytes)
        result.view.insert(result.view.end(), out, out + viewRowBytes);
    copyViewInputToOutput(rec);
    host.finish();
    context.run.clock = 0;
    result.picture = output.pixels;
    result.errors = log.errors;
    result.directServes = host.directServes();
    return result;
}

TEST(DirectHost, APreviewOfPartOfThePictureIsTheSameAsACopyingHosts) {
    ThreadSetting restore;
    for (const char* source : kPrograms) {
        FilterState& filter = freshFilter();
        compileInto(filter, source);
        for (int32_t planes : {3, 4}) {
            TestImage image = gradientImage(kWidth, kHeight, planes);
            // An output picture unlike the source shows what the view's copies touch.
            TestImage startingOutput = image;
            for (uint8_t& b : startingOutput.pixels) b = static_cast<uint8_t>(255 - b);
            for (int threads : {1, 4}) {
                SCOPED_TRACE(std::string(source) + " / planes " + std::to_string(planes) + " / threads " +
                             std::to_string(threads));
                setRunThreads(threads);
                testContext().reset();
                ViewRun copied = previewView(filter, image, startingOutput, true);
                testContext().reset();
                ViewRun direct = previewView(filter, image, startingOutput, false);
                EXPECT_EQ(copied.directServes, 0);
                EXPECT_EQ(direct.directServes, 1);
                EXPECT_TRUE(direct.completed);
                EXPECT_EQ(direct.errors, copied.errors);
                EXPECT_EQ(direct.view, copied.view);
                EXPECT_EQ(direct.picture, copied.picture);
                // The view shows the source again; the rest of the picture is untouched.
                for (int32_t y = 0; y < kHeight; ++y)
                    for (int32_t x = 0; x < kWidth; ++x) {
                        bool inView = y >= kView.top && x >= kView.left && x < kView.right;
                        const Image& expected = inView ? image : startingOutput;
                        size_t at = (size_t(y) * kWidth + size_t(x)) * size_t(planes);
                        ASSERT_EQ(direct.picture[at], expected.pixels[at]) << x << "," << y;
                    }
            }
        }
    }
}

}  // namespace
}  // namespace tessel::test
