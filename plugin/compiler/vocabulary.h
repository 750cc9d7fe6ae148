// The language's fixed vocabulary: keywords, named constants, predefined
// variables and built-in functions, each in its table order.
#pragma once

#include <cstdint>
#include <string_view>

#include "routine_ids.h"

namespace tessel {

struct NamedConstant {
    const char* name;
    int32_t value;
};

struct BuiltinFunction {
    const char* name;
    int arguments;
};

extern const NamedConstant kNamedConstants[23];
extern const char* const kPredefinedNames[30];        // slots 0-29
extern const BuiltinFunction kBuiltins[kBuiltinCount];  // index = RoutineTable entry

// Index in the table, or -1.
int findBuiltin(std::string_view name);
int findPredefined(std::string_view name);
const NamedConstant* findConstant(std::string_view name);

}  // namespace tessel
