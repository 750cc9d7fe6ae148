/*
 * Turns the FILTER argument of a command into a loaded filter state and opens the stored library
 * that such a name may refer to. loadFilterArgument tries a stream first, then loadFilterForRun,
 * and reads a plain source itself when that answers -1. loadFilterForRun sorts existing files by
 * filterFileKind and looks up any other name through openToolLibrary. That function fills the
 * ToolLibrary in a fixed order: store and context first, then lock and start-up, whose order
 * depends on where the settings live. Failures are worded here on stderr, and the integer results
 * double as exit statuses.
 */
#include "cli/library_tool.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cli/command_line_arguments.h"
#include "cli/stream_arguments.h"
#include "files/code_check.h"
#include "files/filter_factory.h"
#include "files/interchange_file.h"
#include "files/library.h"
#include "files/platform/safe_file.h"
#include "files/settings.h"
#include "files/source_text_file.h"
#include "ui/dialog_logic.h"

namespace tessel {

void ConsolePrompts::errorBox(const std::string& text) {
    // The message boxes' line breaks become spaces on the one line of stderr.
    std::string oneLine;
    // A run of line breaks gives one space, and none is added after a space already there:
    // "a\n\nb" becomes "a b".
    for (char c : text) {
        if (c != '\n') {
            oneLine.push_back(c);
        } else if (oneLine.empty() || oneLine.back() != ' ') {
            oneLine.push_back(' ');
        }
    }
    std::fprintf(stderr, "tessel %s: %s\n", command_, oneLine.c_str());
}

// Never waits for input: the answer was fixed beforehand, and is printed behind the question so
// that the output shows what was decided.
bool ConsolePrompts::askYesNo(const std::string& text) {
    std::fprintf(stderr, "tessel %s: %s %s\n", command_, text.c_str(), answer ? "Yes" : "No");
    return answer;
}

namespace {

// The lock's path is derived from the context, so the context's directories must be filled in
// before this is called.
bool lockLibrary(ToolLibrary& tool, LibraryAccess access) {
    std::string error;
    LockKind kind = access == LibraryAccess::Change ? LockKind::Exclusive : LockKind::Shared;
    if (!tool.lock.acquire(libraryLockPath(tool.context), kind, error)) {
        std::fprintf(stderr, "tessel: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Stored slider values outside their sliders' ranges are brought into them,
// as the dialog does when it shows them, and each one is named.
void warnOfClampedSliders(const char* filter, FilterState& state) {
    // Clamping overwrites the settings in place, so this copy is what lets the warning still name
    // the stored value.
    FilterSettings stored = state.settings;
    unsigned changed = clampSliderValues(state.definition, state.settings);
    for (int k = 0; k < kSliderCount; ++k) {
        // Bit k of the mask stands for slider k counted from 0, while the message counts from 1: a
        // mask of 4 (1u << 2) names slider 3.
        if (!(changed & 1u << k)) continue;
        SliderRange range = shownRange(state.definition.controls[k]);
        std::fprintf(stderr,
                     "tessel run: warning: library filter '%s': the stored value %d of slider %d lies outside "
                     "%d..%d; %d is used\n",
                     filter, static_cast<int>(stored.ControlValues[k]), k + 1, static_cast<int>(range.lo),
                     static_cast<int>(range.hi), static_cast<int>(state.settings.ControlValues[k]));
    }
}

}  // namespace

LibraryOpened openToolLibrary(ToolLibrary& tool, LibraryAccess access) {
    bool change = access == LibraryAccess::Change;
    tool.store = openDefaultSettingsStore();
    // The context points into tool itself, at its store and its prompts, so tool must stay where
    // it is for as long as the context is used.
    tool.context.store = tool.store.get();
    tool.context.prompts = &tool.prompts;
    tool.context.pluginDirectory = pluginDirectory();
    tool.context.userDataDirectory = userDataDirectory();
    tool.context.readOnly = !change;
    // A settings file carries the lock beside it, taken before anything is
    // read; the registry's lock lies with the modules, known after start-up.
    std::string settingsFile = tool.store->realFile();
    std::error_code ec;
    if (!settingsFile.empty()) {
        // Reading ends here before the lock is attempted. A change goes on and first makes the
        // directory that the lock and the settings file share.
        if (!change && fileIsMissing(settingsFile)) return LibraryOpened::Missing;
        if (change) std::filesystem::create_directories(std::filesystem::path(settingsFile).parent_path(), ec);
        if (!lockLibrary(tool, access)) return LibraryOpened::Failed;
    }
    int created = 0;
    // Only a change gets to create keys, and only when the filters key does not open. created then
    // stays 0 for an existing library, which also keeps the message about new settings further
    // down from being printed.
    if (change && !tool.store->open(KeyId::Filters)) {
        std::filesystem::create_directories(tool.context.pluginDirectory, ec);
        created = tool.store->createKeys();
        if (created < 0) {
            std::fprintf(stderr, "tessel: cannot create the settings: %s\n", tool.store->lastError().c_str());
            return LibraryOpened::Failed;
        }
    }
    if (!tool.store->open(KeyId::Settings)) {
        // Without a settings file, a settings key that cannot be opened is how a reader learns
        // that there is no library yet. With a file, its absence was already answered above, so a
        // failure here is a real error.
        if (!change && settingsFile.empty()) return LibraryOpened::Missing;
        std::fprintf(stderr, "tessel: %s\n", tool.store->lastError().c_str());
        return LibraryOpened::Failed;
    }
    StartUp(tool.context);
    if (!tool.context.startedUp) return LibraryOpened::Failed;
    // Start-up chose the module folder (beside the plug-in or in the user's data).
    if (created > 0)
        std::fprintf(stderr, "tessel: created the settings in %s, filters go to %s\n", tool.store->location().c_str(),
                     tool.context.moduleDirectory.c_str());
    // The counterpart of the earlier lock: each call locks once, before start-up if there is a
    // settings file, after it otherwise.
    if (settingsFile.empty() && !lockLibrary(tool, access)) return LibraryOpened::Failed;
    // Needs the exclusive lock taken above: under a shared one, other holders could still be using
    // the library.
    if (change) removeLibraryLeftovers(tool.context);
    return LibraryOpened::Ready;
}

// The content is asked before the name, so a file called x.afs that begins with "//TSI" is an
// interchange file. raw switches off only the "%RGB-1." test; the .afs ending still decides for
// Filter Factory. A file too short for a prefix simply does not match it, so an empty one is
// judged by its name.
FilterFileKind filterFileKind(const char* path, bool raw) {
    std::vector<uint8_t> head;
    readFileBytes(path, 12, head);
    std::string start(head.begin(), head.end());
    if (start.compare(0, 5, "//TSI") == 0) return FilterFileKind::Interchange;
    if (start.compare(0, 7, "//Tesln") == 0) return FilterFileKind::Module;
    // The length test keeps path + n - 4 inside the string: for "x.afs" n is 5 and the comparison
    // starts at index 1.
    size_t n = std::strlen(path);
    if (n >= 4 && std::strcmp(path + n - 4, ".afs") == 0) return FilterFileKind::FilterFactory;
    if (!raw && start.compare(0, 7, "%RGB-1.") == 0) return FilterFileKind::FilterFactory;
    return FilterFileKind::Source;
}

bool importFilterFile(const char* command, const char* path, FilterFileKind kind, FilterState& state) {
    switch (kind) {
    case FilterFileKind::Interchange:
        if (ReadInterchange(state, path) != 0) {
            std::fprintf(stderr, "tessel %s: Cannot import Tessel Interchange file! (%s)\n", command, path);
            return false;
        }
        return true;
    case FilterFileKind::FilterFactory:
        if (ImportFilterFactory(state, path) != 0) {
            std::fprintf(stderr, "tessel %s: Cannot import Adobe source! (%s)\n", command, path);
            return false;
        }
        return true;
    // A module is read here as text, like a source, unlike in loadFilterForRun, which loads it
    // with readModuleFile.
    case FilterFileKind::Module:
    case FilterFileKind::Source: break;
    }
    // A source longer than the dialog's import reads is refused, not cut.
    std::string error;
    if (readSourceFile(path, state.definition, kSourceImportLimit, error) != SourceRead::Read) {
        std::fprintf(stderr, "tessel %s: %s\n", command, error.c_str());
        return false;
    }
    return true;
}

int loadFilterForRun(const char* filter, FilterState& state, bool& runnable) {
    runnable = false;
    std::error_code ec;
    // An existing file wins over a library filter of the same name. The error_code form makes a
    // failed lookup count as no file instead of throwing.
    if (std::filesystem::is_regular_file(filter, ec)) {
        FilterFileKind kind = filterFileKind(filter, false);
        if (kind == FilterFileKind::Module || kind == FilterFileKind::Interchange) {
            bool refused = false;
            int result = 0;
            if (kind == FilterFileKind::Module) {
                LoadedCode code = LoadedCode::Stored;
                result = readModuleFile(filter, state, CodeTrust::Outside, code);
                refused = code == LoadedCode::Refused;
            } else if (ReadInterchange(state, filter, &refused) != 0) {
                result = 1;
            }
            // Tested before the general failure, so that code refused for not matching its source
            // gets the message that tells the user what to do.
            if (refused) {
                std::fprintf(stderr, "tessel run: %s: %s\n", filter,
                             "the file's code does not match its source; compile the source first");
                return 1;
            }
            if (result != 0 || !state.definitionReady) {
                std::fprintf(stderr, "tessel run: %s: not a usable %s file\n", filter,
                             kind == FilterFileKind::Module ? "module" : "interchange");
                return 1;
            }
            // Not compiled for this build (a 64-bit build and an "mcx86" block):
            // the compile before the run says why.
            runnable = state.compiledOk;
            return 0;
        }
        // Nothing has been loaded or printed at this point; the caller reads the source with its
        // own limit and messages.
        if (kind == FilterFileKind::Source) return -1;
        // runnable stays false after a Filter Factory import, so its code has to be compiled
        // before it runs.
        return importFilterFile("run", filter, kind, state) ? 0 : 1;
    }
    if (!argumentIsExact(filter)) {
        std::fprintf(stderr, "tessel run: '%s' holds characters that this system's code page cannot store\n", filter);
        return 2;
    }
    // tool lives only until this function returns, and its store goes with it; the loaded filter
    // has to stand in state by then.
    ToolLibrary tool("run");
    switch (openToolLibrary(tool, LibraryAccess::Read)) {
    case LibraryOpened::Ready: break;
    case LibraryOpened::Missing:
        std::fprintf(stderr, "tessel run: no file and no library filter named '%s'\n", filter);
        return 2;
    case LibraryOpened::Failed: return 1;
    }
    switch (LoadFilter(tool.context, state, filter, true)) {
    case 0:
        // This also changes state: the run uses the clamped values, not the stored ones.
        warnOfClampedSliders(filter, state);
        runnable = state.compiledOk;
        return 0;
    case 1: std::fprintf(stderr, "tessel run: no file and no library filter named '%s'\n", filter); return 2;
    default:
        std::fprintf(stderr, "tessel run: the module file of library filter '%s' cannot be used\n", filter);
        return 1;
    }
}

void warnOfDeclarationProblems(const char* path, const std::vector<DeclarationProblem>& problems) {
    for (const DeclarationProblem& problem : problems)
        std::fprintf(stderr, "%s:%d: warning: %s\n", path, problem.line, problem.text.c_str());
}

void takeDeclaredControls(const char* path, FilterState& state) {
    std::vector<DeclarationProblem> problems;
    ControlDeclarations declared = readControlDeclarations(state.definition.sourceText, problems);
    // Comes before the test for declarations, so problems are reported even when the source ends
    // up keeping its default controls.
    warnOfDeclarationProblems(path, problems);
    if (!declared.present) return;  // the controls of a new filter, as before
    setControlsFromSource(state.definition, state.customCoordinates, declared);
    SharedRandom random;  // a fresh process: the generator's initial state
    applyDeclaredValues(declared, state, random);
}

int loadFilterArgument(const char* command, const char* filter, FilterState& state, bool& runnable) {
    std::string error;
    if (isFilterStream(filter)) {
        runnable = false;
        if (readFilterStream(filter, state.definition, error)) {
            takeDeclaredControls(argumentName(filter), state);
            return 0;
        }
        std::fprintf(stderr, "tessel %s: %s\n", command, error.c_str());
        return 2;
    }
    int loaded = loadFilterForRun(filter, state, runnable);
    // 0, 1 and 2 are final, whether loaded or failed with a message already printed. Only -1 goes
    // on to the source reading below.
    if (loaded >= 0) return loaded;
    if (readSourceFile(filter, state.definition, kSourceTextLimit, error) != SourceRead::Read) {
        std::fprintf(stderr, "tessel %s: %s\n", command, error.c_str());
        return 2;
    }
    takeDeclaredControls(filter, state);
    return 0;
}

}  // namespace tessel
