// tessel library list|add|remove|export: the filter library from the command
// line, as the main dialog and the code definition dialog use it.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_line_arguments.h"
#include "cli/commands.h"
#include "cli/console_messages.h"
#include "cli/control_options.h"
#include "cli/library_tool.h"
#include "cli/option_parser.h"
#include "compiler/compile_driver.h"
#include "files/control_declarations.h"
#include "files/interchange_file.h"
#include "files/library.h"
#include "files/source_text_file.h"

namespace tessel {
namespace {

// The option rows are built separately in libraryCommand, so a change to the options there needs a
// matching change in this text.
const char kHelp[] =
    "usage: tessel library list\n"
    "       tessel library add NAME FILE [--raw] [control options]\n"
    "       tessel library remove NAME\n"
    "       tessel library export NAME OUT.tss|OUT.tsi [--overwrite]\n"
    "\n"
    "The library of stored filters, as the plug-in's dialogs keep it.\n"
    "\n"
    "list     the names of the stored filters, one per line (nothing without a library)\n"
    "add      compiles FILE (a source .tss/.c, a Filter Factory .afs or an interchange\n"
    "         .tsi file) and stores it under NAME; an existing NAME keeps its controls\n"
    "         and stored settings and gets the new source; a failed compile stores nothing.\n"
    "         A source that begins with %RGB-1. is read as Filter Factory text unless\n"
    "         --raw is given. A new filter from a source, or any filter from a source\n"
    "         that declares its controls, gets the declared controls and enables\n"
    "         those its code reads; the control options override them:\n"
    "           --slider K=LABEL,LO,HI[,DEFAULT]  slider K (1-8) with that label and range\n"
    "           --slider K=V        slider K's default value, brought into its range\n"
    "           --check K=LABEL     check box K (1-3) with that label\n"
    "           --check K=0|1       check box K's starting state\n"
    "           --colours N         N custom colour buttons (0-6)\n"
    "           --coordinates N     N custom coordinates (0-6)\n"
    "         With a LABEL form given, only the controls named are shown.\n"
    "remove   removes NAME and its module file (its stored settings stay)\n"
    "export   writes NAME as a source file (.tss: the text and one NUL byte, with the\n"
    "         controls declared in it unless the text alone gives them) or an\n"
    "         interchange file (.tsi); an existing OUT is replaced only with --overwrite\n"
    "\n"
    "The settings live in the file named by TESSALINE_SETTINGS, by default\n"
    "$XDG_CONFIG_HOME/tessaline/settings.reg (the registry on Windows); the module\n"
    "files in TSModuls below TESSALINE_HOME, by default $XDG_DATA_HOME/tessaline.\n"
    "add and remove create both when missing. They wait for each other: each holds\n"
    "the lock file settings.reg.lock beside the settings file (TSModuls/library.lock\n"
    "with the registry) while it changes the library, and list, export and run wait\n"
    "only for a change in progress and never write. Every file is replaced only once\n"
    "its new version is complete; what an interrupted command left behind\n"
    "(*.tmpN files) the next add or remove removes. On Windows a NAME with\n"
    "characters outside the system's code page is refused.\n"
    "\n"
    "exit status: 0 done, 1 refused or failed (with a message), 2 bad usage\n";

constexpr char kCommand[] = "tessel library";

// detail is joined on directly, so a message that takes one ends in its own space, as in "unknown
// subcommand ". Returning the result lets callers report and leave in one statement.
int usage(const char* message, const char* detail = "") { return usageError(kCommand, std::string(message) + detail); }

// Two names that the code page turns into one would share one entry.
int refuseInexactName(const char* name) {
    std::fprintf(stderr,
                 "tessel library: NAME '%s' holds characters that this system's code page cannot store; "
                 "nothing was done\n",
                 name);
    return 1;
}

// Compares bytes, so case counts: "a.TSS" does not end with ".tss". The length test comes first
// because for "a" and ".tss" the pointer s + 1 - 4 would lie before the string.
bool endsWith(const char* s, const char* tail) {
    size_t n = std::strlen(s), m = std::strlen(tail);
    return n >= m && std::strcmp(s + n - m, tail) == 0;
}

// Names go to standard output in the order ListFilters gives them. A library that does not exist
// yet is a success with no output, unlike one that cannot be opened.
int listFilters() {
    ToolLibrary tool("library list");
    LibraryOpened opened = openToolLibrary(tool, LibraryAccess::Read);
    if (opened == LibraryOpened::Missing) return 0;  // no library yet: nothing to list
    if (opened != LibraryOpened::Ready) return 1;
    std::vector<std::string> names;
    ListFilters(tool.context, names);
    for (const std::string& name : names) std::printf("%s\n", name.c_str());
    return 0;
}

// As Edit.. and OK in the dialogs: load the entry, import the file, compile,
// apply the defaults and store.
int addFilter(const char* name, const char* path, bool raw, const ControlOptions& controls) {
    // The name, the path and the kind of file are all checked before the library is opened for
    // change, so a refused command neither creates nor alters anything.
    if (isBlank(name)) return usage("NAME must not be blank");
    if (std::strlen(name) > 127) return usage("NAME is longer than 127 characters: ", name);
    std::error_code ec;
    // With the error code a path that cannot be examined gives false and no exception; a directory
    // is refused here too.
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "tessel library add: cannot open '%s'\n", path);
        return 1;
    }
    FilterFileKind kind = filterFileKind(path, raw);
    if (kind == FilterFileKind::Module) {
        std::fprintf(stderr, "tessel library add: '%s' is a module file; export it as .tsi or .tss first\n", path);
        return 1;
    }
    ToolLibrary tool("library add");
    if (openToolLibrary(tool, LibraryAccess::Change) != LibraryOpened::Ready) return 1;
    // Static, so it outlives the call and keeps its contents; a second call in one process would
    // start from what the first left.
    static FilterState state;
    // Any non-zero result counts as new. exportFilter tells 1, no such entry, from other values,
    // an unusable module file; here both lead to a fresh set of controls. The entry is loaded
    // before the import so that the file's source replaces the stored one and not the reverse.
    bool isNew = LoadFilter(tool.context, state, name, true) != 0;
    if (!importFilterFile("library add", path, kind, state)) return 1;
    // Stays as default constructed for a file that is not a source, and is still passed to
    // applyDeclaredValues below.
    ControlDeclarations declared;
    if (kind == FilterFileKind::Source) {
        std::vector<DeclarationProblem> problems;
        declared = readControlDeclarations(state.definition.sourceText, problems);
        warnOfDeclarationProblems(path, problems);
        // An existing entry whose new source declares nothing skips this and keeps its controls. A
        // new entry passes even without declarations, and a source with declarations replaces the
        // controls of an existing one.
        if (isNew || declared.present) setControlsFromSource(state.definition, state.customCoordinates, declared);
    }

