// tessel run FILTER IN... -o DIR | --suffix SUFFIX: one compiled filter over
// many pictures, in order. Pictures run side by side (each in a process of
// its own, Linux only) when the filter runs on one thread, else one after
// the other with every core inside each. A picture that fails is reported
// and skipped; Ctrl-C stops as batch_interrupt.h says.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessel {

struct BatchPicture {
    std::string in;
    std::string out;
};

// Where each input's result goes: DIR/NAME.EXT with -o, else NAME<SUFFIX>.EXT
// beside the input; EXT is format when given, else the input's own. False
// (error says why) for names that cannot work: "-", two inputs with one
// output, an output that is an input.
bool planBatch(const std::vector<const char*>& inputs, const char* outDir, const char* suffix, const char* format,
               std::vector<BatchPicture>& pictures, std::string& error);

// Whether format names an extension that the picture writer knows.
bool isOutputFormat(const char* format);

struct BatchSettings {
    bool sideBySide = false;  // pictures in parallel processes
    bool quiet = false;       // no progress lines
};

// Runs runOne (which returns an exit status: 0 written) over every picture.
// 0 every picture written, 1 one or more failed (the others are written),
// 130 stopped by Ctrl-C.
int runBatch(const std::vector<BatchPicture>& pictures, const BatchSettings& settings,
             const std::function<int(const BatchPicture&)>& runOne);

}  // namespace tessel
