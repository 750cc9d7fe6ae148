// Stored code may run only when it is exactly what the compiler makes of
// the file's own source text: code from outside (an imported interchange
// file, a module or interchange file named directly) is refused otherwise,
// a library module's is compiled again from its text.
#pragma once

#include "contracts/filter_definition.h"
#include "files/definition_file.h"

namespace tessel {

// Shown when a file's code is refused.
constexpr const char* kCodeMismatchMessage =
    "The code in this file does not match its source text!\nThe source was loaded; please compile it.";

// True when compiling def's sourceText, starting from def's runOptions, gives
// exactly code, def's variableUse and def's runOptions. Compiler messages are
// discarded; the compiler's scan position is left at the start of the text.
bool codeMatchesSource(const FilterDefinition& def, const DecodedCode& code);

enum class LoadedCode {
    Stored,      // the stored code is what the text compiles to, and def holds it
    Recompiled,  // it is not; def holds what the text compiles to instead
    Refused,     // it is not (or the text does not compile): def holds no code
};

// Checks decoded code against def's sourceText and gives def the code it
// may run, with one compile of the text: the stored code when it matches;
// otherwise, with recompile, the code the text compiles to, else none. A
// 64-bit build also gets its x86-64 code; runnable tells whether def's code
// may run as it is in this build (false in a 64-bit build for an "mcx86"
// block, whose stored code is still checked).
LoadedCode loadCheckedCode(FilterDefinition& def, const DecodedCode& code, bool recompile, bool& runnable);

// A module file about to be installed as it came (the installer's sample
// package): Stored when its code is what its text compiles to (the bytes
// stay), Recompiled when module now holds the module of the text's own
// code, Refused when it is no usable module or its text does not compile.
LoadedCode checkModuleBytes(std::vector<uint8_t>& module);

}  // namespace tessel
