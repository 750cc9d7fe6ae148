// Interchange files (.tsi): a whole definition with its compiled code, so a
// filter can be passed on. Code read from one runs only when it is what the
// compiler makes of the file's own source text.
#pragma once

#include <string>

#include "contracts/filter_definition.h"

namespace tessel {

// Writes the definition as a version-1.08 interchange file through the safe
// writer. 0 written, 1 the file cannot be created or written (an existing
// file is then as it was).
int WriteInterchange(const FilterDefinition& def, const char* path);

// The same, with the reason of a failure, for the command line: true
// written, false failed (error says why).
bool writeInterchangeFile(const FilterDefinition& def, const char* path, std::string& error);

// Reads an interchange file over the in-memory definition (nothing is reset
// first: fields the file's version lacks keep their values). 1 when the file
// cannot be opened, else 0. A foreign file changes nothing; an unusable one
// leaves the text it held, not ready and not compiled; a file whose code is
// not what its source compiles to leaves the source with the empty program,
// not ready and not compiled, and sets codeRefused.
int ReadInterchange(FilterState& state, const char* path, bool* codeRefused = nullptr);

// The same over a file image (the fuzz target's entry).
void readInterchangeBytes(FilterState& state, const uint8_t* data, size_t size, bool* codeRefused);

}  // namespace tessel
