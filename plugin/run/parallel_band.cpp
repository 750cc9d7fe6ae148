#include "run/parallel_band.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include "run/run_driver.h"
#include "run/worker_threads.h"
#include "runtime/control_routines.h"
#include "runtime/routine_table.h"

namespace tessel {
namespace {

constexpr int kUnset = -1;
std::atomic<int> threadSetting{kUnset};

// How often the host's thread wakes while the workers run: to ask the host
// whether to cancel, report progress and watch the preview's limit.
constexpr int kPollMilliseconds = 5;

// Where a worker's run stood after the last row in which it ran a pixel:
// what the host's thread takes over when that row is the band's last one.
struct LastPixel {
    int32_t row = -1;
    VariableBlock vars;
    uint8_t* inPixel;
    uint8_t* outPixel;
    uint8_t* maskPixel;
    int32_t cx, cy;
};

struct alignas(64) Worker {  // a cache line of its own: each writes its block per pixel
    RunContext context;
    ThreadFaultRecord fault;
    int32_t faultRow = INT_MAX;
    LastPixel last;
};

// One band as all workers share it.
struct BandJob {
    Section kind;
    const uint8_t* entry;
    const uint8_t* mainRow;  // recompiled row code, or null
    bool byRows;
    uint64_t uses;
    SectionCaller caller;
    int32_t top, rows, left, columns, planes;
    RunSession::BandStart start;
    int32_t inRowBytes, outRowBytes, maskRowBytes;
    Worker* workers;
    std::atomic<int32_t> nextRow{0};
    std::atomic<int32_t> rowsDone{0};
    WorkerSignals signals;
    std::atomic<int32_t> faultRow{INT_MAX};
};

void lowerFaultRow(BandJob& job, int32_t row) {
    int32_t seen = job.faultRow.load();
    while (row < seen && !job.faultRow.compare_exchange_weak(seen, row)) {}
}

// Gives the worker's context what the host's holds at the band's start;
// the storage area and the extended array are shared (read only, since the
// permit rules out every routine that writes them).
void prepareContext(RunContext& mine, const RunContext& host, WorkerSignals& signals) {
    mine.vars = host.vars;
    mine.run = host.run;
    mine.filter = host.filter;
    mine.storage = host.storage;
    mine.extended = host.extended;
    mine.math = host.math;
    mine.random = host.random;
    mine.previewScale = host.previewScale;
    mine.inputPending = nullptr;
    mine.hostAbort = nullptr;
    mine.workerSignals = &signals;
    mine.previewLimitMs = host.previewLimitMs;
    mine.standaloneRules = host.standaloneRules;
}

// The shared areas belong to the host's context: never released here.
void releaseShared(RunContext& mine) {
    mine.storage = StorageArea{};
    mine.extended = ExtendedArray{};
}

// Runs row r of the band in the worker: false when its section faulted.
bool runRow(BandJob& job, Worker& worker, int32_t r) {
    RunContext& context = worker.context;
    RunState& run = context.run;
    ThreadFaultRecord& fault = worker.fault;
    const int32_t row = job.top + r;
    uint8_t* in = job.start.in + static_cast<intptr_t>(r) * job.inRowBytes;
    uint8_t* out = job.start.out + static_cast<intptr_t>(r) * job.outRowBytes;
    uint8_t* mask = job.start.mask ? job.start.mask + static_cast<intptr_t>(r) * job.maskRowBytes : nullptr;
    bool ranPixel = false;
    run.kind = job.kind;
    if (job.byRows) {
        run.inPixel = in;
        run.outPixel = out;
        run.maskPixel = nullptr;
        run.cx = job.left - run.originX;
        run.cy = row - run.originY;
        run.rowPixels = job.columns;
        job.caller.call(job.mainRow, &context.vars, job.caller.table, &fault.savedEsp);
        if (fault.fault.happened) return false;
        ranPixel = job.columns > 0;
    } else {
        // The same row loop as on one thread; run.inPixel tells whether any
        // pixel of the row passed the mask.
        run.inPixel = nullptr;
        const RowTarget target{context, job.uses, job.caller, &fault.savedEsp, &fault.fault.happened};
        runRowPixels(target, job.kind, job.entry, in, out, mask, row, job.left, job.left + job.columns);
        if (fault.fault.happened) return false;
        ranPixel = run.inPixel != nullptr;
    }
    if (ranPixel) {
        LastPixel& last = worker.last;
        last.row = r;
        last.vars = context.vars;
        last.inPixel = run.inPixel;
        last.outPixel = run.outPixel;
        last.maskPixel = run.maskPixel;
        last.cx = run.cx;
        last.cy = run.cy;
    }
    return true;
}

void workerMain(void* data, int index) {
    BandJob& job = *static_cast<BandJob*>(data);
    Worker& worker = job.workers[index];
    WorkerFaultScope scope(worker.fault);
    for (;;) {
        if (job.signals.stop.load(std::memory_order_relaxed)) return;
        int32_t r = job.nextRow.fetch_add(1);
        // Rows after a fault would not have run on one thread either.
        if (r >= job.rows || r > job.faultRow.load()) return;
        if (!runRow(job, worker, r)) {
            worker.faultRow = r;
            lowerFaultRow(job, r);
            return;
        }
        job.rowsDone.fetch_add(1, std::memory_order_release);
    }
}

int threadsFromEnvironment() {
    const char* text = std::getenv("TESSEL_THREADS");
    if (!text || !*text) return 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0) return 0;
    return value > WorkerThreads::kMaxThreads ? WorkerThreads::kMaxThreads : static_cast<int>(value);
}

// The preview's own stop, as the loop check would decide it on one thread.
bool previewShouldStop(const RunContext& context) {
    int32_t clock = context.run.clock;
    if (clock == 0 || clock == -1) return false;
    int32_t elapsed = millisecondsSinceMidnight() - clock;
    if (elapsed < 0) elapsed += 86400000;
    return elapsed > context.previewLimitMs || (context.inputPending && context.inputPending());
}

}  // namespace

