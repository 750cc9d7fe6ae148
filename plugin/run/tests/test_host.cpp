/*
 * Runs a filter over a small picture held in memory and gathers what happened: pixels, result,
 * messages and callback counts. A FilterState must first be filled, by compileInto from source
 * text or by a raw loader that writes machine code and entry offsets straight into the definition.
 * runFilterOn then builds a MemoryHost, puts counting callbacks into its record and calls
 * applyFilter. The callbacks reach the run through file-level pointers, so only one run can be in
 * progress at a time.
 */
#include "run/tests/test_host.h"

#include <cstring>

#include <gtest/gtest.h>

#include "compiler/compile_driver.h"
#include "hosts/memory/memory_host.h"
#include "run/run_driver.h"

namespace tessel::test {
namespace {

// What the callbacks count; they take no arguments, so the run in progress
// is reached through these.
HostRun* currentRun = nullptr;
const HostSetup* currentSetup = nullptr;
int32_t aborts = 0;

// Set on the thread that runs runFilterOn: the host's thread.
thread_local bool onHostThread = false;

// The flag is thread_local and starts false, so a callback on a worker thread counts, while one on
// the thread that entered runFilterOn does not.
void noteThread() {
    if (!onHostThread) ++currentRun->callbacksOffThread;
}

Boolean abortProc() {
    noteThread();
    // Counted before the comparison: with cancelAfterRows 2 the first two calls answer 0 and the
    // third answers 1; with 0 the first call cancels, and a negative value never does.
    ++aborts;
    return currentSetup->cancelAfterRows >= 0 && aborts > currentSetup->cancelAfterRows ? 1 : 0;
}

void progressProc(int32_t done, int32_t total) {
    noteThread();
    currentRun->lastProgress = done;
    currentRun->progressTotal = total;
}

AdvanceStateProc servingAdvance = nullptr;
int32_t advancesSeen = 0;
FilterRecord* refusingRecord = nullptr;

// The host's advanceState until the setup's count, then a refusal that
// takes the buffers back.
OSErr refusingAdvance() {
    // With refuseAfterAdvances 2, calls 1 and 2 go through to the host and the third is refused.
    if (++advancesSeen <= currentSetup->refuseAfterAdvances) return servingAdvance();
    refusingRecord->inData = nullptr;
    refusingRecord->outData = nullptr;
    return -1;
}

class SilentCompile : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage& message) override {
        if (message.kind == MessageKind::Error) ADD_FAILURE() << message.listLine;
    }
    void showErrorBox(const std::string&, int, int) override {}
};

}  // namespace

TestImage gradientImage(int32_t width, int32_t height, int32_t planes) {
    TestImage image = Image::blank(width, height, planes);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            // The cast wraps from column 26 on: x = 26 gives 260, stored as 4.
            p[0] = static_cast<uint8_t>(x * 10);
            p[1] = static_cast<uint8_t>(y * 10);
            p[2] = static_cast<uint8_t>(x + y);
            if (planes == 4) p[3] = 200;
        }
    return image;
}

void compileInto(FilterState& filter, const char* source) {
    std::memset(filter.definition.sourceText, 0, sizeof filter.definition.sourceText);
    // Copies at most size - 1 bytes, so the cleared last byte stays as the terminator and a longer
    // source is cut.
    std::strncpy(filter.definition.sourceText, source, sizeof filter.definition.sourceText - 1);
    filter.definition.runOptions = kMinStorageSize;
    SilentCompile sink;
    ASSERT_EQ(CompileFilter(filter, sink), 0) << source;
}

