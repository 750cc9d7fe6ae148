#include "vocabulary.h"

namespace tessel {

const NamedConstant kNamedConstants[23] = {
    {"D", 1024},   {"dmax", 1024}, {"dmin", 0},   {"mmin", 0},  {"cmax", 255}, {"rmax", 255},
    {"gmax", 255}, {"bmax", 255},  {"amax", 255}, {"imax", 255}, {"umax", 255}, {"vmax", 255},
    {"zmin", 0},   {"cmin", 0},    {"rmin", 0},   {"gmin", 0},  {"bmin", 0},   {"amin", 0},
    {"imin", 0},   {"umin", 0},    {"vmin", 0},   {"tmin", 0},  {"pmin", 0},
};

const char* const kPredefinedNames[30] = {
    "R",   "G",   "B",   "A",   "r",   "g",   "b",   "a",   "i",   "u",
    "v",   "x",   "y",   "d",   "m",   "X",   "Y",   "Z",   "M",   "bgr",
    "bgg", "bgb", "fgr", "fgg", "fgb", "ccx", "ccy", "msk", "inpreview", "calcerr",
};

const BuiltinFunction kBuiltins[kBuiltinCount] = {
    {"abs", 1},    {"add", 3},     {"c2d", 2},    {"c2m", 2},     {"cnv_r", 10},
    {"cnv_g", 10}, {"cnv_b", 10},  {"ctl", 1},    {"cos", 1},     {"dif", 2},
    {"get", 1},    {"map", 2},     {"max", 2},    {"min", 2},     {"mix", 4},
    {"put", 2},    {"rad", 3},     {"rnd", 2},    {"r2x", 2},     {"r2y", 2},
    {"scl", 5},    {"sin", 1},     {"sqr", 1},    {"src", 3},     {"sub", 3},
    {"tan", 1},    {"val", 3},     {"setHLS", 3}, {"hue", 3},     {"lgt", 3},
    {"sat", 3},    {"dr", 2},      {"dg", 2},     {"db", 2},      {"da", 2},
    {"ds", 3},     {"chv", 1},     {"setCHV", 2}, {"calcGamma", 3}, {"sort", 2},
    {"xsrc", 4},   {"rst", 1},     {"clr", 2},    {"chk", 1},     {"pow", 3},
    {"setAngleBase", 1}, {"xmf", 4}, {"sel", 1},  {"cdp", 2},     {"gamma", 4},
    {"xarray", 5}, {"debug", 2},
};

int findBuiltin(std::string_view name) {
    for (int i = 0; i < kBuiltinCount; ++i)
        if (name == kBuiltins[i].name) return i;
    return -1;
}

int findPredefined(std::string_view name) {
    for (int i = 0; i < 30; ++i)
        if (name == kPredefinedNames[i]) return i;
    return -1;
}

const NamedConstant* findConstant(std::string_view name) {
    for (const NamedConstant& c : kNamedConstants)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace tessel
