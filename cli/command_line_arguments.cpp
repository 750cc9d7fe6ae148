/*
 * On Windows the wide command line is split and converted again into storage that lives here until
 * the program ends, and argc and argv are pointed at it. argumentIsExact looks an argument up by
 * its address, not its text, so only pointers from the replaced argv give a meaningful answer.
 */
#include "cli/command_line_arguments.h"

#ifdef _WIN32
#include <windows.h>

#include <set>
#include <string>
#include <vector>
#endif

namespace tessel {

#ifdef _WIN32
namespace {

std::vector<std::string> converted;
std::vector<char*> pointers;
std::set<const char*> inexact;

}  // namespace

void takeArguments(int& argc, char**& argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Without a wide command line argc and argv stay as main got them, and every argument counts
    // as exact.
    if (!wide) return;
    converted.resize(static_cast<size_t>(count));
    std::vector<bool> lossy(static_cast<size_t>(count), false);
    for (size_t i = 0; i < converted.size(); ++i) {
        BOOL usedDefault = FALSE;
        int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide[i], -1, nullptr, 0, nullptr, &usedDefault);
        std::string text(size > 0 ? static_cast<size_t>(size) : 1, '\0');
        if (size > 0)
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide[i], -1, text.data(), size, nullptr, &usedDefault);
        text.resize(text.size() - 1);  // the terminating NUL
        converted[i] = std::move(text);
        lossy[i] = usedDefault != FALSE || size <= 0;
    }
    LocalFree(wide);
    pointers.clear();
    // Taken only once converted is complete, since each pointer leads into a string's own buffer.
    for (std::string& s : converted) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    for (size_t i = 0; i < converted.size(); ++i)
        if (lossy[i]) inexact.insert(pointers[i]);
    argc = count;
    argv = pointers.data();
}

bool argumentIsExact(const char* argument) { return inexact.count(argument) == 0; }

#else

void takeArguments(int&, char**&) {}

bool argumentIsExact(const char*) { return true; }

#endif

}  // namespace tessel
