// The threads of one entry call: every run of the call hands its bands to
// the same threads, a cancelled or faulted run leaves them able to run the
// next one, and none of them is left once the call's pool is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/parallel_band.h"
#include "run/run_driver.h"
#include "run/tests/test_host.h"
#include "run/worker_threads.h"

namespace tessel::test {
namespace {

constexpr int kThreads = 4;

struct ThreadSetting {
    ~ThreadSetting() { setRunThreads(0); }
};

// The threads the system counts for this process (-1 where it is not asked).
int systemThreadCount() {
#ifdef __linux__
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) count += entry.exists() ? 1 : 0;
    return count;
#else
    return -1;
#endif
}

struct ThreadCounts {
    long started;
    int alive;
    int system;
};

ThreadCounts countsNow() { return {workerThreadsStarted(), workerThreadsAlive(), systemThreadCount()}; }

// Raw code that stops with an illegal instruction on every row from y = 5 on.
void loadFaultingCode(FilterState& filter) {
#ifdef TESSEL_NATIVE_X64
    loadRawCode(filter, {0x8B, 0x43, 0x30, 0x83, 0xF8, 0x05, 0x7C, 0x02, 0x0F, 0x0B});  // eax = [rbx + y]
    filter.definition.x64Code.mainRowEntry = -1;
#else
    loadRawCode(filter, {0x8B, 0x46, 0x30, 0x83, 0xF8, 0x05, 0x7C, 0x02, 0x0F, 0x0B});  // eax = [esi + y]
#endif
    filter.definition.parallel = ParallelPermit{true, false, codeFingerprint(filter.definition)};
}

struct CallRun {
    const char* what;
    const char* source;  // null: the faulting raw code
    HostSetup setup;
    int16_t result;
};

std::vector<CallRun> callRuns() {
    HostSetup cancelled;
    cancelled.cancelAfterRows = 0;
    HostSetup bands;
    bands.maxSpace = 3 * (2 * 3 + 2) * (24 + 4);
    return {
        {"a run over the whole image", "R = 255 - r; G = x * 9; B = y * 7;", HostSetup{}, 0},
        {"a run in bands of 3 rows", "R = src(x + 3, y - 2, 0); G = g;", bands, 0},
        {"a run the host cancels", "k = 0; while (k < 2000000000) k = k + 1; R = k & 255;", cancelled, userCanceledErr},
        {"a run that faults on its workers", nullptr, HostSetup{}, kRunFaulted},
        {"a run after them", "R = 255 - r; G = x * 9; B = y * 7;", HostSetup{}, 0},
    };
}

TEST(CallWorkers, EveryRunOfTheCallUsesTheSameThreads) {
    ThreadSetting restore;
    const TestImage image = gradientImage(24, 40, 3);
    const ThreadCounts before = countsNow();
    {
        WorkerThreads call;
        for (const CallRun& step : callRuns()) {
            SCOPED_TRACE(step.what);
            auto filter = std::make_unique<FilterState>();
            if (step.source)
                compileInto(*filter, step.source);
            else
                loadFaultingCode(*filter);
            testContext().reset();
            setRunThreads(kThreads);
            HostSetup setup = step.setup;
            setup.workers = &call;
            HostRun all = runFilterOn(*filter, image, setup);
            EXPECT_EQ(all.result, step.result);
            if (step.result != userCanceledErr) {  // one thread gives what every core must
                testContext().reset();
                setRunThreads(1);
                HostRun one = runFilterOn(*filter, image, step.setup);
                EXPECT_EQ(all.errors, one.errors);
                if (step.result == 0) {
                    EXPECT_EQ(all.output.pixels, one.output.pixels);
                }
            }
            const ThreadCounts now = countsNow();
            EXPECT_EQ(now.started - before.started, kThreads) << "the call's threads, started once";
            EXPECT_EQ(now.alive - before.alive, kThreads) << "kept between the call's runs";
            if (now.system >= 0) {
                EXPECT_EQ(now.system - before.system, kThreads);
            }
        }
    }
    const ThreadCounts after = countsNow();
    EXPECT_EQ(after.alive, before.alive) << "joined when the call ends";
    EXPECT_EQ(after.system, before.system);
}

// Without a pool of the call's, each run's own threads end with it.
TEST(CallWorkers, ARunWithoutTheCallsThreadsLeavesNoneBehind) {
    ThreadSetting restore;
    const ThreadCounts before = countsNow();
    auto filter = std::make_unique<FilterState>();
    compileInto(*filter, "R = 255 - r; G = x * 9; B = y * 7;");
    setRunThreads(kThreads);
    for (int run = 0; run < 2; ++run) {
        testContext().reset();
        EXPECT_EQ(runFilterOn(*filter, gradientImage(24, 40, 3)).result, 0);
        const ThreadCounts now = countsNow();
        EXPECT_EQ(now.started - before.started, kThreads * (run + 1)) << "threads of each run's own";
        EXPECT_EQ(now.alive, before.alive);
        EXPECT_EQ(now.system, before.system);
    }
}

}  // namespace
}  // namespace tessel::test
