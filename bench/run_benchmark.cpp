// run_benchmark: runs a fixed set of filters through the run driver on a
// generated 4096 x 4096 image and prints, for each, nanoseconds per pixel on
// one thread and on every core, the ratios to C++ versions of the same
// formula over the same bands (compiled -O2 and -O3 -march=native), memcpy
// of the image as the floor, and the preview's renders of a 1024 x 768 view
// at 1:1 as the dialog makes them.
// Build it without sanitizers and optimised (see CMakeLists.txt).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/reference_filters.h"
#include "compiler/compile_driver.h"
#include "hosts/memory/memory_host.h"
#include "run/parallel_band.h"
#include "run/preview_pass.h"
#include "run/run_driver.h"
#include "run/worker_threads.h"

using namespace tessel;
using namespace tessel::bench;

namespace {

int32_t imageSize = 4096;
int repeats = 3;
bool copyingHost = false;  // --copying-host: the host copies every band in and out

class QuietCompile : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage& message) override {
        if (message.kind == MessageKind::Error) std::fprintf(stderr, "%s\n", message.listLine.c_str());
    }
    void showErrorBox(const std::string&, int, int) override {}
};

class QuietRun : public RunMessageSink {
public:
    void showWarning(const char*, const char*) override {}
    void showError(const char* text) override { std::fprintf(stderr, "%s\n", text); }
};

// A busy RGB picture: ramps, tiles and a wave pattern.
Image generatedImage(int32_t w, int32_t h) {
    Image image = Image::blank(w, h, 3);
    uint8_t* p = image.pixels.data();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            *p++ = static_cast<uint8_t>(x * 255 / (w - 1));
            *p++ = static_cast<uint8_t>(((x / 64 + y / 64) % 2) * 128 + (y & 127));
            *p++ = static_cast<uint8_t>((x * x + y * 3) >> 5);
        }
    return image;
}

// One run over the whole image in a fresh session; returns the seconds it took.
template <typename Run>
double timed(const Image& source, Image& output, FilterState& filter, Run run) {
    MemoryHostSetup setup;
    setup.maxSpace = 64 * 1024 * 1024;
    setup.copyBands = copyingHost;
    MemoryHost host(source, output, setup);
    static RunContext context;
    static WorkerThreads workers;  // the benchmark's runs share threads, as one entry call's runs do
    HostLink link{&host.record(), HostKind::None, &workers};
    beginRunState(context, host.record(), 1);
    QuietRun runSink;
    auto start = std::chrono::steady_clock::now();
    {
        RunSession session(link, context, filter, runSink);
        run(session, link, context);
    }
    auto end = std::chrono::steady_clock::now();
    host.finish();
    return std::chrono::duration<double>(end - start).count();
}

// The preview's render of its 128 x 128 view at 1:4 of a 512 x 512 image:
// the host's sampled pixels, then the preview pass. Milliseconds, best of five.
constexpr int32_t kViewSize = 128;
constexpr int kViewScale = 4;

double previewMilliseconds(const Image& image, FilterState& filter) {
    double best = 1e9;
    for (int k = 0; k < 5; ++k) {
        Image output = image;
        MemoryHostSetup setup;
        setup.copyBands = copyingHost;
        MemoryHost host(image, output, setup);
        FilterRecord& rec = host.record();
        static RunContext context;
        HostLink link{&rec, HostKind::None};
        beginRunState(context, rec, 1);
        context.previewScale = kViewScale;
        QuietRun runSink;
        auto start = std::chrono::steady_clock::now();
        rec.inRect = rec.outRect = Rect{0, 0, kViewSize, kViewSize};
        rec.inHiPlane = rec.outHiPlane = 2;
        advance(link, context);
        {
            RunSession session(link, context, filter, runSink);
            runPreviewPass(session, context, filter, nullptr);
        }
        auto end = std::chrono::steady_clock::now();
        context.run.clock = 0;
        context.previewScale = 1;
        double ms = std::chrono::duration<double, std::milli>(end - start).count();
        if (ms < best) best = ms;
    }
    return best;
}