void setRunThreads(int count) { threadSetting = count < 0 ? 0 : count; }

int runThreadsSetting() {
    int setting = threadSetting.load();
    if (setting == kUnset) {
        setting = threadsFromEnvironment();
        threadSetting = setting;
    }
    return setting;
}

int RunSession::threadsForBand(Section kind, int32_t rows, int32_t columns) const {
    bool allowed = kind == Section::Main ? permit_.main : kind == Section::Pass1 ? permit_.pass1 : false;
    if (!allowed || rows < 2 || !plan_.entries[sectionNumber(kind)]) return 1;
    int setting = runThreadsSetting();
    if (setting == 1) return 1;
    int threads = setting >= 2 ? setting : processorCount();
    if (setting == 0 && static_cast<int64_t>(rows) * columns < kParallelBandPixels) return 1;
    if (threads > rows) threads = rows;
    if (threads > WorkerThreads::kMaxThreads) threads = WorkerThreads::kMaxThreads;
    return threads;
}

int RunSession::runBandOnAllCores(bool withHostCallbacks, Section kind, int threads, BandStart start, bool byRows) {
    const FilterRecord& rec = *host_.record;
    const Rect out = rec.outRect;
    // The call's threads (or the session's), started at the first shared band.
    WorkerThreads& pool = *workers_;
    const int open = pool.open(threads);
    if (open == 0) return kBandNotShared;
    if (open < threads) threads = open;
    std::unique_ptr<Worker[]> workers(new (std::nothrow) Worker[static_cast<size_t>(threads)]);
    auto job = std::unique_ptr<BandJob>(new (std::nothrow) BandJob);
    if (!workers || !job) return kBandNotShared;
    job->kind = kind;
    job->entry = plan_.entries[sectionNumber(kind)];
    job->mainRow = plan_.mainRow;
    job->byRows = byRows;
    job->uses = plan_.uses[sectionNumber(kind)];
    job->caller = caller_;
    job->top = out.top;
    job->rows = out.bottom - out.top;
    job->left = out.left;
    job->columns = out.right - out.left;
    job->planes = run_.planes;
    job->start = start;
    job->inRowBytes = rec.inRowBytes;
    job->outRowBytes = rec.outRowBytes;
    job->maskRowBytes = rec.maskRowBytes;
    job->workers = workers.get();
    for (int k = 0; k < threads; ++k) prepareContext(workers[k].context, context_, job->signals);

    const int32_t countAtStart = run_.pixelCount;
    int result = 0;
    pool.run(threads, workerMain, job.get());
    int32_t reported = -1;
    int32_t probesSeen = 0;
    while (!pool.waitAll(kPollMilliseconds)) {
        if (job->signals.stop.load()) continue;
        int32_t rowsDone = job->rowsDone.load(std::memory_order_acquire);
        run_.pixelCount = countAtStart + rowsDone * job->columns;
        if (withHostCallbacks) {
            if (rec.abortProc && (rec.abortProc() & 0xFF) != 0) {
                job->signals.stop = 1;
                result = userCanceledErr;
            } else if (rec.progressProc && rowsDone != reported) {
                rec.progressProc(run_.pixelCount, run_.pixelTotal);
                reported = rowsDone;
            }
        } else if (int32_t probes = job->signals.probes.load(); probes != probesSeen) {
            // Only where one thread's loop check would have looked.
            probesSeen = probes;
            if (previewShouldStop(context_)) {
                run_.clock = -1;
                job->signals.stop = 1;
            }
        }
    }

    // The host's run state as the band's last pixel left it on one thread.
    const LastPixel* last = nullptr;
    int faulted = -1;
    for (int k = 0; k < threads; ++k) {
        releaseShared(workers[k].context);
        const Worker& w = workers[k];
        if (w.faultRow != INT_MAX && w.faultRow == job->faultRow.load()) faulted = k;
        if (w.last.row >= 0 && (!last || w.last.row > last->row)) last = &w.last;
    }
    if (last) {
        context_.vars = last->vars;
        run_.inPixel = last->inPixel;
        run_.outPixel = last->outPixel;
        run_.maskPixel = last->maskPixel;
        run_.cx = last->cx;
        run_.cy = last->cy;
    }
    run_.kind = kind;
    run_.pixelCount = countAtStart + job->rowsDone.load() * job->columns;
    if (faulted >= 0) {
        sectionFault = workers[faulted].fault.fault;
        reportFault(kind);
        return kRunFaulted;
    }
    if (result != 0 || run_.clock == -1) return result;
    if (withHostCallbacks) {
        if (rec.abortProc && (rec.abortProc() & 0xFF) != 0) return userCanceledErr;
        if (rec.progressProc) rec.progressProc(run_.pixelCount, run_.pixelTotal);
    }
    return 0;
}

}  // namespace tessel
