// The finding that a section carries nothing from pixel to pixel: programs
// that may run on every core, and the ways a program carries state.
#include <gtest/gtest.h>

#include <string>

#include "compiler/tests/compiler_test_support.h"
#include "contracts/parallel_permit.h"

namespace tessel::testing {
namespace {

struct Case {
    const char* source;
    bool main;
    const char* mainReason;  // "" when main is independent
    bool pass1;
};

constexpr const char* kReadFirst = "reads a variable before this pixel wrote it";

const Case kCases[] = {
    // Independent: only this pixel's values, constants from init, reads of
    // shared state that nothing changes.
    {"R = 255 - r; G = g; B = b;", true, "", true},
    {"init { k = ctl(0) + 1; } R = r * k / 2; G = src(x + 1, y, 1); B = cnv_b(1,1,1,1,1,1,1,1,1,9);", true, "", true},
    {"t = r + g; t = t / 2; R = t; G = t; B = get(3) + xarray(3, 0, 0, 0, 0);", true, "", true},
    {"if (r > 128) t = 1; else t = 0; R = t * 255;", true, "", true},
    {"for (n = 0; n < 4; n++) s = n; R = n;", true, "", true},
    {"s = 0; n = 0; while (n < 5) { s += n; n++; } R = s;", true, "", true},
    {"t = r > 9 ? (q = 1) : (q = 2); R = q;", true, "", true},
    {"a = 3; R = (a + 1) * a; G = sin(r) + dr(1, 0);", true, "", true},
    // Written on some paths only, then read: the next pixel could see it.
    {"if (r > 128) t = 1; R = t;", false, kReadFirst, true},
    {"while (r > 3) { t = 1; r = 0; } R = t;", false, kReadFirst, true},
    {"for (n = 0; n < r; n++) t = n; R = t;", false, kReadFirst, true},
    {"c = c + 1; R = c;", false, kReadFirst, true},
    {"c++; R = c;", false, kReadFirst, true},
    {"c += 1;", false, kReadFirst, true},
    {"r > 3 && (t = 1); R = t;", false, kReadFirst, true},
    {"R = t; t = r;", false, kReadFirst, true},
    // Either operand may be computed first.
    {"R = (t = r) + t;", false, kReadFirst, true},
    // Routines that change what later pixels see.
    {"put(r, 0); R = r;", false, "writes the storage area", true},
    {"R = rnd(0, 255);", false, "uses the random generator", true},
    {"rst(1); R = r;", false, "uses the random generator", true},
    {"setAngleBase(180); R = r;", false, "changes the angle base", true},
    {"R = hue(r, g, b);", false, "uses the colour conversion cache", true},
    {"setHLS(r, g, b);", false, "uses the colour conversion cache", true},
    {"R = xarray(2, 0, 0, 0, r);", false, "may write the extended array", true},
    {"op = 3; R = xarray(op, 0, 0, 0, 0);", false, "may write the extended array", true},
    {"R = sort(0, 4);", false, "writes the storage area", true},
    {"calcGamma(0, 255, 100); R = r;", false, "writes the storage area", true},
    {"R = lgt(r, g, b);", false, "uses the colour conversion cache", true},
    {"R = sat(r, g, b);", false, "uses the colour conversion cache", true},
    {"mcx86 { 0x90 } R = r;", false, "holds raw machine code", true},
    // A forward goto skips assignments; a backward one is refused.
    {"if (r) goto l1; t = 1; l1: R = t;", false, kReadFirst, true},
    {"t = 2; if (r) goto l1; t = 1; l1: R = t;", true, "", true},
    {"t = 1; l1: R = t; t = t + 1; if (t < 3) goto l1;", false, "writes variables and jumps back with goto", true},
    {"l1: R = r; if (R > 300) goto l1;", true, "", true},
};

TEST(PixelIndependence, MainSectionTable) {
    for (const Case& c : kCases) {
        Parsed p = parse(c.source);
        ASSERT_EQ(p.status, 0) << c.source;
        EXPECT_EQ(p.independence.main, c.main) << c.source;
        EXPECT_STREQ(p.independence.mainReason, c.mainReason) << c.source;
        EXPECT_EQ(p.independence.pass1, c.pass1) << c.source;
    }
}

// pass1 carries state like main does, and also through what its last
// pixel leaves for init1 and main.
TEST(PixelIndependence, Pass1Table) {
    struct Pass1Case {
        const char* source;
        bool pass1;
        const char* reason;
    } cases[] = {
        {"pass1 { t = r; R = t; } R = r;", true, ""},
        {"pass1 { t = r; } init1 { k = 2; } R = r * k;", true, ""},
        {"pass1 { put(r, 0); } R = get(0);", false, "writes the storage area"},
        {"pass1 { c = c + r; } R = r;", false, kReadFirst},
        {"pass1 { t = r; } init1 { k = t; } R = k;", false, "leaves variables that a later section reads"},
        {"pass1 { t = r; } R = t;", false, "leaves variables that a later section reads"},
        {"pass1 { R = r; } init1 { k = r; } R = k;", false, "leaves pixel values that init1 reads"},
        {"pass1 { R = r; } init1 { k = x + X; } R = k;", true, ""},
    };
    for (const Pass1Case& c : cases) {
        Parsed p = parse(c.source);
        ASSERT_EQ(p.status, 0) << c.source;
        EXPECT_EQ(p.independence.pass1, c.pass1) << c.source;
        EXPECT_STREQ(p.independence.pass1Reason, c.reason) << c.source;
    }
}

// The compile stores the finding with the code it was made for; code that
// changes afterwards (loaded from a file, say) runs without it.
TEST(PixelIndependence, PermitBelongsToItsCode) {
    Compiled independent = compile("R = 255 - r;");
    ASSERT_EQ(independent.status, 0);
    EXPECT_TRUE(currentPermit(independent.def()).main);
    FilterDefinition& def = independent.state->definition;
    {
        CodeWriteAccess code(def.codeBuffer);
        ASSERT_TRUE(code.granted());
        code[0] ^= 1;
    }
    EXPECT_FALSE(currentPermit(def).main);

    Compiled carrying = compile("c = c + 1; R = c;");
    ASSERT_EQ(carrying.status, 0);
    EXPECT_FALSE(currentPermit(carrying.def()).main);
}

}  // namespace
}  // namespace tessel::testing
