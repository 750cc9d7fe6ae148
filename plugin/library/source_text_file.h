// Source files (.tss, also .c on import): the bare text and one NUL byte.
#pragma once

#include "filter_definition.h"

namespace tessel {

constexpr int kSourceImportLimit = 16380;

// Writes sourceText and its NUL. 0 written, 1 the file cannot be created or written.
int writeSourceFile(const FilterDefinition& def, const char* path);

// Reads up to 16380 bytes of a file into sourceText; the text ends at the
// first NUL it holds. 0 read, 1 the file cannot be opened.
int readSourceFile(FilterDefinition& def, const char* path);

}  // namespace tessel
