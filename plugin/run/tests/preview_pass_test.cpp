// The preview's pass over a view at a sampling scale: image coordinates,
// inpreview, the stop when input waits or time runs out, and a fault that
// ends the pass.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "hosts/memory/memory_host.h"
#include "run/parallel_band.h"
#include "run/preview_pass.h"
#include "run/tests/test_host.h"
#include "run/worker_threads.h"

namespace tessel::test {
namespace {

// Answers yes at the first question, so a pass given it ends as soon as it asks. Tests that pass
// null leave the time limit as the only stop for an endless loop.
bool inputWaits() { return true; }

// The view of the whole image at scale 2 (half its size, as the host
// samples it), run once as the preview runs it.
struct PreviewRun {
    // Holds the view only, with rows packed one after the other: a 16 x 8 image at scale 2 gives 8
    // x 4 pixels.
    TestImage output;
    bool completed = false;
    // Taken from the context after the pass; -1 means that input or the time limit stopped it,
    // which still counts as completed.
    int32_t clock = 0;
    MessageLog log;
};

// Plays the host's part for one render: asks for the whole view as a single band, runs the pass
// over it and copies the output buffer out. The caller keeps ownership of workers, and handing the
// same object to several calls makes their renders share its threads.
PreviewRun previewOf(FilterState& filter, const TestImage& image, bool (*inputPending)(), int scale = 2,
                     WorkerThreads* workers = nullptr) {
    PreviewRun result;
    // The output picture starts as a copy of the image, so a view pixel that the pass never writes
    // reads back as the sampled input. WaitingInputStopsALoop relies on this.
    TestImage output = image;
    MemoryHost host(image, output, MemoryHostSetup{});
    FilterRecord& rec = host.record();
    RunContext& context = testContext();
    HostLink link{&rec, HostKind::None, workers};
    beginRunState(context, rec, 1);
    context.previewScale = scale;
    // The rectangle is in view pixels, not image pixels, in the order top, left, bottom, right. A
    // 24 x 18 image at scale 2 gives bottom 9 and right 12.
    Rect view{0, 0, static_cast<int16_t>(image.height / scale), static_cast<int16_t>(image.width / scale)};
    rec.inRect = rec.outRect = view;
    rec.inLoPlane = rec.outLoPlane = 0;
    rec.inHiPlane = rec.outHiPlane = static_cast<int16_t>(image.planes - 1);
    // The rectangles, planes and scale must be set by now, because this call asks the host for the
    // buffers that the pass and the copy below use.
    advance(link, context);
    {
        RunSession session(link, context, filter, result.log);
        result.completed = runPreviewPass(session, context, filter, inputPending);
    }
    // What the pass wrote into the host's output buffer, as a picture of the view.
    result.output.width = image.width / scale;
    result.output.height = image.height / scale;
    result.output.planes = image.planes;
    const auto* out = static_cast<const uint8_t*>(rec.outData);
    const size_t viewRowBytes = size_t(result.output.width) * size_t(image.planes);
    // Steps by the host's row bytes but copies only the view's own bytes, since a host row may be
    // longer than the view's.
    for (int32_t y = 0; y < result.output.height; ++y, out += rec.outRowBytes)
        result.output.pixels.insert(result.output.pixels.end(), out, out + viewRowBytes);
    // The tests share one context, so the clock is saved first and then reset together with the
    // scale; neither a stopped clock nor a scale of 2 stays behind.
    result.clock = context.run.clock;
    context.run.clock = 0;
    context.previewScale = 1;
    return result;
}

TEST(PreviewPass, ImageCoordinatesAndInpreviewAtTheScale) {
    auto filter = std::make_unique<FilterState>();
    // The view has 8 x 4 pixels, so pass1 counts to 32 in cell 0. View pixel (3, 1) is image pixel
    // (6, 2), which gives R = 6 and G = 2 * 10 + 2 = 22, inpreview being the scale here.
    compileInto(*filter, "pass1 { put(get(0) + 1, 0); } init1 { n = get(0); } R = x; G = y * 10 + inpreview; B = n;");
    PreviewRun run = previewOf(*filter, gradientImage(16, 8, 3), nullptr);
    ASSERT_TRUE(run.completed);
    EXPECT_NE(run.clock, -1);
    EXPECT_EQ(run.output.at(3, 1)[0], 6);
    EXPECT_EQ(run.output.at(3, 1)[1], 22);
    EXPECT_EQ(run.output.at(0, 0)[2], 32) << "pass1 saw every view pixel before init1";
}

TEST(PreviewPass, AStandaloneSeesInpreviewOne) {
    auto filter = std::make_unique<FilterState>();
    compileInto(*filter, "G = y * 10 + inpreview;");
    // The flag lives in the shared context, so it is cleared right after the pass, before any
    // expectation.
    testContext().standaloneRules = true;
    PreviewRun run = previewOf(*filter, gradientImage(16, 8, 3), nullptr);
    testContext().standaloneRules = false;
    EXPECT_EQ(run.output.at(3, 1)[1], 21) << "y 2 at scale 2, inpreview 1 whatever the scale";
}

TEST(PreviewPass, TheTimeLimitIsTheContexts) {
    auto filter = std::make_unique<FilterState>();
    compileInto(*filter, "while (1) { G = 6; }");
    testContext().previewLimitMs = 200;  // a standalone's is 2000
    auto start = std::chrono::steady_clock::now();
    PreviewRun run = previewOf(*filter, gradientImage(8, 4, 3), nullptr);
    testContext().previewLimitMs = kAuthoringPreviewLimitMs;
    EXPECT_TRUE(run.completed);
    EXPECT_EQ(run.clock, -1) << "stopped by the limit";
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The allowance is far above the 200 ms limit so that a slow machine still passes, yet below
    // the 15 s that would show the wrong limit.
    EXPECT_LT(elapsed.count(), 10000) << "the authoring limit of 15 s was used";
}

TEST(PreviewPass, WaitingInputStopsALoop) {
    auto filter = std::make_unique<FilterState>();
    // R is set before the loop, so a section stopped inside the loop leaves 5 in the one pixel it
    // was working on.
    compileInto(*filter, "R = 5; while (1) { G = 6; }");
    TestImage image = gradientImage(8, 4, 3);
    PreviewRun run = previewOf(*filter, image, inputWaits);
    EXPECT_TRUE(run.completed) << "a stopped pass is no fault";
    EXPECT_EQ(run.clock, -1);
    EXPECT_EQ(run.output.at(0, 0)[0], 5) << "the pixel in hand is written";
    EXPECT_EQ(run.output.at(1, 0)[0], image.at(2, 0)[0]) << "nothing after it runs: the sampled input stays";
    EXPECT_TRUE(run.log.errors.empty());
}

TEST(PreviewPass, AFaultEndsThePassWithItsMessage) {
    auto filter = std::make_unique<FilterState>();
#ifdef TESSEL_NATIVE_X64
    loadRawCode(*filter, {0x8B, 0x04, 0x25, 0, 0, 0, 0});  // mov eax, [0]
#else
    compileInto(*filter, "mcx86 { 0xA1, 0, 0, 0, 0 }");
#endif
    PreviewRun run = previewOf(*filter, gradientImage(8, 4, 3), nullptr);
    // A fault is what makes a pass incomplete; a stop by input or time reports completed with the
    // clock at -1.
    EXPECT_FALSE(run.completed);
    ASSERT_EQ(run.log.errors.size(), 1u);
    EXPECT_NE(run.log.errors[0].find("access violation"), std::string::npos) << run.log.errors[0];
}

// The preview takes the same path onto every core as the final run.
TEST(PreviewPass, EveryCoreGivesTheSameView) {
    // The sources cover scaled positions, neighbour reads and values carried between sections. In
    // the last one, init1 sees the position of pass1's last pixel: view pixel (11, 8) is image
    // (22, 16), so k is 38 on any number of threads.
    const char* const sources[] = {
        "R = x; G = y * 10 + inpreview; B = src(x + 2, y, 2);",
        "R = cnv_r(1, 2, 1, 2, 4, 2, 1, 2, 1, 16); G = dg(1, -1); B = xsrc(x * 2, y, 3, 2);",
        "pass1 { t = r; } init1 { k = x + y; } R = k; G = c2m(x - X / 2, y - Y / 2);",
    };
    for (const char* source : sources) {
        auto filter = std::make_unique<FilterState>();
        compileInto(*filter, source);
        // Without the permit both runs could use one thread, and equal pictures would prove
        // nothing.
        ASSERT_TRUE(currentPermit(filter->definition).main) << source;
        TestImage image = gradientImage(24, 18, 3);
        setRunThreads(1);
        PreviewRun one = previewOf(*filter, image, nullptr);
        setRunThreads(4);
        PreviewRun all = previewOf(*filter, image, nullptr);
        setRunThreads(0);
        EXPECT_TRUE(all.completed) << source;
        EXPECT_EQ(all.output.pixels, one.output.pixels) << source;
    }
}

// Input waiting in the dialog stops workers that loop without end, at the
// pixel in hand as on one thread (at scale 1 too, where row code runs).
TEST(PreviewPass, WaitingInputStopsTheWorkers) {
    auto filter = std::make_unique<FilterState>();
    compileInto(*filter, "R = 5; while (1) { G = 6; }");
    ASSERT_TRUE(currentPermit(filter->definition).main);
    setRunThreads(4);
    for (int scale : {1, 2}) {
        TestImage image = gradientImage(64, 64, 3);
        PreviewRun run = previewOf(*filter, image, inputWaits, scale);
        EXPECT_TRUE(run.completed) << scale;
        EXPECT_EQ(run.clock, -1) << scale;
        EXPECT_TRUE(run.log.errors.empty()) << scale;
        int written = 0;
        for (int32_t y = 0; y < run.output.height; ++y)
            for (int32_t x = 0; x < run.output.width; ++x) written += run.output.at(x, y)[0] == 5;
        // The view has 4096 pixels at scale 1 and 1024 at scale 2, so a worker that went on after
        // its stop would soon exceed this bound.
        EXPECT_LE(written, 4) << "each worker stops at its pixel in hand; scale " << scale;
    }
    setRunThreads(0);
}

// The renders of one dialog share the call's threads: after a render that
// faulted on them, or one that input or the time limit stopped, the next
// render runs on the same threads and gives what one thread gives.
TEST(PreviewPass, RendersAfterAFaultOrAStopRunOnTheSameThreads) {
    struct Render {
        const char* what;
        const char* source;  // null: raw code that faults from y = 5 on
        bool (*inputPending)();
        int32_t limitMs;
        bool completed;
        // Here 0 stands for any clock other than -1; the check below maps the real value the same
        // way.
        int32_t clock;  // -1: stopped
    };
    const char* const plain = "R = x; G = y * 10 + inpreview; B = src(x + 2, y, 2);";
    const char* const endless = "R = 5; while (1) { G = 6; }";
    // The order matters: plain renders follow the fault and the two stops, so anything these leave
    // in the threads would show in the next picture.
    const Render renders[] = {
        {"a first render", plain, nullptr, kAuthoringPreviewLimitMs, true, 0},
        {"a render that faults", nullptr, nullptr, kAuthoringPreviewLimitMs, false, 0},
        {"a render after the fault", plain, nullptr, kAuthoringPreviewLimitMs, true, 0},
        {"a render input stops", endless, inputWaits, kAuthoringPreviewLimitMs, true, -1},
        {"a render the time limit stops", endless, nullptr, 100, true, -1},
        {"a render after the stops", plain, nullptr, kAuthoringPreviewLimitMs, true, 0},
    };
    const TestImage image = gradientImage(24, 18, 3);
    // The counters cover the whole process, so the checks use differences from these starting
    // values.
    const long startedBefore = workerThreadsStarted();
    const int aliveBefore = workerThreadsAlive();
    {
        // Declared outside the loop so that its threads outlast each render, and inside this block
        // so that they are joined before the last check.
        WorkerThreads call;
        for (const Render& render : renders) {
            SCOPED_TRACE(render.what);
            auto filter = std::make_unique<FilterState>();
            // At scale 2 the rows have even y, so the raw code runs through view rows 0 to 2 (y 0,
            // 2, 4) and first faults on row 3, where y is 6.
            if (render.source) {
                compileInto(*filter, render.source);
            } else {
#ifdef TESSEL_NATIVE_X64
                loadRawCode(*filter, {0x8B, 0x43, 0x30, 0x83, 0xF8, 0x05, 0x7C, 0x02, 0x0F, 0x0B});  // eax = [rbx + y]
                filter->definition.x64Code.mainRowEntry = -1;
#else
                loadRawCode(*filter, {0x8B, 0x46, 0x30, 0x83, 0xF8, 0x05, 0x7C, 0x02, 0x0F, 0x0B});  // eax = [esi + y]
#endif
                // Raw code gets its permit by hand, for main only. The fingerprint is computed
                // from the loaded code, so this has to follow loadRawCode.
                filter->definition.parallel = ParallelPermit{true, false, codeFingerprint(filter->definition)};
            }
            testContext().previewLimitMs = render.limitMs;
            // Set again for each render because the comparison at the end of the loop body
            // switches to one thread.
            setRunThreads(4);
            PreviewRun all = previewOf(*filter, image, render.inputPending, 2, &call);
            testContext().previewLimitMs = kAuthoringPreviewLimitMs;
            EXPECT_EQ(all.completed, render.completed);
            EXPECT_EQ(all.clock == -1 ? -1 : 0, render.clock);
            // One message is expected even though several workers may reach faulting rows.
            EXPECT_EQ(all.log.errors.size(), render.completed ? 0u : 1u);
            // The total stays at 4 after each of the six renders; a render that opened threads of
            // its own would raise it.
            EXPECT_EQ(workerThreadsStarted() - startedBefore, 4) << "the call's threads, started once";
            EXPECT_EQ(workerThreadsAlive() - aliveBefore, 4);
            // Only full renders are compared, as the pixels reached before a stop or a fault
            // depend on timing.
            if (render.completed && render.clock == 0) {
                setRunThreads(1);
                PreviewRun one = previewOf(*filter, image, nullptr);
                EXPECT_EQ(all.output.pixels, one.output.pixels);
            }
        }
    }
    setRunThreads(0);
    EXPECT_EQ(workerThreadsAlive(), aliveBefore) << "joined when the call ends";
}

}  // namespace
}  // namespace tessel::test
