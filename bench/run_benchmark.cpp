// run_benchmark: runs a fixed set of filters through the run driver on a
// generated 4096 x 4096 image and prints, for each, nanoseconds per pixel
// and the ratio to a C++ version of the same formula over the same bands.
// Build it without sanitizers and optimised (see CMakeLists.txt).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "compile_driver.h"
#include "memory_host.h"
#include "preview_pass.h"
#include "reference_filters.h"
#include "run_driver.h"

using namespace tessel;
using namespace tessel::bench;

namespace {

constexpr int32_t kSize = 4096;
constexpr int kRepeats = 3;

class QuietCompile : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(MessageKind kind, const std::string& line, const std::string&, int) override {
        if (kind == MessageKind::Error) std::fprintf(stderr, "%s\n", line.c_str());
    }
    void showErrorBox(const std::string&, int) override {}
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
    MemoryHost host(source, output, setup);
    static RunContext context;
    HostLink link{&host.record(), kHostNone};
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
        MemoryHost host(image, output, MemoryHostSetup{});
        FilterRecord& rec = host.record();
        static RunContext context;
        HostLink link{&rec, kHostNone};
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

}  // namespace

// With a filter name as the argument, only that filter is measured (and no
// preview figures): handy under a profiler.
int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : nullptr;
    Image source = generatedImage(kSize, kSize);
    static FilterState filter;
    setBenchSliders(filter.settings);
    const double pixels = double(kSize) * kSize;
    std::printf("%-30s %12s %12s %8s  %s\n", "filter", "ns/pixel", "C++ ns/px", "ratio", "outputs");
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
        Image compiled = source, reference = source;
        double best = 1e9, bestReference = 1e9;
        for (int k = 0; k < kRepeats; ++k) {
            double t = timed(source, compiled, filter,
                             [](RunSession& session, const HostLink&, RunContext&) { session.apply(); });
            if (t < best) best = t;
            double r = timed(source, reference, filter, [&](RunSession& session, const HostLink& link, RunContext& c) {
                runReference(session, link, c, bench.reference);
            });
            if (r < bestReference) bestReference = r;
        }
        size_t differing = 0;
        for (size_t i = 0; i < compiled.pixels.size(); ++i) differing += compiled.pixels[i] != reference.pixels[i];
        if (differing) status = 1;
        std::printf("%-30s %12.2f %12.2f %8.2f  %s\n", bench.name, best * 1e9 / pixels, bestReference * 1e9 / pixels,
                    best / bestReference, differing ? (std::to_string(differing) + " bytes differ").c_str() : "agree");
    }
    if (only) return status;
    return previewFigures(filter) != 0 ? 1 : status;
}
