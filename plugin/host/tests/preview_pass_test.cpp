// The preview's pass over a view at a sampling scale: image coordinates,
// inpreview, the stop when input waits, and a fault that ends the pass.
#include <gtest/gtest.h>

#include <memory>

#include "memory_host.h"
#include "preview_pass.h"
#include "test_host.h"

namespace tessel::test {
namespace {

bool inputWaits() { return true; }

// A view of view.width x view.height preview pixels of an image twice that
// size (scale 2), run once as the preview runs it.
struct PreviewRun {
    TestImage output;
    bool completed = false;
    int32_t clock = 0;
    MessageLog log;
};

// The output starts as a copy of the view, so a pixel the pass never reaches still equals its
// source, which the tests rely on.
PreviewRun previewOf(FilterState& filter, const TestImage& view, bool (*inputPending)()) {
    PreviewRun result;
    result.output = view;
    MemoryHost host(view, result.output, MemoryHostSetup{});
    FilterRecord& rec = host.record();
    RunContext& context = testContext();
    HostLink link{&rec, kHostNone};
    beginRunState(context, rec, 1);
    // Set after beginRunState, which fills the sizes from the record. An 8 x 4 view then stands
    // for a 16 x 8 image.
    context.run.X = view.width * 2;
    context.run.Y = view.height * 2;
    context.previewScale = 2;
    // The whole view is served as a single band, because the preview pass fetches no further ones.
    Rect whole{0, 0, static_cast<int16_t>(view.height), static_cast<int16_t>(view.width)};
    rec.inRect = rec.outRect = whole;
    rec.inLoPlane = rec.outLoPlane = 0;
    rec.inHiPlane = rec.outHiPlane = static_cast<int16_t>(view.planes - 1);
    advance(link, context);
    {
        RunSession session(link, context, filter, result.log);
        result.completed = runPreviewPass(session, context, filter, inputPending);
    }
    result.clock = context.run.clock;
    // Puts back the final-run clock and the 1:1 scale after the result has been taken, since the
    // context is held by reference.
    context.run.clock = 0;
    context.previewScale = 1;
    host.finish();
    return result;
}

// View pixel (3, 1) at scale 2 is image position (6, 2), so R is 6 and G is 2 * 10 + 2 = 22. The
// pass1 counter reaches 8 * 4 = 32.
TEST(PreviewPass, ImageCoordinatesAndInpreviewAtTheScale) {
    auto filter = std::make_unique<FilterState>();
    compileInto(*filter, "pass1 { put(get(0) + 1, 0); } init1 { n = get(0); } R = x; G = y * 10 + inpreview; B = n;");
    PreviewRun run = previewOf(*filter, gradientImage(8, 4, 3), nullptr);
    ASSERT_TRUE(run.completed);
    EXPECT_NE(run.clock, -1);
    EXPECT_EQ(run.output.at(3, 1)[0], 6);
    EXPECT_EQ(run.output.at(3, 1)[1], 22);
    EXPECT_EQ(run.output.at(0, 0)[2], 32) << "pass1 saw every view pixel before init1";
}

// The loop has no end of its own, so the pass returns only because inputWaits answers true. R is
// set before the loop, which is why it shows 5.
TEST(PreviewPass, WaitingInputStopsALoop) {
    auto filter = std::make_unique<FilterState>();
    compileInto(*filter, "R = 5; while (1) { G = 6; }");
    TestImage view = gradientImage(4, 2, 3);
    PreviewRun run = previewOf(*filter, view, inputWaits);
    EXPECT_TRUE(run.completed) << "a stopped pass is no fault";
    EXPECT_EQ(run.clock, -1);
    EXPECT_EQ(run.output.at(0, 0)[0], 5) << "the pixel in hand is written";
    EXPECT_EQ(run.output.at(1, 0)[0], view.at(1, 0)[0]) << "nothing after it runs";
    EXPECT_TRUE(run.log.errors.empty());
}

// Exactly one error is expected for the 8 pixels, because the pass ends at the first fault.
TEST(PreviewPass, AFaultEndsThePassWithItsMessage) {
    auto filter = std::make_unique<FilterState>();
    compileInto(*filter, "mcx86 { 0xA1, 0, 0, 0, 0 }");
    PreviewRun run = previewOf(*filter, gradientImage(4, 2, 3), nullptr);
    EXPECT_FALSE(run.completed);
    ASSERT_EQ(run.log.errors.size(), 1u);
    EXPECT_NE(run.log.errors[0].find("access violation"), std::string::npos) << run.log.errors[0];
}

}  // namespace
}  // namespace tessel::test
