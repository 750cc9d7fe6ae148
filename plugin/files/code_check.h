// Code that arrives from outside (an imported interchange file, a module or
// interchange file named directly) may run only when it is exactly what the
// compiler makes of the file's own source text.
#pragma once

#include "files/definition_file.h"
#include "contracts/filter_definition.h"

namespace tessel {

// Shown when a file's code is refused.
constexpr const char* kCodeMismatchMessage =
    "The code in this file does not match its source text!\nThe source was loaded; please compile it.";

// True when compiling def's sourceText, starting from def's runOptions, gives
// exactly code, def's variableUse and def's runOptions. Compiler messages are
// discarded; the compiler's scan position is left at the start of the text.
bool codeMatchesSource(const FilterDefinition& def, const DecodedCode& code);

// A filter loaded with its stored code gets the code this build runs: in a
// 64-bit build its x86-64 code, compiled from its source text (false when
// that fails, as for an "mcx86" block); in the 32-bit builds the stored code
// runs as it is (true). The stored code and the other fields stay as loaded;
// the permit to use every core is taken from the compile of the text.
bool prepareRunnableCode(FilterDefinition& def);

}  // namespace tessel
