// Conversion of Adobe Filter Factory texts (.afs) into this system's formula
// language: the four channel expressions become R=, G=, B= and A= statements
// with the Filter Factory's own names translated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contracts/filter_definition.h"

namespace tessel {

constexpr size_t kFilterFactoryReadLimit = 4099;

// Converts a Filter Factory text into sourceText. 0 converted; 2 it is not a
// usable Filter Factory text (sourceText becomes empty).
int convertFilterFactoryBytes(const uint8_t* data, size_t size, FilterDefinition& def);

// The same for a file; 1 when it cannot be opened (sourceText unchanged).
int ConvertFilterFactory(FilterDefinition& def, const char* path);

}  // namespace tessel
