// Code that arrives from outside (an imported interchange file, a module or
// interchange file named directly) may run only when it is exactly what the
// compiler makes of the file's own source text.
#pragma once

#include "definition_file.h"
#include "filter_definition.h"

namespace tessel {

// Shown when a file's code is refused.
constexpr const char* kCodeMismatchMessage =
    "The code in this file does not match its source text!\nThe source was loaded; please compile it.";

// True when compiling def's sourceText, starting from def's runOptions, gives
// exactly code, def's variableUse and def's runOptions. Compiler messages are
// discarded; the compiler's scan position is left at the start of the text.
bool codeMatchesSource(const FilterDefinition& def, const DecodedCode& code);

}  // namespace tessel
