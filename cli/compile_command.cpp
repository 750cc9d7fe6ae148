// tessel compile FILE [--dump]: compiles a filter source, prints the message
// list on stdout and compiler-style diagnostics on stderr.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console_messages.h"
#include "cli/library_tool.h"
#include "cli/option_parser.h"
#include "compiler/compile_driver.h"
#include "files/control_declarations.h"
#include "files/interchange_file.h"
#include "files/platform/safe_file.h"
#include "files/source_text_file.h"

namespace tessel {
namespace {

const char kHelp[] =
    "usage: tessel compile FILE [--dump] [-o OUT.tsi]\n"
    "\n"
    "Compiles the filter source FILE (at most 16383 bytes) to 32-bit x86 code.\n"
    "\n"
    "stdout  the compiler's message list, one line per entry\n"
    "stderr  errors and warnings as FILE:LINE:COLUMN: error: TEXT / FILE:LINE:COLUMN: warning: TEXT,\n"
    "        each followed by its source line and a caret under the construct\n"
    "        (FILE:LINE: warning: TEXT for each line of a controls block that cannot be read)\n"
    "\n"
    "--dump  after a successful compile, also print on stdout:\n"
    "          entry main|init|pass1|init1 N   section start offsets\n"
    "          length N                        code bytes in all\n"
    "          options 0xXXXXXXXX              run options (storage size, fonlysel, outsidesel)\n"
    "          use init|pass1|main|init1 FLAGS the 35 predefined-variable flags of each section\n"
    "          parallel main 0|1 pass1 0|1     whether each section may run on every core\n"
    "          code HH HH ...                  every code byte in hexadecimal\n"
    "-o OUT  after a successful compile, write the filter with its code to the\n"
    "        interchange file OUT (new-filter control settings, or the controls\n"
    "        FILE declares and those its code reads); nothing is\n"
    "        written when the compile fails. OUT may not be FILE itself; an\n"
    "        existing OUT is replaced only once the new file is complete\n"
    "\n"
    "exit status: 0 compiled, 1 the compile failed, the source is empty or OUT\n"
    "             cannot be written,\n"
    "             2 bad usage or a file that cannot be read (or is longer than 16383 bytes)\n";

// Prints the compiled definition in the line format that the help text lists. Entry offsets are
// named through kEntryOrder, while the variable flags use the row order of kRowNames, so the two
// lists must not share one index.
void dump(const FilterDefinition& def) {
    static const char* const kRowNames[] = {"init", "pass1", "main", "init1"};
    for (int i = 0; i < kSectionCount; ++i)
        std::printf("entry %s %d\n", sectionName(kEntryOrder[i]), def.entryOffsets[i]);
    std::printf("length %d\n", def.codeLength);
    std::printf("options 0x%08X\n", static_cast<unsigned>(def.runOptions));
    for (int row = 0; row < kVariableUseRows; ++row) {
        std::printf("use %s ", kRowNames[row]);
        for (int k = 0; k < kPredefinedSlots; ++k) std::putchar(def.variableUse[row][k] ? '1' : '0');
        std::putchar('\n');
    }
    ParallelPermit permit = currentPermit(def);
    std::printf("parallel main %d pass1 %d\n", permit.main ? 1 : 0, permit.pass1 ? 1 : 0);
    std::printf("code");
    for (int i = 0; i < def.codeLength; ++i) std::printf(" %02X", def.codeBuffer[static_cast<size_t>(i)]);
    std::putchar('\n');
}

}  // namespace

// Settles usage first, then reads the source, applies its declared controls, compiles, and only
// then dumps or writes. Status 2 is for whatever goes wrong before there is a text to compile;
// from the compile on, a failure gives 1.
int compileCommand(int argc, char** argv) {
    const char* outPath = nullptr;
    bool wantDump = false;
    // The rows write straight into wantDump and outPath while the arguments are parsed, so both
    // are declared before the table and read only after parsing.
    const CommandSyntax syntax{
        .command = "tessel compile",
        .help = kHelp,
        .options = {{"--dump", Takes::Nothing, "", setFlag(wantDump)}, {"-o", Takes::Value, "", keepValue(outPath)}},
        .fewestPositional = 1,
        .mostPositional = 1,
        .tooFew = "no FILE given",
        .tooMany = "only one FILE, please",
        .unknownOption = "unknown option '%s'",
        .missingValue = "%s needs a file name",
    };
    ParsedArguments parsed = parseArguments(syntax, argc, argv);
    // Past this point there is exactly one positional argument, which is why positional[0] is read
    // without a check.
    if (parsed.outcome != ParsedArguments::Outcome::Parsed) return endParse(syntax, parsed);
    const char* path = parsed.positional[0];
    if (outPath && std::strcmp(outPath, kStandardOutputName) == 0) {
        std::fprintf(stderr, "tessel compile: -o - cannot be: stdout carries the message list\n");
        return 2;
    }
    // Compared before anything is read or written, so a mistaken -o cannot replace the source with
    // its own compiled form.
    if (outPath && sameFile(path, outPath)) {
        std::fprintf(stderr, "tessel compile: -o '%s' is the source FILE itself; nothing was written\n", outPath);
        return 2;
    }

    // Static storage keeps the filter state off the stack, but also keeps it from one call to the
    // next; the reset gives each compile a fresh definition and fresh custom coordinates.
    static FilterState state;
    resetDefinition(state.definition, state.customCoordinates);
    std::string error;
    if (readSourceFile(path, state.definition, kSourceTextLimit, error) != SourceRead::Read) {
        std::fprintf(stderr, "tessel compile: %s\n", error.c_str());
        return 2;
    }
    // Declarations are comments to the compiler; a line they cannot read is
    // said, and the compile goes on. -o writes the declared controls.
    std::vector<DeclarationProblem> problems;
    ControlDeclarations declared = readControlDeclarations(state.definition.sourceText, problems);
    warnOfDeclarationProblems(path, problems);
    // Done before the compile, so that the compiler already finds the declared controls in the
    // definition. A source that declares none keeps the settings of the reset.
    if (declared.present) setControlsFromSource(state.definition, state.customCoordinates, declared);
    // With true the message list goes to stdout while errors and warnings still go to stderr, so
    // the two can be redirected apart.
    ConsoleMessages sink(path, true);
    int result = CompileFilter(state, sink);
    // Result 1 stands for an empty source and gets a message of its own; other nonzero results are
    // failed compiles. Both end with status 1, before the dump and before OUT is touched.
    if (result == 1) {
        std::fprintf(stderr, "%s: error: the source is empty; nothing to compile\n", path);
        return 1;
    }
    if (result != 0) {
        std::fprintf(stderr, "%s: compilation failed\n", path);
        return 1;
    }
    // Printed before OUT is written, so a failed write still leaves the whole dump on stdout,
    // though the status is then 1.
    if (wantDump) dump(state.definition);
    if (outPath && !writeInterchangeFile(state.definition, outPath, error)) {
        std::fprintf(stderr, "tessel compile: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace tessel
