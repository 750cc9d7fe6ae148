// The run driver: applies the compiled filter to the host's image band by
// band, running init once, pass1 over every pixel, init1 once and the main
// section over every pixel, and writing each main result as an output pixel.
// The host is reached only through the HostLink and its callbacks.
#pragma once

#include <cstdint>

#include "contracts/code_buffer.h"
#include "contracts/filter_definition.h"
#include "contracts/run_context.h"
#include "run/host_link.h"
#include "run/run_messages.h"
#include "run/section_fault.h"
#include "run/worker_threads.h"
#include "runtime/routine_table.h"

namespace tessel {

// A section faulted: the run stopped and the user was told why.
constexpr int kRunFaulted = 1;

constexpr char kBandWarningText[] = "The picture is too big to be processed in one pass!\n";
constexpr char kBandWarningTitle[] = "The functions src and dr,dg,db could possibly not work as desired!";
constexpr char kStorageFailedText[] = "Cannot initialize put array (internal error)!";
constexpr char kCodeNotRunnableText[] = "Cannot make the filter's code executable (internal error)!";
// A host without advanceState (result -123), one that refused a band, or one
// that answered it without its buffers (result 0).
constexpr char kNoPictureFormat[] = "The host did not hand over the picture (result %d): the filter cannot run.";

// A non-empty output band whose input or output buffer the host left out:
// nothing may run over it, init's reads of the input included.
bool bandMissing(const FilterRecord& rec);

// The per-pixel steps for any RunContext, the host thread's or a worker's:
// the predefined variables a section of kind uses (bit k = slot k) before it
// runs, and the output pixel from R, G, B, A after a main section.
void fillSectionVariables(RunContext& context, uint64_t uses, Section kind);
void writeOutputPixel(RunContext& context);

// Where a row's pixels run: the thread's context, the predefined variables
// the section names, the glue and routine table of the code, and the
// thread's fault record.
struct RowTarget {
    RunContext& context;
    uint64_t uses;
    SectionCaller caller;
    uintptr_t* savedEsp;
    const bool* faulted;
};
// Runs section kind (pass1 or main) over the pixels [left, right) of image
// row `row`, skipping those the mask leaves out: the column where a fault or
// a stopped preview (clock -1) ended the row, or right.
int32_t runRowPixels(const RowTarget& target, Section kind, const uint8_t* entry, uint8_t* in, uint8_t* out,
                     uint8_t* mask, int32_t row, int32_t left, int32_t right);

// Everything one run holds while it lasts: the code made executable, the
// fault handlers, the plan of the filter's sections, and the host, context,
// filter and message sink it works with. The final run and the preview each
// open one; its operations are the steps both are built from.
class RunSession {
public:
    RunSession(const HostLink& host, RunContext& context, FilterState& filter, RunMessageSink& messages);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;
    // False when the system refused to make the code executable: run nothing.
    bool ready() const { return access_.granted() && haveCode_; }

    // The final run over the host's record: 0, userCanceledErr, filterBadMode,
    // or kRunFaulted after a fault in the filter's code.
    int16_t apply();

    // Asks for the band at image position (left, top).
    void setBandRects(int32_t left, int32_t top);
    // Runs section kind (pass1 or main) over outRect: 0, -128 when the user
    // cancelled, kRunFaulted.
    int runBand(bool withHostCallbacks, Section kind);
    // Runs one section once for the current pixel: its result, or 0.
    int32_t runProgram(Section kind);
    void fillVariables(Section kind);
    void writePixel();
    // Picks the coordinate point and runs init.
    void startInit();
    // The error box of a band the host did not deliver, with its result.
    void reportNoPicture(int result);

    // Where a band's rows start in the host's buffers.
    struct BandStart {
        uint8_t* in;
        uint8_t* out;
        uint8_t* mask;  // null without a mask
    };

private:
    // The filter's sections as this run sees them, prepared once so that the
    // per-pixel path only tests bits.
    struct Plan {
        const uint8_t* entries[kSectionCount] = {};  // by sectionNumber; null when the section is empty
        uint64_t uses[kSectionCount] = {};           // by sectionNumber: bit k = variableUse flag of slot k
        const uint8_t* mainRow = nullptr;            // recompiled code running main over a row, or null
    };
    // How many threads run section kind over a band of that size: 1 unless
    // the filter's sections carry nothing from pixel to pixel.
    int threadsForBand(Section kind, int32_t rows, int32_t columns) const;
    // runBand on `threads` worker threads while the host's thread waits
    // and calls the host (parallel_band.cpp).
    int runBandOnAllCores(bool withHostCallbacks, Section kind, int threads, BandStart start, bool byRows);
    // A row of main-section pixels through the row code: 0, or kRunFaulted.
    int runMainRow(uint8_t* in, uint8_t* out, int32_t row, int32_t left, int32_t pixels);

    // A row of pass1 or main pixels through the run driver's own loop: 0, or kRunFaulted.
    int runRow(Section kind, uint8_t* in, uint8_t* out, uint8_t* mask, int32_t row, int32_t left, int32_t right);

    void preparePlan(const uint8_t* code);
    void reportFault(Section kind);
    void setPlanes();
    void clearRects();
    int runBands(Section kind);
    // advance for the band just set: false, after telling the user, when the
    // host refused it or left a buffer of a non-empty band out.
    bool advanceBand();

    HostLink host_;
    RunContext& context_;
    RunState& run_;
    FilterState& filter_;
    RunMessageSink& messages_;
    CodeExecuteAccess access_;
    FaultGuard guard_;
    FilterState* previousFilter_;
    Plan plan_;
    ParallelPermit permit_;  // which sections may run on every core
    bool haveCode_ = true;
    SectionCaller caller_{};  // the glue and the RoutineTable of the code that runs
    // The host link's threads, or else ownWorkers_; every band shared among
    // them has ended before runBand returns.
    WorkerThreads* workers_;
    // Started at the first band shared among threads when the host link
    // brings none; last, so that they are joined before the fault guard goes.
    WorkerThreads ownWorkers_;
};

// One final run in a session of its own.
int16_t applyFilter(const HostLink& host, RunContext& context, FilterState& filter, RunMessageSink& messages);

}  // namespace tessel
