// Reading a filter source file for the command line: its bytes become the
// definition's sourceText unchanged.
#pragma once

#include <string>

#include "filter_definition.h"

namespace tessel {

// False (with a reason) when the file cannot be read or holds more than
// 16383 bytes; a longer source is refused, never cut.
bool readSourceFile(const char* path, FilterDefinition& def, std::string& error);

}  // namespace tessel
