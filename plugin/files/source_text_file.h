// Source files (.tss, also .c on import): the bare text and one NUL byte.
#pragma once

#include <cstddef>
#include <string>

#include "contracts/filter_definition.h"

namespace tessel {

// What the import of the code definition dialog reads of a source file.
constexpr size_t kSourceImportLimit = 16380;
// The most the code definition dialog's source field takes; the import
// refuses a longer source rather than cut it.
constexpr size_t kSourceFieldLimit = 16000;
// The most a source may hold to fit the text buffer.
constexpr size_t kSourceTextLimit = kSourceTextSize - 1;

// Writes sourceText and its NUL through the safe writer (a failure leaves an
// existing file as it was). True written, false failed (error says why).
bool writeSourceFile(const FilterDefinition& def, const char* path, std::string& error);

// The export of a filter as a source: the text with its controls declared
// in it (an existing block replaced) where the text alone would not give
// them, else the text as it is; written as writeSourceFile writes.
bool writeSourceWithControls(const FilterDefinition& def, const char* path, std::string& error);

enum class SourceRead {
    Read,     // the whole file is in sourceText
    Failed,   // the file cannot be opened or read; nothing changed (error says why)
    TooLong,  // it holds more than limit bytes: sourceText has the first limit of them (error says why)
};

// Reads a source file into sourceText; the text ends at the first NUL it
// holds. The import of the code definition dialog tells a source too long
// from one it cannot read.
SourceRead readSourceFile(const char* path, FilterDefinition& def, size_t limit, std::string& error);

}  // namespace tessel