int previewFigures(FilterState& filter) {
    Image image = generatedImage(kViewSize * kViewScale, kViewSize * kViewScale);
    std::printf("\n%-30s %12s\n", "preview 128 x 128 at 1:4", "ms/render");
    for (const char* name : {"emboss", "posterize", "ripple", "swirl"}) {
        std::ifstream file(std::string(TESSEL_EXAMPLES_DIR) + "/" + name + ".tss");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::memset(filter.definition.sourceText, 0, sizeof filter.definition.sourceText);
        std::strncpy(filter.definition.sourceText, text.c_str(), sizeof filter.definition.sourceText - 1);
        QuietCompile compileSink;
        if (text.empty() || CompileFilter(filter, compileSink) != 0) {
            std::fprintf(stderr, "%s: missing or does not compile\n", name);
            return 1;
        }
        std::printf("%-30s %12.2f\n", name, previewMilliseconds(image, filter));
    }
    return 0;
}

// memcpy of the image's bytes: what any filter must at least spend.
double memcpySeconds(const Image& source) {
    Image copy = source;
    double best = 1e9;
    for (int k = 0; k < repeats; ++k) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.pixels.data(), source.pixels.data(), source.pixels.size());
        auto end = std::chrono::steady_clock::now();
        double t = std::chrono::duration<double>(end - start).count();
        if (t < best) best = t;
    }
    return copy.pixels == source.pixels ? best : 1e9;
}

// The best of the repeats of the compiled filter with the given thread setting.
double bestCompiled(const Image& source, Image& output, FilterState& filter, int threads) {
    setRunThreads(threads);
    double best = 1e9;
    for (int k = 0; k < repeats; ++k) {
        double t =
            timed(source, output, filter, [](RunSession& session, const HostLink&, RunContext&) { session.apply(); });
        if (t < best) best = t;
    }
    setRunThreads(0);
    return best;
}

size_t differingBytes(const Image& a, const Image& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    return differing;
}

// The bytes of the host's output over outRect that differ from picture,
// whose top-left pixel lies at image position (left, top).
size_t differingViewBytes(const FilterRecord& rec, const Image& picture, int32_t left, int32_t top) {
    const Rect& view = rec.outRect;
    const size_t bytes = size_t(view.right - view.left) * size_t(picture.planes);
    size_t differing = 0;
    const uint8_t* row = static_cast<const uint8_t*>(rec.outData);
    for (int32_t y = view.top; y < view.bottom; ++y, row += rec.outRowBytes) {
        const uint8_t* expected = picture.at(view.left - left, y - top);
        for (size_t i = 0; i < bytes; ++i) differing += row[i] != expected[i];
    }
    return differing;
}

// The C++ version over the view with the view as its band, as the preview
// hands it over: edges replicated at the view's edges.
Image referenceOverView(RunContext& context, FilterState& filter, ReferenceFilter reference, const Rect& view) {
    Image expected = Image::blank(view.right - view.left, view.bottom - view.top, 3);
    FilterState* previous = context.filter;
    context.filter = &filter;
    for (int32_t y = view.top; y < view.bottom; ++y)
        for (int32_t x = view.left; x < view.right; ++x)
            reference(context, x, y, expected.at(x - view.left, y - view.top));
    context.filter = previous;
    return expected;
}

// Renders of a view at 1:1 in a row, as the dialog's preview makes each one
// (preview_window.cpp): the host delivers the view, its input is copied to
// its output, a fresh session runs the preview pass over it, and after the
// picture is shown its input is copied back. Every render's pixels are
// compared with the C++ version's over the view and, for a filter that
// reads only its own pixel, with the full run's.
struct PreviewRenders {
    double medianSeconds = 0;
    size_t differing = 0;
    bool failed = false;  // the host refused the view, the code did not run or faulted, or the time limit stopped it
};

