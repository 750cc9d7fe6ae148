// tessel convert IN.afs OUT.tss: a Filter Factory text converted into this
// system's formula language, written as a source file.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/commands.h"
#include "cli/option_parser.h"
#include "files/filter_factory.h"
#include "files/source_text_file.h"

namespace tessel {
namespace {

const char kHelp[] =
    "usage: tessel convert IN.afs OUT.tss [--overwrite]\n"
    "\n"
    "Converts the Filter Factory file IN into a Tessaline source: the four channel\n"
    "expressions become R=, G=, B= and A= statements, limited to the selection. The\n"
    "values of the sliders they read (ctl, val) follow the first line as a comment,\n"
    "\"// Filter Factory sliders: ctl(0)=128\". Lines may end in CR, CR LF or LF.\n"
    "OUT holds the text and one NUL byte; an existing OUT is replaced only with\n"
    "--overwrite, and only once the new file is complete; OUT - writes to standard\n"
    "output.\n"
    "\n"
    "exit status: 0 converted, 1 IN cannot be read or is no Filter Factory text, or\n"
    "             OUT cannot be written, 2 bad usage\n";

}  // namespace

// The conversion is finished in memory before OUT is looked at, so an input that cannot be
// converted leaves an existing OUT as it was. Usage errors are left to endParse; later failures
// return 1.
int convertCommand(int argc, char** argv) {
    bool overwrite = false;
    const CommandSyntax syntax{
        .command = "tessel convert",
        .help = kHelp,
        .options = {{"--overwrite", Takes::Nothing, "", setFlag(overwrite)}},
        .fewestPositional = 2,
        .mostPositional = 2,
        .tooFew = "IN and OUT are both needed",
    };
    ParsedArguments parsed = parseArguments(syntax, argc, argv);
    if (parsed.outcome != ParsedArguments::Outcome::Parsed) return endParse(syntax, parsed);
    // Fewest and most are both 2, so paths[0] is IN and paths[1] is OUT without a further check.
    const char* const* paths = parsed.positional.data();
    // Held on the heap, which keeps the definition with its text off the stack and frees it on
    // every return.
    auto def = std::make_unique<FilterDefinition>();
    // 0 is a finished conversion and 1 a file that cannot be opened; any other result is reported
    // as a text without the expected header and value lines.
    switch (ConvertFilterFactory(*def, paths[0])) {
    case 0: break;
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
    // The error_code form does not throw. If the lookup itself fails it yields false, and the run
    // goes on to writeSourceFile, which reports its own failure through error.
    std::error_code ec;
    if (std::filesystem::exists(paths[1], ec) && !overwrite) {
        std::fprintf(stderr, "tessel convert: File exists! Overwrite? No ('%s'; --overwrite replaces it)\n", paths[1]);
        return 1;
    }
    std::string error;
    if (!writeSourceFile(*def, paths[1], error)) {
        std::fprintf(stderr, "tessel convert: Cannot export file! (%s)\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace tessel
