// The vector row against the scalar row code: the same programs over rows
// of 1 to 17 pixels (and longer) in three and four planes, as a whole
// image, a selection and bands of two rows, give the same pixels, leave the
// same variables and the same loop count, whichever runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run/run_driver.h"
#include "run/tests/test_host.h"
#include "run/vector_support.h"

namespace tessel::test {
namespace {

#ifdef TESSEL_NATIVE_X64

// Hands out the same static object each time, so a reference from an earlier call sees the new
// state. Only the settings are reset here; the definition keeps the last program until compileInto
// replaces it.
FilterState& freshFilter() {
    static FilterState filter;
    filter.settings = FilterSettings{};
    return filter;
}

// allowedVectorLanes reads the variable anew at each call, so a change made here takes effect
// within the same process.
void limitVector(const char* limit) {
#ifdef _WIN32
    _putenv_s("TESSEL_VECTOR", limit);
#else
    // The last argument asks to overwrite; without it the second call would leave the first limit
    // in place.
    setenv("TESSEL_VECTOR", limit, 1);
#endif
}

// Bytes that reach 0, 255 and everything between, different in every pixel.
TestImage noisyImage(int32_t width, int32_t height, int32_t planes) {
    TestImage image = Image::blank(width, height, planes);
    // The seed depends only on width and planes (width 7 with 3 planes starts at 12397), so a
    // failing picture comes out the same when the test is repeated.
    uint32_t state = 12345u + static_cast<uint32_t>(width * 7 + planes);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t z = 0; z < planes; ++z) {
                // A linear congruential step; the unsigned product wraps modulo 2^32, which is
                // well defined.
                state = state * 1103515245u + 12345u;
                // Takes the upper half, because the low bits of such a generator repeat after
                // short periods.
                uint32_t v = state >> 16;
                // About a fifth of the bytes become 0 and a fifth 255, so the extremes are common:
                // v = 1000 gives 0, 1001 gives 255, and 1002 gives its low byte, 234.
                image.at(x, y)[z] = static_cast<uint8_t>(v % 5 == 0 ? 0 : v % 5 == 1 ? 255 : v);
            }
    return image;
}

// What one run leaves behind, copied out of the shared context because the next runWith fills that
// context again.
struct Outcome {
    // Must stay the first member: runWith initialises the members in this order, and the run has
    // to be over before the other two are read.
    HostRun run;
    VariableBlock vars;
    int32_t loopCounter;
};

// Both paths start from the same variables and loop count, so a difference between two outcomes
// comes from the row code and not from what an earlier run left.
Outcome runWith(FilterState& filter, const TestImage& image, const HostSetup& setup, const char* limit) {
    limitVector(limit);
    RunContext& context = testContext();
    // Each slot gets its own value, slot 3 holding 1003, so that a slot written by one path alone,
    // or swapped with another, shows up in the comparison.
    for (int k = 0; k < kVariableSlots; ++k) context.vars.slots[k] = 1000 + k;
    context.run.loopCounter = 0;
    // Braced initialisers are evaluated left to right, so runFilterOn finishes before the
    // variables and the loop counter are copied.
    Outcome o{runFilterOn(filter, image, setup), context.vars, context.run.loopCounter};
    // Lifts the cap again, so that an "off" from this call does not reach later code in the
    // process.
    limitVector("avx2");
    return o;
}

// Slider values and ranges for val: ordinary, reversed, of a wrapping span,
// of no span (the routine's domain error), and narrow.
void setSliders(FilterState& filter) {
    const int32_t values[kSliderCount] = {0, 37, 255, 128, 1, 200, 90, 255};
    // Pairs of lo and hi, one for each slider. The span of slider 2 is 4294967294, which wraps to
    // -2 in 32 bits; slider 3 has a span of 0, and slider 1 runs downwards from 255.
    const int32_t ranges[kSliderCount][2] = {
        {0, 255}, {255, 0}, {-2147483647, 2147483647}, {10, 10}, {0, 1}, {-7, 300}, {1000, -1000}, {0, 255}};
    for (int i = 0; i < kSliderCount; ++i) {
        filter.settings.ControlValues[i] = values[i];
        filter.definition.controls[i].lo = ranges[i][0];
        filter.definition.controls[i].hi = ranges[i][1];
    }
}

// A program and the words that name it in a failure message.
struct Case {
    const char* what;
    const char* source;
};

// Each program has a vector form; the edge values come from the channels
// through arithmetic that wraps.
const Case kVectorCases[] = {
    {"the benchmark's arithmetic",
     "R = (r * ctl(0) + g * ctl(1)) / 256; G = (g + ctl(2)) ^ (x & 255); B = b * 3 / 4 + y % 64;"},
    {"the benchmark's loop", "s = 0; for (k = 0; k < 20; k++) s = s + (r ^ k) * (k + 1); R = s / 210;"},
    {"wrapping products and sums", "a = r * 16843009 - 2147483647 * g + b * 8388608; R = a >> 24; G = a; B = a * a;"},
    {"division and remainder by values, 0 and -1 among them",
     "w = -2147483647 - (r & 1); q = (g & 3) - 1; R = (w / q) >> 24; G = w % q; B = (r * 16843009) / (b - 128) + "
     "(r * 16843009) % (b - 128) + x / (y - 1);"},
    {"division by constants",
     "a = r * 16843009 - 2147483647; R = a / 7 % 256; G = (a / -210) ^ (a % -3) ^ (a / 1000000007); B = a % 641 + "
     "a / 256 + a % 64 - a / -1 + a % -1 + a / 1 + a % 1 + a / -256 + a / 2147483647;"},
    {"shifts by 0, 31, 32, more and negative counts",
     "s = (r - 128) * 16777216 + g; R = (s << (g - 100)) + (s >> (b - 200)); G = (s << 31) >> 31; "
     "B = (s << 32) + (s >> 33) + (s >> 255) + (x << (y - 40)) + (s >> 0);"},
    {"comparisons as 0 and 1, !, ~ and -",
     "R = (r < g) + (r <= g) * 2 + (r > b) * 4 + (r >= b) * 8 + (r == x) * 16 + (r != y) * 32 + !(g - 5) * 64; G = "
     "~r & 255; B = -r + !!b;"},
    {"?:, && and || without effects",
     "R = r > g ? r - g : g - r; G = (x & 1) && (y & 1) ? 200 : 20; B = (r > 100 || g > 100) ? b : 255 - b;"},
    {"?:, && and || whose right sides assign",
     "t = 0; w = 1; R = r > 128 ? (t = r * 2) : (w = g); G = (r > 50 && (t = t + 1)) + (g > 50 || (w = w + 7)); "
     "B = t + w;"},
    {"if and else writing variables only some pixels write",
     "if (r > 128) { t = r * 2; R = t; } else if (g > 60) { w = g + x; G = w; } else B = 7;"},
    {"loops whose trip counts differ between lanes",
     "n = 0; k = r; while (k > 0) { k = k - (g + 1); n++; } R = n; G = k; s = 0; for (p = 0; p < (x & 7); p++) "
     "for (j = p; j < (r & 3) + p; j++) s += p * j - x; B = s;"},
    {"loops that reach the loop check's probe", "s = 0; for (k = 0; k < 1700 + (r & 7); k++) s += k ^ r; R = s;"},
    {"loops of the same trip count in every lane, inside an if and past the probe",
     "if (r > 100) { s = 0; for (k = 0; k < 5; k++) s += k * g; R = s; } t = 0; for (j = 1; j <= 1200; j++) t = j ^ r; "
     "G = t + j; for (k = 3; k < 3; k++) B = 0;"},
    {"min, max and abs",
     "R = min(r, g) + max(b, x); G = abs(r - 200) + abs(-2147483647 - (r & 1)) % 9; B = max(min(r * 1000, 255), 0);"},
    {"assignments, increments and their values",
     "a = r; a += g; a -= b; a *= 3; a ^= x; a |= 1; a &= 1023; a /= 3; c = (o = r + 1) * 2; e = a++ + ++a; "
     "q = g; f = q + (q = 7) * 2; h = (q = b) - q; R = a + c + o; G = e + f; B = a-- + h + --o;"},
    {"variables init sets and main only reads",
     "init { w = 77; q = -2147483647 - 1; } R = r * w / 100 + q / (g - 128) + q % (b - 128); G = w ^ g; B = q >> b;"},
    {"more variables than registers, some written by a few pixels",
     "a0 = r; a1 = g; a2 = b; a3 = x; a4 = y; a5 = r ^ g; a6 = g ^ b; a7 = a0 + a1; a8 = a2 * 3; a9 = a3 - a4; "
     "b0 = a5 | a6; b1 = a7 / 3; if (r > g) { b2 = a8 % 7; c0 = b2 + 1; } else b3 = a9 << 2; "
     "R = a0 + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + b0 + b1; G = (b1 > 10) ? b0 : a9; "
     "for (k = 0; k < (r & 3); k++) { b4 = k * a5; } B = a4 * 2;"},
    {"sliders", "R = ctl(0) * r / 255 + ctl(7); G = ctl(3) - g; B = val(0, 0, 255) * 0 + b;"},
    {"val of every slider, ranges reversed, empty and of wrapping spans",
     "R = val(0, 0, 255) + val(1, r, g) - val(2, -2147483647, 2147483647); G = val(3, b, r * 16843009) ^ val(4, x, y) "
     "^ val(5, 7, 7); B = val(6, r, 1000000 * g) + val(7, 0, 255);"},
    {"val under a mask and inside a loop",
     "if (r > 99) R = val(1, g, b); else G = val(4, r, 0); s = 0; for (k = 0; k < (b & 3); k++) s += val(5, k * r, "
     "255); "
     "B = s;"},
    {"src of neighbours, the band's edges and corners among them",
     "R = src(x + 1, y, 0); G = src(x, y + 1, 1); B = src(x - 1, y - 1, 2) + src(x, y, 3) / 2;"},
    {"src far outside, of wrapping coordinates and of the fourth plane",
     "R = src(x * 7 - 40, y * 3 - 2, 2) ^ src(-2147483647 - 1 + x, y, 0); G = src(2147483647 - x, 2147483647, 1) + "
     "src(x + 2147483647, y, 3); B = src(x / 2, 0, 3) - src(0, 0, 0);"},
    {"src under a mask, in a loop and of computed coordinates",
     "if (r > 128) R = src(x + (g & 3) - 1, y + (b & 1), 0); else G = src(x - 1, y, 1); s = 0; "
     "for (k = 0; k < (r & 3); k++) s += src(x + k, y - k, 2); B = s + src(r & 15, g & 3, 1);"},
    {"cnv of every channel, divisors that shift, divide and negate",
     "R = cnv_r(1, 2, 1, 2, 4, 2, 1, 2, 1, 16); G = cnv_g(-1, -1, -1, -1, 9, -1, -1, -1, -1, 1) + cnv_g(0, 0, 0, 0, "
     "0, 0, 0, 0, 1, -1); B = cnv_b(3, 0, -5, 7, 11, 0, -2, 1, 9, 7) ^ cnv_b(1, 1, 1, 1, 1, 1, 1, 1, 1, -4);"},
    {"cnv of weights whose sums wrap, under a mask",
     "if (r > 64) R = cnv_r(16843009, 0, 0, 0, 2147483647, 0, 0, 0, -2147483647, 3) >> 24; else G = cnv_g(1, 0, 1, "
     "0, 1, 0, 1, 0, 1, -65536) + cnv_b(0, 0, 0, 0, 1, 0, 0, 0, 0, 1);"},
};

// How the image reaches the filter: whole in one band; a selection away
// from the image's edges; bands of a few rows, copied by the host.
struct Delivery {
    const char* what;
    // Picture height, chosen to suit the delivery: the selection needs rows 1 to 4 with a row to
    // spare on either side, and 7 rows in bands of two end with a band of a single row.
    int32_t height;
    HostSetup setup;
};

std::vector<Delivery> deliveries(int32_t width) {
    std::vector<Delivery> d(3);
    d[0] = {"the whole image", 3, {}};
    d[1] = {"a selection", 6, {}};
    // The order is top, left, bottom, right: width 17 gives columns 1 to 15 of rows 1 to 4. Widths
    // 1 and 2 keep all their columns, since trimming both edges would leave an empty selection,
    // which means the whole image.
    d[1].setup.selection =
        Rect{1, static_cast<int16_t>(width > 2 ? 1 : 0), 5, static_cast<int16_t>(width > 2 ? width - 1 : width)};
    d[2] = {"bands of two rows", 7, {}};
    // The limit grows with the width, as 20 * (width + 4), so that wide pictures are banded like
    // narrow ones: 240 for 8 pixels, against a default of 67108864.
    d[2].setup.maxSpace = 2 * (2 * 4 + 2) * (width + 4);
    // The host copies its bands here, so the row code works on the host's buffers and not on the
    // pictures themselves.
    d[2].setup.copyBands = true;
    return d;
}

// Runs one compiled program twice for each mix of planes, width and delivery, first scalar and
// then vector, and compares everything the two runs leave. That makes 2 * 10 * 3 = 60 comparisons
// for a program.
void expectSameRuns(FilterState& filter, const char* what) {
    // The widths lie around multiples of the eight lanes: 7, 8 and 9 or 15, 16 and 17 fall just
    // short, fit, and spill over by one, while 100 is twelve full groups and four pixels.
    for (int32_t planes : {3, 4})
        for (int32_t width : {1, 2, 7, 8, 9, 15, 16, 17, 33, 100})
            for (const Delivery& delivery : deliveries(width)) {
                // Adds the program and the mix to the failures reported in the loop body, whose
                // own messages name no more than a pixel or a slot.
                SCOPED_TRACE(testing::Message()
                             << what << ", " << width << " pixels, " << planes << " planes, " << delivery.what);
                const TestImage image = noisyImage(width, delivery.height, planes);
                const Outcome scalar = runWith(filter, image, delivery.setup, "off");
                const Outcome vector = runWith(filter, image, delivery.setup, "avx2");
                // Fatal, because the pixels of a run that ended with an error say nothing about
                // the row code.
                ASSERT_EQ(scalar.run.result, 0);
                ASSERT_EQ(vector.run.result, 0);
                // Goes over the whole picture and not just the selection: the output began as a
                // copy of the source, so a vector row that writes past the selection's edge is
                // caught too.
                for (int32_t y = 0; y < delivery.height; ++y)
                    for (int32_t x = 0; x < width; ++x)
                        ASSERT_EQ(0, std::memcmp(scalar.run.output.at(x, y), vector.run.output.at(x, y),
                                                 static_cast<size_t>(planes)))
                            << "pixel " << x << "," << y;
                // Not fatal, so one pass lists all the slots that differ. A slot that neither path
                // wrote still holds 1000 + k in both.
                for (int k = 0; k < kVariableSlots; ++k)
                    EXPECT_EQ(scalar.vars.slots[k], vector.vars.slots[k]) << "slot " << k;
                EXPECT_EQ(scalar.loopCounter, vector.loopCounter);
                EXPECT_EQ(scalar.run.lastProgress, vector.run.lastProgress);
            }
}

TEST(VectorRow, GivesTheScalarRowsPixelsVariablesAndLoopCount) {
    // The limit in TESSEL_VECTOR counts here as well: started with "off" or "sse41", the test is
    // skipped on any processor.
    if (allowedVectorLanes() == 0) GTEST_SKIP() << "no AVX2 on this processor";
    for (const Case& c : kVectorCases) {
        FilterState& filter = freshFilter();
        compileInto(filter, c.source);
        // Comes after compileInto, so these ranges hold whatever the compile does to the controls.
        setSliders(filter);
        // Without a vector row both runs would take the scalar code and agree, and the comparison
        // would prove nothing.
        ASSERT_GE(filter.definition.x64Code.vectorRowEntry, 0) << c.what;
        expectSameRuns(filter, c.what);
    }
}

// Sections the vector row must leave to the scalar code: routines without a
// vector form, state carried between pixels, jumps out of loops.
TEST(VectorRow, IsNotMadeWithoutAnExactVectorForm) {
    // These programs are compiled but not run, so the test needs no AVX2 and has no skip. In t = t
    // + r, for example, each pixel needs the t of the one before, which lanes computed together do
    // not have.
    const Case cases[] = {
        {"a routine without a vector form", "R = sin(r);"},
        {"src of a computed plane", "R = src(x + 1, y, r & 3);"},
        {"src of the selection mask", "R = src(x, y, 4);"},
        {"val of a computed slider", "R = val(r & 7, 0, 255);"},
        {"cnv of a computed weight", "R = cnv_r(1, 1, 1, 1, r, 1, 1, 1, 1, 9);"},
        {"cnv of a divisor of 0", "R = cnv_g(1, 1, 1, 1, 1, 1, 1, 1, 1, 0);"},
        {"a variable carried to the next pixel", "t = t + r; R = t;"},
        {"break", "for (k = 0; k < 9; k++) if (k > r) break; R = k;"},
        {"the random generator", "R = rnd(0, 255);"},
    };
    for (const Case& c : cases) {
        FilterState& filter = freshFilter();
        compileInto(filter, c.source);
        // A compile error is already a failure in compileInto, so a -1 here cannot hide one. Not
        // fatal, so the remaining programs are still checked.
        EXPECT_EQ(filter.definition.x64Code.vectorRowEntry, -1) << c.what;
    }
}

#endif

}  // namespace
}  // namespace tessel::test
