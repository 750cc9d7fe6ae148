// Built against the run driver alone, with no compiler library: a standalone
// filter carries compiled code and needs nothing more. Running it applies a
// fresh definition (every section empty) to a one-pixel host.
#include <cstdio>

#include "run/run_driver.h"

namespace {

tessel::FilterRecord* served = nullptr;
uint8_t pixel[3] = {1, 2, 3};

tessel::OSErr serve() {
    served->inData = served->outData = pixel;
    served->inRowBytes = served->outRowBytes = 3;
    return 0;
}

class Quiet : public tessel::RunMessageSink {
public:
    void showWarning(const char*, const char*) override {}
    void showError(const char* text) override { std::fprintf(stderr, "%s\n", text); }
};

}  // namespace

int main() {
    using namespace tessel;
    static FilterState filter;
    static RunContext context;
    FilterRecord record{};
    record.imageSize = Point{1, 1};
    record.planes = 3;
    record.filterRect = Rect{0, 0, 1, 1};
    record.maxSpace = 1 << 20;
    record.imageMode = plugInModeRGBColor;
    record.advanceState = serve;
    served = &record;
    beginRunState(context, record, 1);
    Quiet quiet;
    int16_t result = applyFilter(HostLink{&record, HostKind::None}, context, filter, quiet);
    // An empty main section runs nothing: the pixel stays as it was.
    bool ok = result == 0 && pixel[0] == 1 && pixel[1] == 2 && pixel[2] == 3;
    if (!ok) std::fprintf(stderr, "result %d, pixel %d %d %d\n", result, pixel[0], pixel[1], pixel[2]);
    return ok ? 0 : 1;
}
