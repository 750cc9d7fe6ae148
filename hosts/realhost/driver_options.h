// The command line of the driver of the third-party host.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tessel::realhost {

// One run of a plug-in: loaded, executed, its dialog worked by the story.
struct PluginRun {
    std::string plugin;
    std::string script;
    int32_t expectResult = 0;  // what pspiPlugInExecute returns
};

struct DriverOptions {
    std::string pspiHost;   // the DLL; empty: pspiHost.dll beside the driver
    std::string enumerate;  // a folder whose plug-ins are listed instead of run
    std::string input, output, mask, failureShot;
    std::vector<PluginRun> runs;                // in order, on the picture the previous one left
    std::map<std::string, std::string> values;  // --set NAME=VALUE
    bool hasRect = false;
    int32_t rect[4] = {};      // top, left, bottom, right
    bool parentWindow = true;  // false: pspiHost gets a null parent window
    bool hasColour = false;
    uint8_t colour[3] = {};
    uint32_t finishTimeoutMs = 30000;
};

// False with a message for bad usage; help is set for --help.
bool parseDriverOptions(int argc, char** argv, DriverOptions& options, bool& help, std::string& error);

extern const char* const kDriverUsage;

}  // namespace tessel::realhost