PreviewRenders previewRenders(const Image& source, const Image& fullRun, FilterState& filter, int f, const Rect& view,
                              int threads, int renders) {
    setRunThreads(threads);
    PreviewRenders result;
    Image output = source, expected;
    MemoryHostSetup setup;
    setup.maxSpace = 64 * 1024 * 1024;
    setup.copyBands = copyingHost;
    MemoryHost host(source, output, setup);
    FilterRecord& rec = host.record();
    static RunContext context;
    // The renders share one pool of threads, as the dialog's renders do within the host's call.
    WorkerThreads workers;
    HostLink link{&rec, HostKind::None, &workers};
    beginRunState(context, rec, 1);
    context.previewScale = 1;
    QuietRun runSink;
    std::vector<double> seconds;
    for (int k = 0; k < renders && !result.failed; ++k) {
        auto start = std::chrono::steady_clock::now();
        rec.inRect = rec.outRect = view;
        rec.maskRect = Rect{};
        rec.inLoPlane = rec.outLoPlane = 0;
        rec.inHiPlane = rec.outHiPlane = static_cast<int16_t>(rec.planes - 1);
        rec.inputPadding = rec.outputPadding = rec.maskPadding = 255;
        if (advance(link, context) != 0 || bandMissing(rec)) {
            result.failed = true;
            break;
        }
        copyViewInputToOutput(rec);
        {
            RunSession session(link, context, filter, runSink);
            context.run.planes = rec.planes;
            if (!session.ready() || !runPreviewPass(session, context, filter, nullptr)) result.failed = true;
        }
        auto end = std::chrono::steady_clock::now();
        if (context.run.clock == -1) result.failed = true;
        context.run.clock = 0;
        if (k == 0) expected = referenceOverView(context, filter, referencePixels(f, ReferenceBuild::O2), view);
        result.differing += differingViewBytes(rec, expected, view.left, view.top);
        if (kBenchFilters[f].ownPixelOnly) result.differing += differingViewBytes(rec, fullRun, 0, 0);
        copyViewInputToOutput(rec);
        seconds.push_back(std::chrono::duration<double>(end - start).count());
    }
    host.finish();
    setRunThreads(0);
    if (!seconds.empty()) {
        std::sort(seconds.begin(), seconds.end());
        result.medianSeconds = seconds[seconds.size() / 2];
    }
    return result;
}

// "agree", or what went wrong.
std::string verdict(size_t differing, bool failed = false) {
    if (failed) return "render failed";
    return differing ? std::to_string(differing) + " bytes differ" : "agree";
}

}  // namespace

