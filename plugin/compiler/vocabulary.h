// The language's fixed vocabulary: keywords, named constants, predefined
// variables and built-in functions, each in its table order.
#pragma once

#include <cstdint>
#include <string_view>

#include "contracts/routine_ids.h"
#include "contracts/variable_block.h"

namespace tessel {

struct NamedConstant {
    const char* name;
    int32_t value;
};

// What a call leaves behind that the next pixel could see.
enum class PixelStateEffect {
    None,
    Storage,        // writes the storage area
    Random,         // uses the random generator
    AngleBase,      // changes the angle base
    ColourCache,    // uses the colour conversion cache
    ExtendedArray,  // may write the extended array (its read-only operations excepted)
};

// How the x86-64 generator makes a call.
enum class X64Inline {
    Call,         // calls the routine
    SliderRead,   // of a constant slider number: reads the slider value itself
    Convolution,  // the convolution of cnv_r, cnv_g and cnv_b, in the channel order
};

struct BuiltinFunction {
    const char* name;
    int arguments;
    PixelStateEffect stateEffect;
    X64Inline native;
};

extern const NamedConstant kNamedConstants[23];
extern const char* const kPredefinedNames[kNamedPredefinedSlots];  // index = slot
extern const BuiltinFunction kBuiltins[kBuiltinCount];             // index = RoutineTable entry

// Index in the table, or -1.
int findBuiltin(std::string_view name);
int findPredefined(std::string_view name);
const NamedConstant* findConstant(std::string_view name);

}  // namespace tessel
