/*
 * Turns the driver's command line into a DriverOptions and holds the usage text. One pass handles
 * the options as they come and sets bare words aside; these become plug-in, input and output only
 * afterwards, when their number is known. The list of runs grows during the pass, so --script and
 * --expect-result depend on where they stand relative to --then. Parsing stops at the first bad
 * argument with a message, and the options may then be partly filled.
 */
#include "hosts/realhost/driver_options.h"

#include <cstdlib>
#include <cstring>

#include "hosts/testhost/option_values.h"

namespace tessel::realhost {

using testhost::parseList;
using testhost::parseNumber;

const char* const kDriverUsage =
    "usage: pspidriver PLUGIN.8bf IN.png [OUT.png] [options]\n"
    "       pspidriver --enumerate FOLDER [--pspi DLL]\n"
    "Runs filter plug-ins through pspiHost, a third-party host, over IN (RGB) and\n"
    "writes the picture they leave to OUT. --enumerate lists where the host puts\n"
    "each plug-in of FOLDER in its menu (\"menu: CATEGORY > NAME\").\n"
    "  --pspi DLL           pspiHost.dll of the driver's bitness (default: beside the driver)\n"
    "  --script FILE        a user story played against the run's dialogs\n"
    "  --expect-result N    what the run's pspiPlugInExecute returns, default 0\n"
    "  --then PLUGIN.8bf    one more run in the same process, on the picture the\n"
    "                       runs before it left; --script and --expect-result after\n"
    "                       it belong to it\n"
    "  --set NAME=VALUE     a value for ${NAME} in the scripts\n"
    "  --rect T,L,B,R       the selection (pspiSetRoi); default the whole picture\n"
    "  --mask FILE.png      a grey mask of the picture's size (pspiSetMask); the host\n"
    "                       blends the plug-in's output with the original through it\n"
    "  --parent window|none the parent window pspiHost hands over, default window\n"
    "  --colour R,G,B       what the host's colour picker answers (default: cancelled)\n"
    "  --failure-shot FILE  screenshot of the story's window when the script fails\n"
    "  --finish-timeout MS  how long a plug-in may run on after its story ended\n"
    "Exit status: 0 success, 1 a failed story or an unexpected result, 2 bad usage or input.\n";

bool parseDriverOptions(int argc, char** argv, DriverOptions& options, bool& help, std::string& error) {
    help = false;
    std::vector<std::string> positional;
    auto fail = [&](const std::string& message) {
        error = message;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Checked before the test for a value, so --help may stand last; whatever follows it is
        // not looked at.
        if (arg == "--help") {
            help = true;
            return true;
        }
        // rfind from position 0 tests the prefix only. A word with a single dash counts as
        // positional.
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        // Each option from here on takes exactly one value, and the next argument is taken as it
        // is, even when it begins with two dashes.
        if (i + 1 >= argc) return fail(arg + " wants a value");
        const char* v = argv[++i];
        long n = 0;
        bool beforeFirstRun = options.runs.empty();
        if (arg == "--pspi") {
            options.pspiHost = v;
        } else if (arg == "--enumerate") {
            options.enumerate = v;
        } else if (arg == "--then") {
            // With "A.8bf in.png --then B.8bf" the list becomes a run without a plug-in, then
            // B.8bf; A.8bf is filled into the first one after the pass.
            if (beforeFirstRun) options.runs.push_back(PluginRun{});  // the positional plug-in's run
            options.runs.push_back(PluginRun{v, {}, 0});
        } else if (arg == "--script" || arg == "--expect-result") {
            if (beforeFirstRun) options.runs.push_back(PluginRun{});
            // The latest run is the one meant: "--script a --then B.8bf --script b" gives a to the
            // first run and b to B.8bf.
            PluginRun& run = options.runs.back();
            if (arg == "--script") {
                run.script = v;
            } else if (!parseNumber(v, n)) {
                return fail("--expect-result wants a number");
            } else {
                run.expectResult = static_cast<int32_t>(n);
            }
        } else if (arg == "--set") {
            const char* eq = std::strchr(v, '=');
            // An empty name is refused, an empty value is not. Only the first equals sign splits,
            // so A=b=c sets A to "b=c"; a repeated name keeps its last value.
            if (!eq || eq == v) return fail("--set wants NAME=VALUE");
            options.values[std::string(v, eq)] = eq + 1;
        } else if (arg == "--rect") {
            long r[4];
            // The order is top, left, bottom, right: 10,20,110,220 is 100 high and 200 wide. Empty
            // and reversed rectangles are refused.
            if (!parseList(v, r, 4, 0, 32767) || r[2] <= r[0] || r[3] <= r[1])
                return fail("--rect wants TOP,LEFT,BOTTOM,RIGHT with bottom > top and right > left");
            for (int k = 0; k < 4; ++k) options.rect[k] = static_cast<int32_t>(r[k]);
            options.hasRect = true;
        } else if (arg == "--mask") {
            options.mask = v;
        } else if (arg == "--parent") {
            // Both words are checked first, so in the assignment below anything but "window" can
            // only be "none".
            if (std::strcmp(v, "window") != 0 && std::strcmp(v, "none") != 0) return fail("--parent is window or none");
            options.parentWindow = std::strcmp(v, "window") == 0;
        } else if (arg == "--colour") {
            long c[3];
            if (!parseList(v, c, 3, 0, 255)) return fail("--colour wants R,G,B from 0 to 255");
            for (int k = 0; k < 3; ++k) options.colour[k] = static_cast<uint8_t>(c[k]);
            options.hasColour = true;
        } else if (arg == "--failure-shot") {
            options.failureShot = v;
        } else if (arg == "--finish-timeout") {
            // A negative number must be refused before the cast, which would turn -1 into
            // 4294967295 milliseconds.
            if (!parseNumber(v, n) || n < 0) return fail("--finish-timeout wants milliseconds");
            options.finishTimeoutMs = static_cast<uint32_t>(n);
        } else {
            return fail("unknown option " + arg);
        }
    }
    // Testing the runs as well catches --then, --script and --expect-result, each of which creates
    // one.
    if (!options.enumerate.empty()) {
        if (positional.empty() && options.runs.empty()) return true;
        return fail("--enumerate lists a folder: no PLUGIN, IN or runs");
    }
    if (positional.size() < 2 || positional.size() > 3) return fail("PLUGIN and IN are needed (OUT is optional)");
    // Without any run option the list is still empty here; this keeps front() valid and gives the
    // driver its single run.
    if (options.runs.empty()) options.runs.push_back(PluginRun{});
    options.runs.front().plugin = positional[0];
    options.input = positional[1];
    if (positional.size() == 3) options.output = positional[2];
    return true;
}

}  // namespace tessel::realhost