    ConsoleMessages messages(path, false);
    // Compiles the state in memory, ahead of StoreFilter, so returning on failure leaves the
    // stored entry as it was. Result 1 means an empty source, other non-zero values a failed
    // compile.
    int compiled = CompileFilter(state, messages);
    if (compiled != 0) {
        std::fprintf(stderr, "tessel library add: %s; nothing was stored\n",
                     compiled == 1 ? "the source is empty" : "the compile failed");
        return 1;
    }
    SharedRandom random;  // a fresh process: the generator's initial state
    // The declared values go in first and the command line second, so that the options win: if the
    // source gives slider 1 the default 50, --slider 1=80 stores 80, provided its range allows
    // that.
    applyDeclaredValues(declared, state, random);
    applyControlOptions(controls, state, "tessel library add");
    state.definitionReady = true;
    if (StoreFilter(tool.context, state, name) != 0) {
        const std::string& why = tool.context.lastError;
        if (!why.empty()) std::fprintf(stderr, "tessel library add: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

// Needs the library opened for change, like addFilter, and treats any result but Ready as a
// failure. DeleteFilter's 1 means the name is unknown; for other failures the reason is taken from
// the context's lastError.
int removeFilter(const char* name) {
    ToolLibrary tool("library remove");
    if (openToolLibrary(tool, LibraryAccess::Change) != LibraryOpened::Ready) return 1;
    switch (DeleteFilter(tool.context, name)) {
    case 0: break;
    case 1: std::fprintf(stderr, "tessel library remove: no filter named '%s'\n", name); return 1;
    default: std::fprintf(stderr, "tessel library remove: %s\n", tool.context.lastError.c_str()); return 1;
    }
    return 0;
}

// The ending of OUT decides the format and is checked before the library is opened, so a wrong one
// is a usage error whether or not NAME exists.
int exportFilter(const char* name, const char* out, bool overwrite) {
    bool interchange = endsWith(out, ".tsi");
    if (!interchange && !endsWith(out, ".tss")) return usage("OUT must end in .tss or .tsi: ", out);
    ToolLibrary tool("library export");
    LibraryOpened opened = openToolLibrary(tool, LibraryAccess::Read);
    // Only Failed stops here. Missing goes on to the switch, where it stands in for LoadFilter's
    // 1, so an absent library and an unknown name give the same message and LoadFilter runs only
    // on an open library.
    if (opened == LibraryOpened::Failed) return 1;
    static FilterState state;
    switch (opened == LibraryOpened::Ready ? LoadFilter(tool.context, state, name, true) : 1) {
    case 0: break;
    case 1: std::fprintf(stderr, "tessel library export: no filter named '%s'\n", name); return 1;
    default: std::fprintf(stderr, "tessel library export: the module file of '%s' cannot be used\n", name); return 1;
    }
    std::error_code ec;
    // Tested after the load, so an unknown NAME is reported even when OUT exists. If the test
    // itself fails, exists gives false and the writer below meets the problem and fills error.
    if (std::filesystem::exists(out, ec) && !overwrite) {
        std::fprintf(stderr, "tessel library export: File exists! Overwrite? No ('%s'; --overwrite replaces it)\n",
                     out);
        return 1;
    }
    std::string error;
    bool written = interchange ? writeInterchangeFile(state.definition, out, error)
                               : writeSourceWithControls(state.definition, out, error);
    if (!written) {
        std::fprintf(stderr, "tessel library export: Cannot export file! (%s)\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Parses first, then runs one subcommand and returns its exit status. The order of the checks
// decides which message a command with several mistakes gets: the name's characters, then
// misplaced control options, then the argument count.
int libraryCommand(int argc, char** argv) {
    bool raw = false, overwrite = false;
    ControlOptions controls;
    CommandSyntax syntax{
        .command = kCommand,
        .help = kHelp,
        .options = {{"--raw", Takes::Nothing, "", setFlag(raw)},
                    {"--overwrite", Takes::Nothing, "", setFlag(overwrite)}},
        .fewestPositional = 1,
        .tooFew = "a subcommand is needed",
    };
    // These rows record into controls, as the two flag rows do into raw and overwrite, so all
    // three locals must outlive parseArguments.
    for (Option& row : controlOptionRows(controls, 3, 6)) syntax.options.push_back(row);
    ParsedArguments parsed = parseArguments(syntax, argc, argv);
    if (parsed.outcome != ParsedArguments::Outcome::Parsed) return endParse(syntax, parsed);
    const std::vector<const char*>& p = parsed.positional;
    // p[0] exists because fewestPositional is 1 and any outcome but Parsed has already returned.
    std::string sub = p[0];
    // n counts the arguments after the subcommand: "add NAME FILE" has three positionals, so
    // want(2) holds.
    auto want = [&](size_t n) { return p.size() == n + 1; };
    // Done once here for add, remove and export, before any of them touches the library. Only NAME
    // is tested, not the file path after it.
    if (p.size() > 1 && sub != "list" && !argumentIsExact(p[1])) return refuseInexactName(p[1]);
    // Colours and coordinates count as given from 0 upwards, because --colours 0 is a real request
    // for no buttons; a negative value means the option was absent.
    bool controlsGiven =
        !controls.sliders.empty() || !controls.checks.empty() || controls.colours >= 0 || controls.coordinates >= 0;
    if (controlsGiven && sub != "add") return usage("the control options belong to add, not to ", p[0]);
    if (sub == "list" && want(0)) return listFilters();
    if (sub == "add" && want(2)) return addFilter(p[1], p[2], raw, controls);
    if (sub == "remove" && want(1)) return removeFilter(p[1]);
    if (sub == "export" && want(2)) return exportFilter(p[1], p[2], overwrite);
    // A known subcommand gets this far only with the wrong count, for instance "list x" or "add
    // NAME" without a file.
    if (sub == "list" || sub == "add" || sub == "remove" || sub == "export")
        return usage("wrong number of arguments for ", p[0]);
    return usage("unknown subcommand ", p[0]);
}

}  // namespace tessel
