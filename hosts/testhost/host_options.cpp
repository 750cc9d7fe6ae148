#include "hosts/testhost/host_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/testhost/host_profiles.h"
#include "hosts/testhost/option_values.h"

namespace tessel::testhost {

const char* const kHostUsage =
    "usage: testhost PLUGIN.8bf IN.png [OUT.png] [options]\n"
    "       testhost --program PROGRAM.exe [--script FILE] [--expect-exit N] [--failure-shot FILE]\n"
    "Loads a filter plug-in and runs it over IN as a paint program would; writes\n"
    "the result to OUT when the start selector returns 0.\n"
    "  --script FILE        play a user story against the plug-in's dialogs\n"
    "  --set NAME=VALUE     a value for ${NAME} in the script\n"
    "  --selectors LIST     the selector calls, default 1,2,3,4,5\n"
    "  --repeat             no selector 1 (the host's repeat-last-filter command)\n"
    "  --planes 3|4         drop or add the alpha plane\n"
    "  --rect T,L,B,R       the selection (filterRect); default the whole picture\n"
    "  --mask FILE.png      selection mask, grey, the selection's size\n"
    "  --max-space BYTES    maxSpace, default 67108864\n"
    "  --sampling 0|1|2     samplingSupport, default 2 (fractional rates)\n"
    "  --fg R,G,B --bg R,G,B  the host's foreground and background colours\n"
    "  --colour R,G,B       what the colour picker answers (default: it is cancelled)\n"
    "  --cancel-after N     abortProc asks to cancel from its (N+1)th call on\n"
    "  --expect-result N    the start selector's expected result, default 0\n"
    "  --failure-shot FILE  screenshot of the story's window when the script fails\n"
    "  --finish-timeout MS  how long the plug-in may run on after the script ended\n"
    "  --program EXE        start a program of its own (an installer) and play the\n"
    "                       story against its windows; ARGUMENTS after -- go to it\n"
    "  --expect-exit N      the program's expected exit status, default 0\n"
    "  --profile NAME       play the host of that profile (listed below; default: default)\n"
    "Exit status: 0 success, 1 a failed story or an unexpected result, 2 bad usage or input.\n";

namespace {

bool parseColour(const char* text, uint8_t (&rgb)[3]) {
    long v[3];
    if (!parseList(text, v, 3, 0, 255)) return false;
    for (int k = 0; k < 3; ++k) rgb[k] = static_cast<uint8_t>(v[k]);
    return true;
}

}  // namespace

bool parseHostOptions(int argc, char** argv, HostOptions& options, bool& help, std::string& error) {
    help = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = arg + " wants a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long n = 0;
        if (arg == "--help") {
            help = true;
            return true;
        } else if (arg == "--repeat") {
            options.selectors = {2, 3, 4, 5};
        } else if (arg == "--" && !options.program.empty()) {
            options.programArguments.assign(argv + i + 1, argv + argc);
            break;
        } else if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
        } else if (!value(v)) {
            return false;
        } else if (arg == "--program") {
            options.program = v;
        } else if (arg == "--expect-exit") {
            if (!parseNumber(v, n)) {
                error = "--expect-exit wants a number";
                return false;
            }
            options.expectExit = static_cast<int32_t>(n);
        } else if (arg == "--profile") {
            if (!findHostProfile(v)) {
                error = std::string("unknown profile ") + v + "\n" + hostProfileHelp();
                return false;
            }
            options.profile = v;
        } else if (arg == "--script") {
            options.script = v;
        } else if (arg == "--failure-shot") {
            options.failureShot = v;
        } else if (arg == "--mask") {
            options.mask = v;
        } else if (arg == "--set") {
            const char* eq = std::strchr(v, '=');
            if (!eq || eq == v) {
                error = "--set wants NAME=VALUE";
                return false;
            }
            options.values[std::string(v, eq)] = eq + 1;
        } else if (arg == "--selectors") {
            options.selectors.clear();
            for (const char* p = v; *p;) {
                char* end = nullptr;
                long s = std::strtol(p, &end, 10);
                if (end == p || s < -32768 || s > 32767) {
                    error = "--selectors wants numbers separated by commas";
                    return false;
                }
                options.selectors.push_back(static_cast<int16_t>(s));
                p = *end == ',' ? end + 1 : end;
                if (*end && *end != ',') {
                    error = "--selectors wants numbers separated by commas";
                    return false;
                }
            }
        } else if (arg == "--planes") {
            if (!parseNumber(v, n) || (n != 3 && n != 4)) {
                error = "--planes is 3 or 4";
                return false;
            }
            options.planes = static_cast<int32_t>(n);
        } else if (arg == "--rect") {
            long r[4];
            if (!parseList(v, r, 4, 0, 32767) || r[2] <= r[0] || r[3] <= r[1]) {
                error = "--rect wants TOP,LEFT,BOTTOM,RIGHT with bottom > top and right > left";
                return false;
            }
            options.selection = Rect{static_cast<int16_t>(r[0]), static_cast<int16_t>(r[1]),
                                     static_cast<int16_t>(r[2]), static_cast<int16_t>(r[3])};
        } else if (arg == "--max-space") {
            if (!parseNumber(v, n) || n <= 0) {
                error = "--max-space wants a positive number";
                return false;
            }
            options.maxSpace = static_cast<int32_t>(n);
        } else if (arg == "--sampling") {
            if (!parseNumber(v, n) || n < 0 || n > 2) {
                error = "--sampling is 0, 1 or 2";
                return false;
            }
            options.samplingSupport = static_cast<uint8_t>(n);
        } else if (arg == "--fg" || arg == "--bg" || arg == "--colour") {
            uint8_t(&target)[3] = arg == "--fg" ? options.foreground : arg == "--bg" ? options.background : options.colour;
            if (!parseColour(v, target)) {
                error = arg + " wants R,G,B from 0 to 255";
                return false;
            }
            if (arg == "--colour") options.hasColour = true;
        } else if (arg == "--cancel-after") {
            if (!parseNumber(v, n) || n < 0) {
                error = "--cancel-after wants a count";
                return false;
            }
            options.cancelAfter = static_cast<int32_t>(n);
        } else if (arg == "--expect-result") {
            if (!parseNumber(v, n)) {
                error = "--expect-result wants a number";
                return false;
            }
            options.expectResult = static_cast<int32_t>(n);
        } else if (arg == "--finish-timeout") {
            if (!parseNumber(v, n) || n < 0) {
                error = "--finish-timeout wants milliseconds";
                return false;
            }
            options.finishTimeoutMs = static_cast<uint32_t>(n);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (!options.program.empty()) {
        if (positional.empty()) return true;
        error = "--program runs a program, not a plug-in: no PLUGIN or IN";
        return false;
    }
    if (positional.size() < 2 || positional.size() > 3) {
        error = "PLUGIN and IN are needed (OUT is optional)";
        return false;
    }
    options.plugin = positional[0];
    options.input = positional[1];
    if (positional.size() == 3) options.output = positional[2];
    return true;
}

}  // namespace tessel::testhost
