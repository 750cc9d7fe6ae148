/*
 * Moves a filter between the state in memory and a file picked through the context's prompts, with
 * the chosen file type kept in the dialog memory. Export writes an interchange file or source text
 * with its controls. Import takes one of three routes, interchange, Filter Factory conversion or
 * plain source, and the third can turn into the second once the text has been read. The text
 * routes clear compiledOk when they bring in a text, while the interchange route leaves that flag
 * to its reader.
 */
#include "files/import_export.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "compiler/compile_driver.h"
#include "files/code_check.h"
#include "files/control_declarations.h"
#include "files/filter_factory.h"
#include "files/interchange_file.h"
#include "files/settings.h"
#include "files/source_text_file.h"

namespace tessel {
namespace {

constexpr size_t kFileDirSize = 260;

// The length test comes first because the unsigned subtraction would wrap for a string shorter
// than the tail. Case counts: "x.AFS" does not end with ".afs".
bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool convertReported(LibraryContext& context, FilterState& state, const std::string& path) {
    if (ImportFilterFactory(state, path.c_str()) != 0) {
        context.prompts->errorBox(kAdobeImportFailedMessage);
        return false;
    }
    return true;
}

// A source that declares its controls brings them into the Options, with
// the controls its code reads enabled, and their values.
void takeDeclaredOptions(FilterState& state) {
    std::vector<DeclarationProblem> problems;
    ControlDeclarations declared = readControlDeclarations(state.definition.sourceText, problems);
    if (!declared.present) return;
    setControlsFromSource(state.definition, state.customCoordinates, declared);
    SharedRandom random;
    applyDeclaredValues(declared, state, random);
}

}  // namespace

void ExportFilter(LibraryContext& context, FileDialogMemory& memory, const FilterState& state) {
    char initial[kFileDirSize] = {};
    ReadSetting(context, "FilterFileDir", initial, sizeof initial);
    int type = memory.exportType;
    std::string path;
    bool chosen = context.prompts->chooseExportFile(initial, type, path);
    if (chosen) {
        std::error_code ec;
        // Declining the overwrite leaves both the stored path and the remembered type as they
        // were.
        if (std::filesystem::exists(path, ec) && !context.prompts->askYesNo(kOverwriteQuestion)) return;
        std::string error;
        bool written = type == 2 ? WriteInterchange(state.definition, path.c_str()) == 0
                                 : writeSourceWithControls(state.definition, path.c_str(), error);
        if (!written) context.prompts->errorBox(kExportFailedMessage);
    }
    // A cancelled dialog writes back the value read above; a chosen path is stored in full, file
    // name included, even when the export failed.
    std::string remembered = initial;
    if (chosen) {
        std::error_code ec;
        std::filesystem::path full = std::filesystem::absolute(path, ec);
        remembered = ec ? path : full.string();
    }
    WriteSetting(context, "FilterFileDir", remembered.c_str());
    memory.exportType = type;
}

bool ImportFilter(LibraryContext& context, FileDialogMemory& memory, FilterState& state) {
    int type = memory.importType;
    std::string path;
    if (!context.prompts->chooseImportFile(type, path)) {
        memory.importType = type;
        return false;
    }
    memory.importType = type;
    if (type == 3) {
        bool refused = false;
        if (ReadInterchange(state, path.c_str(), &refused) == 1) {
            context.prompts->errorBox(kInterchangeImportFailedMessage);
            return false;
        }
        // Refused code is reported, but the import still counts as done.
        if (refused) context.prompts->errorBox(kCodeMismatchMessage);
        state.scanOffset = 0;
        return true;
    }
    // A failed conversion may already have emptied the text, so the comparison with this copy near
    // the end decides whether compiledOk must fall.
    const std::string before = state.definition.sourceText;
    bool received = false;
    if (type == 2 || endsWith(path, ".afs")) {
        received = convertReported(context, state, path);
    } else {
        std::string error;
        SourceRead read = readSourceFile(path.c_str(), state.definition, kSourceFieldLimit, error);
        if (read != SourceRead::Read) {
            // Puts the old text back, so compiledOk can stay as it was.
            std::strncpy(state.definition.sourceText, before.c_str(), sizeof state.definition.sourceText - 1);
            context.prompts->errorBox(read == SourceRead::TooLong ? kSourceTooLongMessage : kSourceImportFailedMessage);
            return false;
        }
        received = true;
        // Catches Filter Factory texts under another extension; on a no, the text stays as plain
        // source.
        if (std::strncmp(state.definition.sourceText, "%RGB-1.", 7) == 0 && context.prompts->askYesNo(kAfsQuestion))
            received = convertReported(context, state, path);
        else
            takeDeclaredOptions(state);
    }
    if (received || before != state.definition.sourceText) state.compiledOk = false;
    if (received) state.scanOffset = 0;
    return received;
}

}  // namespace tessel
