/*
 * Connects the command line to the filter library and to filter files given by path. A file is
 * first classified by its opening bytes and extension, and that kind picks the reader that fills a
 * FilterState. When a run names something that is not a regular file, the name is looked up in the
 * library, which needs the settings store opened and StartUp done first. Messages and questions go
 * to stderr, prefixed with the command.
 */
#include "library_tool.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "atomic_file.h"
#include "code_check.h"
#include "filter_factory.h"
#include "interchange_file.h"
#include "library.h"
#include "settings.h"
#include "source_text_file.h"

namespace tessel {

// A line break adds a space only when the text so far does not already end in one, so "a\n\nb"
// prints as "a b".
void ConsolePrompts::errorBox(const std::string& text) {
    // The message boxes' line breaks become spaces on the one line of stderr.
    std::string oneLine;
    for (char c : text) {
        if (c != '\n') {
            oneLine.push_back(c);
        } else if (oneLine.empty() || oneLine.back() != ' ') {
            oneLine.push_back(' ');
        }
    }
    std::fprintf(stderr, "tessel %s: %s\n", command_, oneLine.c_str());
}

// Nothing is read from the user: the preset answer is printed after the question and returned, so
// a command never waits for input.
bool ConsolePrompts::askYesNo(const std::string& text) {
    std::fprintf(stderr, "tessel %s: %s %s\n", command_, text.c_str(), answer ? "Yes" : "No");
    return answer;
}

// The context keeps plain pointers to the store and prompts inside tool, so tool must outlive
// every use of its context. With create false, a missing store fails silently and the caller words
// the message.
bool openToolLibrary(ToolLibrary& tool, bool create) {
    tool.store = openDefaultSettingsStore();
    tool.context.store = tool.store.get();
    tool.context.prompts = &tool.prompts;
    tool.context.pluginDirectory = pluginDirectory();
    if (create && !tool.store->open(KeyId::Filters)) {
        std::error_code ec;
        std::filesystem::create_directories(tool.context.pluginDirectory, ec);
        int created = tool.store->createKeys();
        // Negative means failure and positive means keys were made, which is announced; zero
        // continues without a message.
        if (created < 0) {
            std::fprintf(stderr, "tessel: cannot create the settings: %s\n", tool.store->lastError().c_str());
            return false;
        }
        if (created > 0)
            std::fprintf(stderr, "tessel: created the settings in %s, filters go to %s\n",
                         tool.store->location().c_str(),
                         joinPath(tool.context.pluginDirectory, kModuleSubdirectory).c_str());
    }
    if (!tool.store->open(KeyId::Settings)) {
        if (create) std::fprintf(stderr, "tessel: %s\n", tool.store->lastError().c_str());
        return false;
    }
    // StartUp's outcome is read from the context's startedUp flag, so the store must be open and
    // the context filled in before this call.
    StartUp(tool.context);
    return tool.context.startedUp;
}

// The order decides: the two signatures win over the extension, so a file named x.afs that starts
// with "//TSI" is Interchange. raw turns off only the "%RGB-1." test, not the ".afs" one. A file
// shorter than a signature cannot match it, and whatever matches nothing is Source.
FilterFileKind filterFileKind(const char* path, bool raw) {
    std::vector<uint8_t> head;
    readFileBytes(path, 12, head);
    std::string start(head.begin(), head.end());
    if (start.compare(0, 5, "//TSI") == 0) return FilterFileKind::Interchange;
    if (start.compare(0, 7, "//Tesln") == 0) return FilterFileKind::Module;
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
            if (ConvertFilterFactory(state.definition, path) != 0) {
                std::fprintf(stderr, "tessel %s: Cannot import Adobe source! (%s)\n", command, path);
                return false;
            }
            return true;
        // A module passed here is not loaded as a module; it goes through the same source reading
        // as a plain source file.
        case FilterFileKind::Module:
        case FilterFileKind::Source:
            break;
    }
    std::vector<uint8_t> bytes;
    // Asking for one byte beyond the limit reveals an oversized file without reading all of it: a
    // file exactly at the limit passes, one byte more is refused. These bytes serve only this
    // check, since readSourceFile is given the path again.
    if (readFileBytes(path, kSourceImportLimit + 1, bytes) != 0) {
        std::fprintf(stderr, "tessel %s: cannot read '%s'\n", command, path);
        return false;
    }
    if (bytes.size() > static_cast<size_t>(kSourceImportLimit)) {
        std::fprintf(stderr, "tessel %s: '%s' is longer than %d bytes; a filter source must fit\n", command, path,
                     kSourceImportLimit);
        return false;
    }
    return readSourceFile(state.definition, path) == 0;
}

// Returns 0 when state is filled, 1 when the filter was found but cannot be used, 2 when nothing
// has that name, and -1 for a source file, which is left unread for the caller. runnable becomes
// true only for modules, interchange files and library filters; a converted Filter Factory file
// returns 0 with runnable still false.
int loadFilterForRun(const char* filter, FilterState& state, bool& runnable) {
    runnable = false;
    std::error_code ec;
    // An existing file wins over a library filter of the same name. The error_code overload makes
    // a failed lookup count as no file instead of throwing.
    if (std::filesystem::is_regular_file(filter, ec)) {
        FilterFileKind kind = filterFileKind(filter, false);
        if (kind == FilterFileKind::Module || kind == FilterFileKind::Interchange) {
            bool refused = false;
            int result = 0;
            if (kind == FilterFileKind::Module) {
                result = readModuleFile(filter, state, CodeTrust::Outside, refused);
            } else if (ReadInterchange(state, filter, &refused) != 0) {
                result = 1;
            }
            // Tested before the general failure so that a mismatch between code and source gets
            // its own message and remedy.
            if (refused) {
                std::fprintf(stderr, "tessel run: %s: %s\n", filter,
                             "the file's code does not match its source; compile the source first");
                return 1;
            }
            // A zero result is not enough; the definition must also be marked ready before the
            // filter counts as runnable.
            if (result != 0 || !state.definitionReady) {
                std::fprintf(stderr, "tessel run: %s: not a usable %s file\n", filter,
                             kind == FilterFileKind::Module ? "module" : "interchange");
                return 1;
            }
            runnable = true;
            return 0;
        }
        if (kind == FilterFileKind::Source) return -1;
        return importFilterFile("run", filter, kind, state) ? 0 : 1;
    }
    ToolLibrary tool("run");
    // Passing false keeps a mistyped name from creating settings; without a usable library the
    // name is simply reported as not found.
    if (!openToolLibrary(tool, false)) {
        std::fprintf(stderr, "tessel run: no file and no library filter named '%s'\n", filter);
        return 2;
    }
    switch (LoadFilter(tool.context, state, filter, true)) {
        case 0:
            runnable = true;
            return 0;
        case 1:
            std::fprintf(stderr, "tessel run: no file and no library filter named '%s'\n", filter);
            return 2;
        default:
            std::fprintf(stderr, "tessel run: the module file of library filter '%s' cannot be used\n", filter);
            return 1;
    }
}

}  // namespace tessel
