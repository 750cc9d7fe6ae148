// The Import and Export buttons of the code definition dialog: the file
// dialogs and questions go through UserPrompts, the files through the
// source, interchange and Filter Factory readers and writers.
#pragma once

#include "contracts/filter_definition.h"
#include "files/library_context.h"

namespace tessel {

constexpr const char* kOverwriteQuestion = "File exists! Overwrite?";
constexpr const char* kExportFailedMessage = "Cannot export file!";
constexpr const char* kInterchangeImportFailedMessage = "Cannot import Tessel Interchange file!";
constexpr const char* kAdobeImportFailedMessage = "Cannot import Adobe source!";
constexpr const char* kSourceImportFailedMessage = "Cannot import file!";
constexpr const char* kSourceTooLongMessage =
    "This file holds more than 16000 characters, more than the source field takes!\nNothing was imported.";
constexpr const char* kAfsQuestion = "File seems to be an .afs-file! Import in Adobe's format?";

// The file-type indices last used, kept while the plug-in is loaded.
struct FileDialogMemory {
    int exportType = 1;
    int importType = 1;
};

void ExportFilter(LibraryContext& context, FileDialogMemory& memory, const FilterState& state);

// True when the source field received a text (it is then shown and enabled,
// and the compiler's scan position is at its start). A source or Filter
// Factory text that replaces sourceText leaves the filter not compiled, so
// that no code stays with a source it was not compiled from; an interchange
// file brings its own checked code. A source longer than the source field
// takes is refused with a message and changes nothing.
bool ImportFilter(LibraryContext& context, FileDialogMemory& memory, FilterState& state);

}  // namespace tessel