void loadRawCode(FilterState& filter, const std::vector<uint8_t>& code, Section section) {
    FilterDefinition& def = filter.definition;
#if defined(TESSEL_RECOMPILED_CODE) && !defined(TESSEL_NATIVE_X64)
    def.x64Code.length = 0;  // raw 32-bit code runs as the stored code
#endif
    RunnableCode runnable = runnableCode(def);
    {
        CodeWriteAccess w(runnable.buffer);
        w[0] = 0xC3;
        std::memcpy(w.data() + 1, code.data(), code.size());
        w[code.size() + 1] = 0xC3;
    }
    int32_t* entries = const_cast<int32_t*>(runnable.entryOffsets);
    // Offset 0 holds a return, so a section left at 0 ends at once. Three bytes of code fill
    // offsets 1 to 3, with the second return at 4.
    for (int k = 0; k < kSectionCount; ++k) entries[k] = 0;
    entries[entryIndex(section)] = 1;
    def.codeLength = static_cast<int32_t>(code.size() + 2);
#ifdef TESSEL_NATIVE_X64
    def.x64Code.length = def.codeLength;
#endif
    std::memset(def.variableUse, 0, sizeof def.variableUse);
    filter.compiledOk = true;
}

#ifdef TESSEL_RECOMPILED_CODE
void loadRawRecompiledCode(FilterState& filter, const std::vector<uint8_t>& code, Section section, bool asRowCode) {
    FilterDefinition& def = filter.definition;
    X64Code& native = def.x64Code;
    {
        CodeWriteAccess w(native.buffer);
        w[0] = 0xC3;
        std::memcpy(w.data() + 1, code.data(), code.size());
        w[code.size() + 1] = 0xC3;
    }
    for (int32_t& entry : native.entryOffsets) entry = 0;
    native.entryOffsets[entryIndex(section)] = 1;
    native.length = static_cast<int32_t>(code.size() + 2);
    native.mainRowEntry = asRowCode ? 1 : -1;
    def.codeLength = native.length;  // stored code of the same length, never run
    std::memset(def.variableUse, 0, sizeof def.variableUse);
    filter.compiledOk = true;
}
#endif

// Created at the first call and kept until the process ends, so a test that depends on the
// variables or the loop counter must set them itself.
RunContext& testContext() {
    static RunContext context;
    return context;
}

HostRun runFilterOn(FilterState& filter, const TestImage& image, const HostSetup& setup) {
    HostRun run;
    run.output = image;
    // Lives outside the block that fills it, because the host is given its address and must not
    // outlast it.
    Image mask;
    MemoryHostSetup hostSetup;
    hostSetup.selection = setup.selection;
    hostSetup.maxSpace = setup.maxSpace;
    hostSetup.imageMode = setup.imageMode;
    hostSetup.copyBands = setup.copyBands;
    hostSetup.colours = HostColours{{1, 2, 3}, {250, 251, 252}};
    if (!setup.mask.empty()) {
        const Rect& s = setup.selection;
        // An empty selection stands for the whole image; left 2, top 1, right 6, bottom 4 instead
        // need a mask 4 wide and 3 high.
        bool whole = s.right <= s.left;
        mask.width = whole ? image.width : s.right - s.left;
        mask.height = whole ? image.height : s.bottom - s.top;
        mask.planes = 1;
        mask.pixels = setup.mask;
        hostSetup.mask = &mask;
    }
    MemoryHost host(image, run.output, hostSetup);
    FilterRecord& rec = host.record();
    rec.abortProc = abortProc;
    rec.progressProc = progressProc;
    if (setup.withoutAdvanceState) rec.advanceState = nullptr;
    if (setup.refuseAfterAdvances >= 0) {
        // The host's own callback must be saved before it is replaced, or refusingAdvance would
        // end up calling itself.
        servingAdvance = rec.advanceState;
        refusingRecord = &rec;
        advancesSeen = 0;
        rec.advanceState = refusingAdvance;
    }
    // Set before applyFilter, since the callbacks use both pointers without a null check.
    currentRun = &run;
    currentSetup = &setup;
    aborts = 0;
    onHostThread = true;

    RunContext& context = testContext();
    beginRunState(context, rec, 1);
    MessageLog log;
    run.result = applyFilter(HostLink{&rec, HostKind::None, setup.workers}, context, filter, log);
    host.finish();
    run.advances = host.advances();
    run.directServes = host.directServes();
    currentRun = nullptr;
    currentSetup = nullptr;
    run.warnings = log.warnings;
    run.errors = log.errors;
    return run;
}

}  // namespace tessel::test
