// The test host's command line.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "run/host_interface.h"

namespace tessel::testhost {

struct HostOptions {
    std::string plugin, input, output;
    std::string script, failureShot, mask;
    std::map<std::string, std::string> values;  // --set NAME=VALUE
    std::vector<int16_t> selectors{1, 2, 3, 4, 5};
    int32_t planes = 0;  // 0: as the picture has them
    Rect selection{};
    int32_t maxSpace = 1 << 26;
    int64_t maxPixels = 67108864;  // the command line's default (--max-pixels)
    uint8_t samplingSupport = 2;
    uint8_t foreground[3] = {0, 0, 0};
    uint8_t background[3] = {255, 255, 255};
    bool hasColour = false;
    uint8_t colour[3] = {0, 0, 0};
    int32_t cancelAfter = -1;
    int32_t expectResult = 0;
    uint32_t finishTimeoutMs = 30000;
    bool noThreadsLeft = false;  // --no-threads-left: a thread the plug-in left running fails the run
    std::string program;         // --program: a program's own windows instead of a plug-in's
    std::vector<std::string> programArguments;
    int32_t expectExit = 0;
    std::string profile = "default";  // --profile: which host the record plays (host_profiles.h)
};

// False with a message for bad usage; help is set for --help.
bool parseHostOptions(int argc, char** argv, HostOptions& options, bool& help, std::string& error);

// The usage text: the synopsis, a line for each option, the exit statuses.
const std::string& hostUsage();

}  // namespace tessel::testhost
