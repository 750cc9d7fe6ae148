// Bands on every core: the same output as on one thread for the bundled
// examples and a set of programs over every kind of band, faults in a worker
// reported as on one thread, cancel while workers run, and the host called
// from its own thread only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/parallel_band.h"
#include "run/run_driver.h"
#include "run/tests/test_host.h"
#include "run/worker_threads.h"

namespace tessel::test {
namespace {

// The threads a run keeps: each task runs once on exactly the threads it is
// given to, more threads may be opened between tasks, and the end joins them.
struct TaskRecord {
    std::atomic<int> runs[8];
    std::atomic<int> total{0};
};

void countRun(void* data, int index) {
    auto* record = static_cast<TaskRecord*>(data);
    ++record->runs[index];
    ++record->total;
}

TEST(WorkerThreads, EachTaskRunsOnceOnTheThreadsItIsGiven) {
    WorkerThreads pool;
    ASSERT_EQ(pool.open(3), 3);
    const int actives[] = {3, 1, 2, 8};  // 8: only the three that are open
    for (int active : actives) {
        TaskRecord record{};
        pool.run(active, countRun, &record);
        while (!pool.waitAll(1000)) {}
        for (int k = 0; k < 8; ++k) EXPECT_EQ(record.runs[k].load(), k < std::min(active, 3) ? 1 : 0) << active;
    }
    ASSERT_EQ(pool.open(5), 5);
    TaskRecord record{};
    pool.run(5, countRun, &record);
    pool.joinAll();  // waits for the task first
    EXPECT_EQ(record.total.load(), 5);
    EXPECT_TRUE(pool.waitAll(0));
}

constexpr int kThreads = 4;

// Restores the process's thread setting when a test ends.
struct ThreadSetting {
    ~ThreadSetting() { setRunThreads(0); }
};

FilterState& freshFilter() {
    static FilterState filter;
    filter.settings = FilterSettings{};
    for (int k = 0; k < kSliderCount; ++k) filter.settings.ControlValues[k] = 40 + 20 * k;
    for (CoordinatePair& c : filter.customCoordinates) c = CoordinatePair{};
    filter.customCoordinates[0] = CoordinatePair{7, 5};
    filter.currentCoordinate = 0;
    return filter;
}

std::string example(const char* name) {
    std::ifstream file(std::string(TESSEL_EXAMPLES_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Program {
    std::string source;
    // Whether main and pass1 may use every core (checked, so that the
    // comparison means something); a filter without pass1 has it trivially.
    bool main;
    bool pass1 = true;
};

std::vector<Program> programs() {
    return {
        {example("swirl.tss"), true},
        {example("ripple.tss"), true},
        {example("emboss.tss"), true},
        {example("posterize.tss"), false},  // hue and setHLS share a cache between pixels
        {"R = 255 - r; G = 255 - g; B = 255 - b; A = a / 2;", true},
        {"R = cnv_r(1, 2, 1, 2, 4, 2, 1, 2, 1, 16); G = cnv_g(0, -1, 0, -1, 5, -1, 0, -1, 0, 1);"
         "B = cnv_b(1, 1, 1, 1, 1, 1, 1, 1, 1, 9);",
         true},
        {"R = src(x + 3, y - 2, 0); G = xsrc(x * 3, y * 2, 4, 1); B = rad(d, m, 2); A = src(x, y, 4);", true},
        {"R = dr(-1, 1); G = dg(2, -2); B = ds(0, 1, 2); A = da(1, 1);", true},
        {"t = 0; for (n = 0; n < r; n++) t += n; R = t; G = sin(x * 8) / 4 + 128; B = c2d(x - X / 2, y - Y / 2);",
         true},
        {"R = i; G = u + 128; B = v + 128; A = msk;", true},
        {"R = x * 9 + ctl(1); G = y * 7 + val(2, 0, 99); B = X + Y + M + Z + fgr + bgb + ccx * ccy;", true},
        {"init { put(77, 1); k = ctl(0); } R = get(1) + k; G = xarray(3, 0, 0, 0, 0); B = calcerr;", true},
        {"R = r / (g - 10); G = calcerr; B = sqr(b - 100) + calcerr;", true},
        {"pass1 { t = r * 2; R = t; } R = r + x;", true},
        {"pass1 { R = r; } init1 { k = x * 3 + y; } R = k + g;", true},
        {"c = c + 1; R = c;", false},
        {"R = rnd(0, 255); G = g;", false},
        {"pass1 { put(get(0) + r, 0); } R = get(0) / 1000;", true, false},
    };
}

struct BandSetup {
    const char* name;
    HostSetup host;
    int32_t planes;
};

std::vector<BandSetup> setups() {
    std::vector<BandSetup> list;
    list.push_back({"whole image", HostSetup{}, 3});
    BandSetup alpha{"four planes", HostSetup{}, 4};
    list.push_back(alpha);
    BandSetup bands{"bands of 3 rows", HostSetup{}, 3};
    bands.host.maxSpace = 3 * (2 * 3 + 2) * (23 + 4);
    list.push_back(bands);
    BandSetup selection{"selection with a mask", HostSetup{}, 3};
    selection.host.selection = Rect{2, 3, 15, 20};  // top, left, bottom, right
    for (int k = 0; k < 13 * 17; ++k) selection.host.mask.push_back(static_cast<uint8_t>((k * 37) % 5 == 0 ? 0 : k));
    list.push_back(selection);
    // init1 after pass1 sees the position of the last pixel that ran, not
    // that of a last row the mask leaves out entirely.
    BandSetup lastRowOut = selection;
    lastRowOut.name = "selection whose last row is masked out";
    for (int k = 12 * 17; k < 13 * 17; ++k) lastRowOut.host.mask[static_cast<size_t>(k)] = 0;
    list.push_back(lastRowOut);
    return list;
}

TEST(ParallelBand, OutputIsTheSameAsOnOneThread) {
    ThreadSetting restore;
    for (const Program& program : programs()) {
        FilterState& filter = freshFilter();
        compileInto(filter, program.source.c_str());
        ParallelPermit permit = currentPermit(filter.definition);
        EXPECT_EQ(permit.main, program.main) << program.source;
        EXPECT_EQ(permit.pass1, program.pass1) << program.source;
        for (const BandSetup& setup : setups()) {
            SCOPED_TRACE(program.source + " / " + setup.name);
            TestImage image = gradientImage(23, 17, setup.planes);
            setRunThreads(1);
            testContext().reset();
            HostRun one = runFilterOn(filter, image, setup.host);
            setRunThreads(kThreads);
            testContext().reset();
            HostRun all = runFilterOn(filter, image, setup.host);
            EXPECT_EQ(all.result, one.result);
            EXPECT_EQ(all.output.pixels, one.output.pixels);
            EXPECT_EQ(all.lastProgress, one.lastProgress);
            EXPECT_EQ(all.errors, one.errors);
            EXPECT_EQ(all.callbacksOffThread, 0);
        }
    }
}

// Raw code that stops with an illegal instruction on every row from y = 5
// on, allowed onto every core: reported exactly as on one thread.
TEST(ParallelBand, AFaultInAWorkerIsReportedAsOnOneThread) {
    ThreadSetting restore;
#ifdef TESSEL_NATIVE_X64
    const std::vector<uint8_t> code = {0x8B, 0x43, 0x30, 0x83, 0xF8, 0x05, 0x7C, 0x02, 0x0F, 0x0B};  // eax = [rbx + y]
#else
    const std::vector<uint8_t> code = {0x8B, 0x46, 0x30, 0x83, 0xF8, 0x05, 0x7C, 0x02, 0x0F, 0x0B};  // eax = [esi + y]
#endif
    FilterState& filter = freshFilter();
    loadRawCode(filter, code);
#ifdef TESSEL_NATIVE_X64
    filter.definition.x64Code.mainRowEntry = -1;  // no row code from an earlier compile
#endif
    TestImage image = gradientImage(9, 40, 3);
    std::vector<std::string> errors[2];
    for (int threads : {1, kThreads}) {
        setRunThreads(threads);
        filter.definition.parallel = ParallelPermit{true, false, codeFingerprint(filter.definition)};
        HostRun run = runFilterOn(filter, image);
        EXPECT_EQ(run.result, kRunFaulted) << threads;
        errors[threads == 1 ? 0 : 1] = run.errors;
    }
    ASSERT_EQ(errors[0].size(), 1u);
    EXPECT_NE(errors[0][0].find("illegal instruction in the main section at code offset 9."), std::string::npos)
        << errors[0][0];
    EXPECT_EQ(errors[1], errors[0]);
}

// The host asks to cancel while every worker is deep in a long loop: the
// loop check stops them, and the run ends with the user's cancel.
TEST(ParallelBand, CancelStopsTheWorkers) {
    ThreadSetting restore;
    FilterState& filter = freshFilter();
    compileInto(filter, "k = 0; while (k < 2000000000) k = k + 1; R = k & 255;");
    ASSERT_TRUE(currentPermit(filter.definition).main);
    setRunThreads(kThreads);
    HostSetup setup;
    setup.cancelAfterRows = 0;
    HostRun run = runFilterOn(filter, gradientImage(8, 8, 3), setup);
    EXPECT_EQ(run.result, userCanceledErr);
    EXPECT_EQ(run.callbacksOffThread, 0);
}

}  // namespace
}  // namespace tessel::test
