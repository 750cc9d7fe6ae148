// tessel convert IN.afs OUT.tss: a Filter Factory text converted into this
// system's formula language, written as a source file.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/commands.h"
#include "files/filter_factory.h"
#include "files/source_text_file.h"

namespace tessel {
namespace {

const char kHelp[] =
    "usage: tessel convert IN.afs OUT.tss [--overwrite]\n"
    "\n"
    "Converts the Filter Factory file IN into a Tessaline source: the four channel\n"
    "expressions become R=, G=, B= and A= statements, limited to the selection. The\n"
    "slider values of IN are not carried over. OUT holds the text and one NUL byte;\n"
    "an existing OUT is replaced only with --overwrite, and only once the new file\n"
    "is complete; OUT - writes to standard output.\n"
    "\n"
    "exit status: 0 converted, 1 IN cannot be read or is no Filter Factory text, or\n"
    "             OUT cannot be written, 2 bad usage\n";

int usage(const char* message, const char* detail = "") {
    std::fprintf(stderr, "tessel convert: %s%s\n\n%s", message, detail, kHelp);
    return 2;
}

}  // namespace

int convertCommand(int argc, char** argv) {
    const char* paths[2] = {};
    int count = 0;
    bool overwrite = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(a, "--overwrite") == 0) {
            overwrite = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            return usage("unknown option ", a);
        } else if (count == 2) {
            return usage("too many arguments: ", a);
        } else {
            paths[count++] = a;
        }
    }
    if (count < 2) return usage("IN and OUT are both needed");
    auto def = std::make_unique<FilterDefinition>();
    switch (ConvertFilterFactory(*def, paths[0])) {
        case 0:
            break;
        case 1:
            std::fprintf(stderr, "tessel convert: Cannot import Adobe source! (cannot open '%s')\n", paths[0]);
            return 1;
        default:
            std::fprintf(stderr,
                         "tessel convert: Cannot import Adobe source! ('%s' lacks the %%RGB-1.0 header and its "
                         "eight value lines)\n",
                         paths[0]);
            return 1;
    }
    std::error_code ec;
    if (std::filesystem::exists(paths[1], ec) && !overwrite) {
        std::fprintf(stderr, "tessel convert: File exists! Overwrite? No ('%s'; --overwrite replaces it)\n", paths[1]);
        return 1;
    }
    std::string error;
    if (writeSourceFile(*def, paths[1], error) != 0) {
        std::fprintf(stderr, "tessel convert: Cannot export file! (%s)\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace tessel
