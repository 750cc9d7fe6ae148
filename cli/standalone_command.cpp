// tessel standalone FILTER OUT.8bf [options]: writes a standalone filter, a
// copy of the template plug-in that runs FILTER alone, as Create Standalone..
// of the plug-in does.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "cli/commands.h"
#include "cli/console_messages.h"
#include "cli/control_options.h"
#include "cli/library_tool.h"
#include "cli/option_parser.h"
#include "compiler/compile_driver.h"
#include "files/embedded_block.h"
#include "files/platform/safe_file.h"
#include "files/source_text_file.h"
#include "files/standalone_image.h"
#include "files/template_file.h"

namespace tessel {
namespace {

// The character limits in these texts are written out by hand, while setText takes them from the
// field widths, so a change to a field's width needs a change here too.
const char kHelp[] =
    "usage: tessel standalone FILTER OUT.8bf [options]\n"
    "\n"
    "Writes OUT.8bf, a standalone filter: a plug-in that runs FILTER alone, with no\n"
    "library and no compiler. Copy it into a host's plug-in folder; the host lists it\n"
    "under its group with its name. FILTER is a library name or any filter file\n"
    "'tessel run' accepts (.tss, .tsm, .tsi, .afs); a library filter brings its\n"
    "controls, texts and colours, a source file the controls it declares and those\n"
    "its code reads.\n"
    "\n"
    "texts (a standalone holds them in fields of fixed size):\n"
    "  --name N             the menu entry, at most 23 characters, no backslash (default:\n"
    "                       the filter's own name, else FILTER's file name)\n"
    "  --group G            the submenu, at most 23 characters, no backslash (default: the\n"
    "                       filter's own group)\n"
    "  --description D      at most 47 characters, shown under the preview; \\n breaks the line\n"
    "  --copyright C        at most 127 characters, shown in the about box; \\n breaks the line\n"
    "  --help-file H        at most 255 characters: a document (.htm, .html, .txt, .pdf) beside\n"
    "                       the plug-in, or in a folder below it, that Help opens\n"
    "\n"
    "controls (with --slider or --check, only the controls named are shown):\n"
    "  --slider K=LABEL,LO,HI[,DEFAULT]  show slider K (1-8) with that label and range\n"
    "  --slider K=V         slider K's default value, brought into its range\n"
    "  --check K=LABEL      show check box K (1 or 2) with that label\n"
    "  --check K=0|1        check box K's starting state\n"
    "  --colours N          offer N custom colour buttons (0-6)\n"
    "  --coordinates N      0: no custom coordinate, 1: a right click in the preview sets one\n"
    "\n"
    "  --template T.tpl     the template plug-in (default: beside this program, tesselstand.tpl\n"
    "                       for a 32-bit tessel, tesselstand64.tpl for a 64-bit one)\n"
    "\n"
    "Either template may be given to any tessel. The 32-bit template tesselstand.tpl\n"
    "makes a 32-bit plug-in holding the filter's stored code, at most 4096 bytes;\n"
    "the 64-bit template tesselstand64.tpl makes a 64-bit plug-in, for hosts that\n"
    "load only 64-bit plug-ins, holding x86-64 code compiled from the filter's source,\n"
    "at most 32768 bytes (a filter with an mcx86 block cannot be one). The file's\n"
    "processor tells the two apart. What a standalone does not show (the\n"
    "selector, check box 3, default slider values, a background picture, more than\n"
    "one coordinate) is named in a warning, and the standalone is written. An\n"
    "existing OUT is replaced once the new file is complete.\n"
    "\n"
    "exit status: 0 written, 1 the filter cannot be made a standalone (or does not\n"
    "             compile), 2 bad usage, unreadable input or a write that failed.\n";

// 16u << 20 is 16777216 bytes, the bound standaloneCommand hands to readFileBytes when it reads
// the template.
constexpr size_t kTemplateLimit = 16u << 20;
// The template of this build's own kind, the default.
constexpr const char* kOwnTemplate = sizeof(void*) == 8 ? "tesselstand64.tpl" : "tesselstand.tpl";

// What the command line asked for. A null text means the option was absent, and applyOptions then
// keeps what the filter brings; an empty text that was given is not null and does replace the
// filter's own. The two paths are filled in only after parsing, from the positional arguments.
struct StandaloneOptions {
    const char* filterPath = nullptr;
    const char* outPath = nullptr;
    std::string templatePath;
    const char* name = nullptr;
    const char* group = nullptr;
    const char* description = nullptr;
    const char* copyright = nullptr;
    const char* helpFile = nullptr;
    ControlOptions controls;
};

// The handlers in the rows store into o while parseArguments runs, so o has to outlive the syntax
// and must be the same object the command reads afterwards.
CommandSyntax standaloneSyntax(StandaloneOptions& o) {
    CommandSyntax syntax{
        .command = "tessel standalone",
        .help = kHelp,
        .options =
            {
                {"--template", Takes::Value, "", keepValue(o.templatePath)},
                {"--name", Takes::Value, "", keepValue(o.name)},
                {"--group", Takes::Value, "", keepValue(o.group)},
                {"--description", Takes::Value, "", keepValue(o.description)},
                {"--copyright", Takes::Value, "", keepValue(o.copyright)},
                {"--help-file", Takes::Value, "", keepValue(o.helpFile)},
            },
        .fewestPositional = 2,
        .mostPositional = 2,
        .tooFew = "FILTER and OUT are both needed",
    };
    // The 2 is the highest check box accepted: a standalone shows two, so "--check 3=Keep" is
    // refused during parsing and never reaches applyControlOptions.
    for (Option& row : controlOptionRows(o.controls, 2, 1)) syntax.options.push_back(row);
    return syntax;
}

// The folder of this program, with its separator; empty when unknown.
std::string programFolder() {
    // Stays empty when the system call below fails, which then yields an empty folder and not an
    // error.
    std::string path;
#ifdef _WIN32
    char buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A result equal to the buffer size means the path was cut off, so it is dropped; a cut path
    // would name a wrong folder.
    if (n > 0 && n < sizeof buffer) path = buffer;
    size_t slash = path.find_last_of("\\/");
#else
    char buffer[4096] = {};
    // readlink writes no terminating zero; the text is taken by its returned length, and -1 on
    // failure leaves path empty.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) path.assign(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
#endif
    // The separator is kept so that a file name can be appended directly: "/usr/bin/tessel" gives
    // "/usr/bin/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "\n" in a text given on the command line stands for a line break.
std::string withLineBreaks(const char* text) {
    // Each replaced pair is two characters and so is the CR LF put in its place, so the length
    // that setText checks equals the length typed.
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Reading p[1] at the last character meets the terminating zero, so a backslash at the
        // end, or before any character but n, is copied as it stands.
        if (p[0] == '\\' && p[1] == 'n') {
            out += "\r\n";
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// A text into its fixed field; false when it does not fit (with its zero).
bool setText(char* field, size_t width, const std::string& text, const char* what) {
    // The test is >= because one byte of the field belongs to the terminating zero: a field of 24
    // bytes takes 23 characters and refuses 24. On refusal the field is left unchanged.
    if (text.size() >= width) {
        std::fprintf(stderr,
                     "tessel standalone: the %s is %zu characters long; a standalone filter holds at most %zu\n", what,
                     text.size(), width - 1);
        return false;
    }
    // Clearing the whole field first supplies the terminating zero and removes the tail of a
    // longer text that stood there before.
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// FILTER's file name without folder and extension.
std::string baseName(const char* path) {
    // The folder goes first, so that a dot in a folder name is not taken for the extension.
    // "sets/blur.v2.tss" becomes "blur.v2", as only the last extension is cut.
    std::string name(path);
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    // A dot in first place is no extension: ".tss" stays ".tss" and does not become an empty name.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Lays the command line's texts and controls over a loaded filter, so it must run after
// loadFilterArgument. Returns false when some text does not fit; the filter may then be partly
// changed, and the caller gives up without writing.
bool applyOptions(const StandaloneOptions& o, FilterState& filter) {
    FilterDefinition& def = filter.definition;
    // The order is --name, then the filter's own name, then FILTER's file name. Whichever is
    // chosen passes through setText, so a file name that is too long is refused just like a typed
    // one.
    std::string name = o.name ? o.name : def.filterName[0] ? std::string(def.filterName) : baseName(o.filterPath);
    bool ok = setText(def.filterName, sizeof def.filterName, name, "name");
    // setText stands to the left of && here and below, so it runs even when ok is already false,
    // and one run reports each text that is too long.
    if (o.group) ok = setText(def.groupName, sizeof def.groupName, o.group, "group") && ok;
    if (o.description)
        ok = setText(def.description, sizeof def.description, withLineBreaks(o.description), "description") && ok;
    if (o.copyright)
        ok = setText(def.copyrightText, sizeof def.copyrightText, withLineBreaks(o.copyright), "copyright text") && ok;
    if (o.helpFile) ok = setText(def.helpFile, sizeof def.helpFile, o.helpFile, "help file name") && ok;
    applyControlOptions(o.controls, filter, "tessel standalone");
    return ok;
}

}  // namespace

// Parses, loads, compiles, applies the options, checks the filter against the template's kind,
// builds the image in memory and writes it last. Each earlier return leaves OUT untouched. Status
// 1 is for a filter that cannot become a standalone, 2 for input or output trouble.
int standaloneCommand(int argc, char** argv) {
    // Static storage keeps the state off the stack, but also keeps its contents between calls,
    // hence the reset of definition and coordinates before use.
    static FilterState filter;
    resetDefinition(filter.definition, filter.customCoordinates);
    StandaloneOptions options;
    const CommandSyntax syntax = standaloneSyntax(options);
    ParsedArguments parsed = parseArguments(syntax, argc, argv);
    // Any outcome but Parsed ends here, so the two positional arguments read next are present.
    if (parsed.outcome != ParsedArguments::Outcome::Parsed) return endParse(syntax, parsed);
    options.filterPath = parsed.positional[0];
    options.outPath = parsed.positional[1];
    // Noted before the default is filled in, because afterwards the path is no longer empty; the
    // message about an unreadable template mentions --template only in the default case.
    bool defaultTemplate = options.templatePath.empty();
    // With an unknown program folder this is the bare file name, which is looked up in the current
    // directory.
    if (defaultTemplate) options.templatePath = programFolder() + kOwnTemplate;
    // OUT is replaced at the end, so naming the filter or the template as OUT would destroy an
    // input. This is checked before either is read.
    for (const char* input : {options.filterPath, options.templatePath.c_str()})
        if (sameFile(input, options.outPath)) {
            std::fprintf(stderr, "tessel standalone: OUT '%s' is the file '%s' itself; nothing was written\n",
                         options.outPath, input);
            return 2;
        }

    std::string error;
    bool runnable = false;
    // A nonzero result is already the exit status. On success runnable tells whether the filter
    // can be used as loaded or must be compiled first.
    if (int loaded = loadFilterArgument("standalone", options.filterPath, filter, runnable)) return loaded;
    ConsoleMessages compileMessages(options.filterPath, false);
    // A 32-bit block holds the stored 32-bit code, which every build makes (a
    // 64-bit build too, "mcx86" blocks included); a 64-bit block's code is
    // compiled for its template later.
    int compiled = runnable ? 0 : CompileFilter(filter, compileMessages, CompileTargets::StoredOnly);
    // A result of 1 stands for an empty source and gets its own wording; other nonzero results are
    // reported as a failed compilation.
    if (compiled != 0) {
        std::fprintf(stderr, "%s: %s\n", options.filterPath,
                     compiled == 1 ? "error: the source is empty; nothing to embed" : "compilation failed");
        return 1;
    }
    if (!applyOptions(options, filter)) return 1;

    // The template's kind decides which code limit applies; a template that
    // cannot be read or is none is reported after what the filter itself lacks.
    std::vector<uint8_t> templateFile;
    std::string readError, kindError;
    // This value remains when the template cannot be read, since && then skips templateKind; the
    // filter is in that case checked as for a 32-bit template.
    BlockKind kind = BlockKind::X86;
    bool readable = readFileBytes(options.templatePath, kTemplateLimit, templateFile, &readError);
    bool isTemplate = readable && templateKind(templateFile, kind, kindError);

    // Warnings are printed even when refusals follow, and all refusals are printed before the
    // return, so that the user sees the whole list in one run.
    EmbedReport report = checkEmbeddable(filter.definition, kind);
    for (const std::string& warning : report.warnings)
        std::fprintf(stderr, "tessel standalone: warning: %s\n", warning.c_str());
    for (const std::string& refusal : report.refusals) std::fprintf(stderr, "tessel standalone: %s\n", refusal.c_str());
    if (!report.refusals.empty()) {
        std::fprintf(stderr, "tessel standalone: '%s' was not written\n", options.outPath);
        return 1;
    }
    if (!readable) {
        std::fprintf(stderr, "tessel standalone: cannot read the template '%s': %s%s\n", options.templatePath.c_str(),
                     readError.c_str(), defaultTemplate ? " (--template names another)" : "");
        return 2;
    }
    if (!isTemplate) {
        std::fprintf(stderr, "tessel standalone: '%s' is no standalone template: %s\n", options.templatePath.c_str(),
                     kindError.c_str());
        return 2;
    }
    std::vector<uint8_t> out;
    // A template that passed templateKind can still be turned down here, so both kinds of refusal
    // are handled again, with the same exit statuses as above.
    switch (makeStandaloneImage(templateFile, filter, out, error)) {
    case ImageResult::Written: break;
    case ImageResult::NotEmbeddable:
        std::fprintf(stderr, "tessel standalone: %s\ntessel standalone: '%s' was not written\n", error.c_str(),
                     options.outPath);
        return 1;
    case ImageResult::NoTemplate:
        std::fprintf(stderr, "tessel standalone: '%s' is no standalone template: %s\n", options.templatePath.c_str(),
                     error.c_str());
        return 2;
    }
    // The first step that touches OUT; the complete image is already in memory.
    if (!writeFileSafely(options.outPath, out.data(), out.size(), WriteMode::Replace, error)) {
        std::fprintf(stderr, "tessel standalone: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace tessel
