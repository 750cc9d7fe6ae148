#include "compiler/vocabulary.h"

namespace tessel {

const NamedConstant kNamedConstants[23] = {
    {"D", 1024},   {"dmax", 1024}, {"dmin", 0},   {"mmin", 0},   {"cmax", 255}, {"rmax", 255},
    {"gmax", 255}, {"bmax", 255},  {"amax", 255}, {"imax", 255}, {"umax", 255}, {"vmax", 255},
    {"zmin", 0},   {"cmin", 0},    {"rmin", 0},   {"gmin", 0},   {"bmin", 0},   {"amin", 0},
    {"imin", 0},   {"umin", 0},    {"vmin", 0},   {"tmin", 0},   {"pmin", 0},
};

const char* const kPredefinedNames[kNamedPredefinedSlots] = {
#define TESSEL_PREDEFINED(slot, name) #name,
#include "contracts/predefined_variables.def"
#undef TESSEL_PREDEFINED
};

const BuiltinFunction kBuiltins[kBuiltinCount] = {
#define TESSEL_BUILTIN(name, arguments, routine, state, native) \
    {#name, arguments, PixelStateEffect::state, X64Inline::native},
#include "contracts/builtins.def"
#undef TESSEL_BUILTIN
};

int findBuiltin(std::string_view name) {
    for (int i = 0; i < kBuiltinCount; ++i)
        if (name == kBuiltins[i].name) return i;
    return -1;
}

int findPredefined(std::string_view name) {
    for (int i = 0; i < kNamedPredefinedSlots; ++i)
        if (name == kPredefinedNames[i]) return i;
    return -1;
}

// The result points into the static table, so it stays valid and must not be freed.
const NamedConstant* findConstant(std::string_view name) {
    for (const NamedConstant& c : kNamedConstants)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace tessel
