// The test host's options as a table: for each, its name, how many words
// follow it, the handler that takes them and its lines of the usage text.
#include "hosts/testhost/host_options.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "hosts/testhost/host_profiles.h"
#include "hosts/testhost/option_values.h"

namespace tessel::testhost {
namespace {

// What a handler is given: the option as written, the word after it (null
// for an option that takes none), and where a refusal's reason goes. Every
// refusal names the option first.
struct OptionWord {
    // These are references into parseHostOptions' own variables, so an OptionWord is good only for
    // the handler call it is built for and must not be stored.
    const std::string& option;
    const char* value;
    std::string& error;

    // Returning false lets a handler set the error and fail in one return statement, which is how
    // parseHostOptions learns to stop.
    bool refuse(const char* complaint) const {
        error = option + " " + complaint;
        return false;
    }
    // Needs a value, so a handler that calls this must have 1 in the table's values column; the
    // same holds for number and colour.
    bool text(std::string& field) const {
        field = value;
        return true;
    }
    // A whole number within lo..hi.
    template <typename T>
    bool number(T& field, long lo, long hi, const char* complaint) const {
        // The number is read as a long and held against lo..hi before the cast, so a value too big
        // for a narrow field is refused rather than wrapped. For --sampling, 256 is refused, where
        // a cast to uint8_t would have made it 0.
        long n = 0;
        if (!parseNumber(value, n) || n < lo || n > hi) return refuse(complaint);
        field = static_cast<T>(n);
        return true;
    }
    // R,G,B, each from 0 to 255.
    bool colour(uint8_t (&rgb)[3]) const {
        // The three parts go into a local array first, so a refused word leaves the colour in the
        // options as it was.
        long c[3];
        if (!parseList(value, c, 3, 0, 255)) return refuse("wants R,G,B from 0 to 255");
        for (int k = 0; k < 3; ++k) rgb[k] = static_cast<uint8_t>(c[k]);
        return true;
    }
};

using OptionHandler = bool (*)(HostOptions& o, const OptionWord& w);

struct HostOption {
    const char* name;
    // parseHostOptions goes by this number to decide whether to consume the next word. With 0 the
    // handler gets a null value and must not read it.
    int values;  // words after the option: 0 or 1
    OptionHandler handler;
    const char* usage;  // its lines of the usage text, as printed; empty where another's line covers it
};

// The handlers, in the order of the table.
bool script(HostOptions& o, const OptionWord& w) { return w.text(o.script); }

bool scriptValue(HostOptions& o, const OptionWord& w) {
    // The first equals sign splits the word: A=b=c sets A to "b=c", A= sets A to an empty text,
    // and =b is refused for want of a name. A name set twice keeps its last value.
    const char* eq = std::strchr(w.value, '=');
    if (!eq || eq == w.value) return w.refuse("wants NAME=VALUE");
    o.values[std::string(w.value, eq)] = eq + 1;
    return true;
}

bool selectors(HostOptions& o, const OptionWord& w) {
    // The list replaces the default 1,2,3,4,5 instead of adding to it. An empty word passes and
    // leaves no selectors at all.
    o.selectors.clear();
    for (const char* p = w.value; *p;) {
        char* end = nullptr;
        // For a number too large for a long, strtol returns LONG_MAX or LONG_MIN. Both lie outside
        // the int16_t range tested next, so overflow is refused without a look at errno.
        long s = std::strtol(p, &end, 10);
        if (end == p || s < -32768 || s > 32767 || (*end && *end != ','))
            return w.refuse("wants numbers separated by commas");
        o.selectors.push_back(static_cast<int16_t>(s));
        // Steps over one comma or stops at the terminator. With "1,-2" the first pass stores 1 and
        // moves to "-2", the second stores -2 and ends. A comma at the end is accepted, while ",1"
        // and "1,,2" are refused because strtol finds no digits there.
        p = *end == ',' ? end + 1 : end;
    }
    return true;
}

// Assigns the whole list, as --selectors does, so whichever of the two comes later on the command
// line wins.
bool repeat(HostOptions& o, const OptionWord&) {
    o.selectors = {2, 3, 4, 5};
    return true;
}

// The default 0, which keeps the picture's own planes, cannot be given as a value; leaving the
// option out is the way to ask for it.
bool planes(HostOptions& o, const OptionWord& w) { return w.number(o.planes, 3, 4, "is 3 or 4"); }

bool rect(HostOptions& o, const OptionWord& w) {
    long r[4];
    // An empty rectangle is refused because the all-zero default already stands for the whole
    // picture. The upper limit of 32767 lets the four casts below keep their values. Whether the
    // rectangle fits the picture is checked in main.cpp, once the picture is loaded.
    if (!parseList(w.value, r, 4, 0, 32767) || r[2] <= r[0] || r[3] <= r[1])
        return w.refuse("wants TOP,LEFT,BOTTOM,RIGHT with bottom > top and right > left");
    o.selection = Rect{static_cast<int16_t>(r[0]), static_cast<int16_t>(r[1]), static_cast<int16_t>(r[2]),
                       static_cast<int16_t>(r[3])};
    return true;
}

bool mask(HostOptions& o, const OptionWord& w) { return w.text(o.mask); }

bool maxSpace(HostOptions& o, const OptionWord& w) {
    return w.number(o.maxSpace, 1, LONG_MAX, "wants a positive number");
}

// The field has 64 bits, but the value is read as a long, which has 32 on Windows, so the largest
// limit that can be given there is 2147483647.
bool maxPixels(HostOptions& o, const OptionWord& w) {
    return w.number(o.maxPixels, 1, LONG_MAX, "wants a positive number");
}

bool sampling(HostOptions& o, const OptionWord& w) { return w.number(o.samplingSupport, 0, 2, "is 0, 1 or 2"); }

bool foreground(HostOptions& o, const OptionWord& w) { return w.colour(o.foreground); }

bool background(HostOptions& o, const OptionWord& w) { return w.colour(o.background); }

// The flag is set only after the colour has parsed. It tells a chosen 0,0,0 from no answer given,
// since the colour field holds black by default and without the flag the picker is cancelled.
bool pickerColour(HostOptions& o, const OptionWord& w) {
    if (!w.colour(o.colour)) return false;
    o.hasColour = true;
    return true;
}

// 0 cancels from the first abortProc call on. The default of -1, which means no cancelling, is
// below the range and so cannot be typed.
bool cancelAfter(HostOptions& o, const OptionWord& w) { return w.number(o.cancelAfter, 0, LONG_MAX, "wants a count"); }

bool expectResult(HostOptions& o, const OptionWord& w) {
    return w.number(o.expectResult, LONG_MIN, LONG_MAX, "wants a number");
}

bool failureShot(HostOptions& o, const OptionWord& w) { return w.text(o.failureShot); }

bool noThreadsLeft(HostOptions& o, const OptionWord&) {
    o.noThreadsLeft = true;
    return true;
}

// The range ends at LONG_MAX, on Windows 2147483647, so the value cannot turn into INFINITE
// (0xFFFFFFFF) when it is passed to a wait.
bool finishTimeout(HostOptions& o, const OptionWord& w) {
    return w.number(o.finishTimeoutMs, 0, LONG_MAX, "wants milliseconds");
}

bool program(HostOptions& o, const OptionWord& w) { return w.text(o.program); }

// Negative values are needed because the exit status is compared as a signed 32-bit number: a
// program that ends with 0xC0000005 is matched by --expect-exit -1073741819.
bool expectExit(HostOptions& o, const OptionWord& w) {
    return w.number(o.expectExit, LONG_MIN, LONG_MAX, "wants a number");
}

// The name is looked up here so that prepareRecord can dereference the result of findHostProfile
// without a test. The default name needs no check, being in the table.
bool profile(HostOptions& o, const OptionWord& w) {
    if (!findHostProfile(w.value)) {
        w.error = std::string("unknown profile ") + w.value + "\n" + hostProfileHelp();
        return false;
    }
    return w.text(o.profile);
}

// The options in the order of the usage text.
constexpr HostOption kOptions[] = {
    {"--script", 1, &script, "  --script FILE        play a user story against the plug-in's dialogs\n"},
    {"--set", 1, &scriptValue, "  --set NAME=VALUE     a value for ${NAME} in the script\n"},
    {"--selectors", 1, &selectors, "  --selectors LIST     the selector calls, default 1,2,3,4,5\n"},
    {"--repeat", 0, &repeat, "  --repeat             no selector 1 (the host's repeat-last-filter command)\n"},
    {"--planes", 1, &planes, "  --planes 3|4         drop or add the alpha plane\n"},
    {"--rect", 1, &rect, "  --rect T,L,B,R       the selection (filterRect); default the whole picture\n"},
    {"--mask", 1, &mask, "  --mask FILE.png      selection mask, grey, the selection's size\n"},
    {"--max-space", 1, &maxSpace, "  --max-space BYTES    maxSpace, default 67108864\n"},
    {"--max-pixels", 1, &maxPixels,
     "  --max-pixels N       refuse a picture or mask of more than N pixels (default 67108864)\n"},
    {"--sampling", 1, &sampling, "  --sampling 0|1|2     samplingSupport, default 2 (fractional rates)\n"},
    {"--fg", 1, &foreground, "  --fg R,G,B --bg R,G,B  the host's foreground and background colours\n"},
    {"--bg", 1, &background, ""},
    {"--colour", 1, &pickerColour,
     "  --colour R,G,B       what the colour picker answers (default: it is cancelled)\n"},
    {"--cancel-after", 1, &cancelAfter, "  --cancel-after N     abortProc asks to cancel from its (N+1)th call on\n"},
    {"--expect-result", 1, &expectResult, "  --expect-result N    the start selector's expected result, default 0\n"},
    {"--failure-shot", 1, &failureShot,
     "  --failure-shot FILE  screenshot of the story's window when the script fails\n"},
    {"--finish-timeout", 1, &finishTimeout,
     "  --finish-timeout MS  how long the plug-in may run on after the script ended\n"},
    {"--no-threads-left", 0, &noThreadsLeft,
     "  --no-threads-left    fail when a selector call returns with a thread of the plug-in's still running\n"},
    {"--program", 1, &program,
     "  --program EXE        start a program of its own (an installer) and play the\n"
     "                       story against its windows; ARGUMENTS after -- go to it\n"},
    {"--expect-exit", 1, &expectExit, "  --expect-exit N      the program's expected exit status, default 0\n"},
    {"--profile", 1, &profile,
     "  --profile NAME       play the host of that profile (listed below; default: default)\n"},
};

// Matches whole names only, so an abbreviation such as --sel is unknown. The pointer leads into
// the constant table and stays valid.
const HostOption* findOption(const std::string& name) {
    for (const HostOption& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// PLUGIN IN [OUT], or nothing with --program.
bool placePositional(const std::vector<std::string>& positional, HostOptions& options, std::string& error) {
    // Decided after all words are read, so a PLUGIN written before --program is refused as well.
    // Words after -- never reach this list, because they go to programArguments.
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

}  // namespace

const std::string& hostUsage() {
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run.
    static const std::string usage = [] {
        std::string text =
            "usage: testhost PLUGIN.8bf IN.png [OUT.png] [options]\n"
            "       testhost --program PROGRAM.exe [--script FILE] [--expect-exit N] [--failure-shot FILE]\n"
            "Loads a filter plug-in and runs it over IN as a paint program would; writes\n"
            "the result to OUT when the start selector returns 0.\n";
        for (const HostOption& option : kOptions) text += option.usage;
        return text + "Exit status: 0 success, 1 a failed story or an unexpected result, 2 bad usage or input.\n";
    }();
    return usage;
}

// Options are applied as they are met, so after a false return the struct may be partly filled and
// should not be used. An option given twice is handled twice; for single-value fields the later
// one stands.
bool parseHostOptions(int argc, char** argv, HostOptions& options, bool& help, std::string& error) {
    help = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Returns at once: the words after --help go unchecked and missing positionals do not
        // matter, but a bad option before it still fails. Where an option expects a value, --help
        // is taken as that value.
        if (arg == "--help") {
            help = true;
            return true;
        }
        // Counts as the separator only once --program has been read. Before that it falls through
        // to the option lookup and is refused.
        if (arg == "--" && !options.program.empty()) {  // the rest is the program's
            options.programArguments.assign(argv + i + 1, argv + argc);
            break;
        }
        // Tests for a leading "--" only, so a word with a single dash, such as -x, is positional.
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        const HostOption* option = findOption(arg);
        int values = option ? option->values : 1;  // an unknown option is taken to have a value
        // With argc 3 and --script at index 2, 2 + 1 reaches argc and the value is missing. An
        // option without a value cannot fail here. An unknown option in last place gets this
        // message rather than the one below.
        if (i + values >= argc) {
            error = arg + " wants a value";
            return false;
        }
        if (!option) {
            error = "unknown option " + arg;
            return false;
        }
        // Moving i past the value keeps the loop from reading it as an option, so a value may
        // itself begin with "--".
        const char* value = values ? argv[++i] : nullptr;
        if (!option->handler(options, OptionWord{arg, value, error})) return false;
    }
    return placePositional(positional, options, error);
}

}  // namespace tessel::testhost
