// Conversion of Adobe Filter Factory texts (.afs) into this system's formula
// language: the four channel expressions become R=, G=, B= and A= statements
// with the Filter Factory's own names translated, and the sliders that the
// expressions read take the file's slider values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "contracts/filter_definition.h"

namespace tessel {

constexpr size_t kFilterFactoryReadLimit = 4099;

// The file's eight slider values (clamped to 0..255) and which of them the
// expressions read through ctl or val.
struct FilterFactorySliders {
    int32_t value[kSliderCount] = {};
    bool read[kSliderCount] = {};
};

// Converts a Filter Factory text into sourceText. Each slider it reads is
// enabled with range 0..255 and the file's value as its default; the other
// control slots stay as they were. 0 converted; 2 it is not a usable Filter
// Factory text (sourceText becomes empty, the controls stay).
int convertFilterFactoryBytes(const uint8_t* data, size_t size, FilterDefinition& def,
                              FilterFactorySliders* sliders = nullptr);

// The same for a file; 1 when it cannot be opened (nothing changes).
int ConvertFilterFactory(FilterDefinition& def, const char* path, FilterFactorySliders* sliders = nullptr);

// ConvertFilterFactory, and the sliders read get the file's values as their
// current values too, as an import that is run or stored at once needs.
int ImportFilterFactory(FilterState& state, const char* path);

}  // namespace tessel