// Arguments: a filter name measures only that filter (and no preview
// figures of the examples), handy under a profiler; --smoke runs every filter
// once on a small image, and two renders of a small view, and only checks
// that all outputs agree (the ctest); --copying-host measures with a host
// that copies every band instead of handing over pointers into its picture.
int main(int argc, char** argv) {
    const char* only = nullptr;
    bool smoke = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--smoke") == 0)
            smoke = true;
        else if (std::strcmp(argv[k], "--copying-host") == 0)
            copyingHost = true;
        else
            only = argv[k];
    }
    if (smoke) {
        imageSize = 96;
        repeats = 1;
    }
    // The dialog's view at 1:1, in the middle of the image; the smoke run's
    // is small and off every band edge, so that its position is checked.
    const int32_t viewWidth = smoke ? 40 : 1024, viewHeight = smoke ? 30 : 768;
    const int previewCount = smoke ? 2 : 7;
    const int16_t viewLeft = static_cast<int16_t>((imageSize - viewWidth) / 2);
    const int16_t viewTop = static_cast<int16_t>((imageSize - viewHeight) / 2);
    const Rect view{viewTop, viewLeft, static_cast<int16_t>(viewTop + viewHeight),
                    static_cast<int16_t>(viewLeft + viewWidth)};
    // The "all" column: every processor, or TESSEL_THREADS when it is set.
    const char* forced = std::getenv("TESSEL_THREADS");
    const int allSetting = smoke ? 4 : forced ? std::atoi(forced) : 0;
    const int cores = allSetting > 0 ? allSetting : processorCount();
    Image source = generatedImage(imageSize, imageSize);
    static FilterState filter;
    setBenchSliders(filter.settings);
    const double pixels = double(imageSize) * imageSize;
    const double viewPixels = double(viewWidth) * viewHeight;
    std::printf("%d x %d, all = %d threads; C++ -O2 and C++ -O3 -march=native\n", imageSize, imageSize, cores);
    // What the in-memory host spends handing over the bands, which no
    // number of threads shortens: subtracted for the speedup of our part.
    double host = 1e9;
    for (int k = 0; k < repeats; ++k) {
        Image output = source;
        double t = timed(source, output, filter, [&](RunSession& session, const HostLink& link, RunContext& c) {
            runReference(session, link, c, nullptr);
        });
        if (t < host) host = t;
    }
    std::printf("%-28s %9s %9s %9s %9s %7s %7s %7s %7s %7s %7s  %s\n", "ns/pixel", "1 thread", "all", "C++ O2",
                "C++ O3n", "1t/O2", "all/O2", "1t/O3n", "all/O3n", "speedup", "-host", "outputs");
    struct PreviewLine {
        const char* name;
        PreviewRenders one, all;
        double fullRunOne;  // the full run's one-thread seconds per pixel
    };
    std::vector<PreviewLine> previews;
    double copyAll = 0;  // the copy filter on every core, against memcpy
    int status = 0;
    for (int f = 0; f < kBenchFilterCount; ++f) {
        const BenchFilter& bench = kBenchFilters[f];
        if (only && std::strcmp(only, bench.name) != 0) continue;
        std::memset(filter.definition.sourceText, 0, sizeof filter.definition.sourceText);
        std::strncpy(filter.definition.sourceText, bench.source, sizeof filter.definition.sourceText - 1);
        QuietCompile compileSink;
        if (CompileFilter(filter, compileSink) != 0) {
            std::fprintf(stderr, "%s: does not compile\n", bench.name);
            return 1;
        }
        Image oneThread = source, allCores = source, reference = source, nativeReference = source;
        // Forced threads on the small image of the smoke run, where the
        // automatic choice would stay on one thread.
        double one = bestCompiled(source, oneThread, filter, 1);
        double all = bestCompiled(source, allCores, filter, allSetting);
        double bestReference[2] = {1e9, 1e9};
        for (int k = 0; k < repeats; ++k)
            for (ReferenceBuild build : {ReferenceBuild::O2, ReferenceBuild::Native}) {
                Image& output = build == ReferenceBuild::O2 ? reference : nativeReference;
                ReferenceFilter pixel = referencePixels(f, build);
                double r = timed(source, output, filter, [&](RunSession& session, const HostLink& link, RunContext& c) {
                    runReference(session, link, c, pixel);
                });
                double& best = bestReference[build == ReferenceBuild::O2 ? 0 : 1];
                if (r < best) best = r;
            }
        size_t differing = differingBytes(oneThread, reference) + differingBytes(allCores, reference) +
                           differingBytes(nativeReference, reference);
        if (differing) status = 1;
        if (f == 0) copyAll = all;
        const double o2 = bestReference[0], native = bestReference[1];
        double ownOne = one - host, ownAll = all - host;
        std::printf("%-28s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f  %s\n", bench.name,
                    one * 1e9 / pixels, all * 1e9 / pixels, o2 * 1e9 / pixels, native * 1e9 / pixels, one / o2,
                    all / o2, one / native, all / native, one / all, ownAll > 0 ? ownOne / ownAll : 0.0,
                    verdict(differing).c_str());
        PreviewLine line{bench.name, previewRenders(source, oneThread, filter, f, view, 1, previewCount),
                         previewRenders(source, oneThread, filter, f, view, allSetting, previewCount), one / pixels};
        if (line.one.failed || line.all.failed || line.one.differing || line.all.differing) status = 1;
        previews.push_back(line);
    }
    double floor = memcpySeconds(source);
    std::printf("%-28s %9.2f", "memcpy of the image (floor)", floor * 1e9 / pixels);
    if (copyAll > 0) std::printf("   copy on every core / memcpy: %.2f", copyAll / floor);
    std::printf("\n%-28s %9.2f\n", "host's band transfer alone", host * 1e9 / pixels);
    std::printf("\npreview %d x %d at 1:1, median of %d renders in a row\n", viewWidth, viewHeight, previewCount);
    std::printf("%-28s %9s %9s %9s %9s %7s %7s  %s\n", "", "ms 1t", "ms all", "ns/px 1t", "ns/px all", "speedup",
                "1t/run", "pixels");
    for (const PreviewLine& line : previews) {
        const double one = line.one.medianSeconds, all = line.all.medianSeconds;
        std::printf("%-28s %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f  %s\n", line.name, one * 1e3, all * 1e3,
                    one * 1e9 / viewPixels, all * 1e9 / viewPixels, all > 0 ? one / all : 0.0,
                    one / viewPixels / line.fullRunOne,
                    verdict(line.one.differing + line.all.differing, line.one.failed || line.all.failed).c_str());
    }
    if (only || smoke) return status;
    return previewFigures(filter) != 0 ? 1 : status;
}
