// The run driver's tests on the shared in-memory host: an image of a few
// pixels, served band by band through advanceState as a paint program does,
// with counters for the host's callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/filter_definition.h"
#include "contracts/run_context.h"
#include "hosts/memory/image.h"
#include "run/host_interface.h"
#include "run/run_messages.h"
#include "run/worker_threads.h"

namespace tessel::test {

using TestImage = Image;

// A picture whose pixel (x, y) is (x * 10, y * 10, x + y) and, with four
// planes, alpha 200.
TestImage gradientImage(int32_t width, int32_t height, int32_t planes);

class MessageLog : public RunMessageSink {
public:
    void showWarning(const char* text, const char* title) override {
        warnings.push_back(std::string(title) + "|" + text);
    }
    void showError(const char* text) override { errors.push_back(text); }
    std::vector<std::string> warnings, errors;
};

struct HostRun {
    int16_t result = 0;
    TestImage output;
    int32_t advances = 0;
    int32_t directServes = 0;  // advances served by pointers into the pictures
    int32_t lastProgress = -1, progressTotal = -1;
    int32_t callbacksOffThread = 0;  // host callbacks made from another thread
    std::vector<std::string> warnings, errors;
};

struct HostSetup {
    Rect selection{};           // empty: the whole image
    std::vector<uint8_t> mask;  // selection-sized, empty for none
    int32_t maxSpace = 1 << 26;
    int16_t imageMode = 3;
    int32_t cancelAfterRows = -1;      // abortProc asks to cancel after this many calls
    bool copyBands = false;            // the host copies every band instead of handing over its pictures
    bool withoutAdvanceState = false;  // a record without the callback
    int32_t refuseAfterAdvances = -1;  // advanceState answers -1 with no buffers after this many calls
    WorkerThreads* workers = nullptr;  // the threads of the entry call the run belongs to, or none
};

// Compiles source into filter (failing the test on errors).
void compileInto(FilterState& filter, const char* source);
// Raw machine code as one section of the code this build runs (the others
// empty): near return at 0, the code from offset 1, a near return after it.
// In a 32-bit build the stored code.
void loadRawCode(FilterState& filter, const std::vector<uint8_t>& code, Section section = Section::Main);
#ifdef TESSEL_RECOMPILED_CODE
// The same as the recompiled code (x86-64 or i386), with the row code at
// offset 1 too when asked.
void loadRawRecompiledCode(FilterState& filter, const std::vector<uint8_t>& code, Section section, bool asRowCode);
#endif

// The run context the tests share; like the plug-in's, it keeps what one run
// leaves (storage, extended array, angle base) for the next.
RunContext& testContext();

// Runs applyFilter over image with the setup, as the start selector does.
HostRun runFilterOn(FilterState& filter, const TestImage& image, const HostSetup& setup = {});

}  // namespace tessel::test
