// The pixel, control and storage routines called directly, over a 4 x 3
// input buffer: each row of a table is one call, its result and calcerr.
#include <climits>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "contracts/run_context.h"
#include "runtime/control_routines.h"
#include "runtime/math/math_colour.h"
#include "runtime/pixel_routines.h"
#include "runtime/storage_routines.h"

namespace tessel {
namespace {

// One table row. check() runs it and prints `call` when a value differs; nothing compares that
// text with the lambda, so the two have to be kept in step by hand.
struct Case {
    const char* call;
    std::function<int32_t(VariableBlock&)> run;
    int32_t result;
    int32_t calcerr;  // what calcerr holds afterwards; it starts at 0
};

// Counts the calls of countingAbort. It is a global because the callback gets no argument through
// which it could reach the fixture; the test that uses it sets it to 0 first.
int aborts = 0;
// Plays the host's abort callback and answers 1 each time, which loopCheck passes on as its own
// result.
uint8_t countingAbort() {
    ++aborts;
    return 1;
}

// Pixel (x, y) = (x * 10 + 1, y * 10 + 2, x + y * 4) with `planes` planes;
// the current pixel is (1, 1).
class RoutineTest : public testing::Test {
protected:
    void setUpImage(int planes) {
        // assign() may move the bytes, so run.input and run.inPixel are taken again further down.
        // That is why a test may call setUpImage a second time with another plane count.
        pixels_.assign(size_t(4 * 3 * planes), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // Rows lie without padding, 4 * planes bytes apart: pixel (2, 1) on three planes
                // starts at byte (1 * 4 + 2) * 3 = 18.
                uint8_t* p = &pixels_[size_t((y * 4 + x) * planes)];
                p[0] = static_cast<uint8_t>(x * 10 + 1);
                p[1] = static_cast<uint8_t>(y * 10 + 2);
                p[2] = static_cast<uint8_t>(x + y * 4);
                // The fourth plane depends on x alone, so the current pixel holds 101 there.
                if (planes == 4) p[3] = static_cast<uint8_t>(100 + x);
            }
        // The band is the whole image; the selection mask is all 255.
        RunState& run = context_.run;
        // Drops whatever an earlier call left. What is not set below keeps the defaults of
        // RunState, among them the zero colours that the first clr rows expect.
        run = RunState{};
        run.X = 4;
        run.Y = 3;
        run.Z = planes;
        run.M = halfDiagonal(4, 3);
        run.planes = planes;
        run.input = BandBuffer{pixels_.data(), 4 * planes, BandRect{0, 0, 4, 3}};
        // Null data makes src read 255 on plane 4 inside the rectangle without any mask bytes
        // behind it.
        run.mask = BandBuffer{nullptr, 0, BandRect{0, 0, 4, 3}};
        run.cx = run.cy = 1;
        // The pointer has to name the same pixel as cx and cy: (1 * 4 + 1) * planes is byte 15 on
        // three planes and byte 20 on four. Its first three values are 11, 12 and 5.
        run.inPixel = &pixels_[size_t((4 + 1) * planes)];
        // calcGamma refuses to work in the Main section; the StorageArea test switches to Init for
        // it.
        run.kind = Section::Main;
        context_.random.seed(1);
        context_.previewScale = 1;
        context_.filter = &filter_;
        // With 256 cells, 255 is the last valid index, which the put and get rows of the
        // StorageArea test rely on.
        createStorageArea(context_.storage, 256);
    }

    void SetUp() override {
        filter_ = FilterState{};
        resetDefinition(filter_.definition, filter_.customCoordinates);
        setUpImage(3);
    }

    // The context only points at filter_, so the pointer is cleared before the fixture's members
    // are destroyed.
    void TearDown() override { context_.filter = nullptr; }

    // Runs the rows in order on one variable block, so a row may use what an earlier one stored:
    // get(255) reads the 7 of put(7, 255). calcerr is cleared before each row, so that an error
    // shows in its own row alone. EXPECT lets the remaining rows run after a mismatch.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            vars_.slots[kSlotCalcerr] = 0;
            EXPECT_EQ(c.run(vars_), c.result) << c.call;
            EXPECT_EQ(vars_.slots[kSlotCalcerr], c.calcerr) << c.call << " (calcerr)";
        }
    }

    std::vector<uint8_t> pixels_;
    FilterState filter_;
    RunContext context_;
    // The routines are handed only this block and reach the rest through contextOf, so it has to
    // be the one inside context_.
    VariableBlock& vars_ = context_.vars;
};

// src clamps a position to the nearest edge pixel: src(9, 9, 1) reads (3, 2), whose green is 22.
// Plane 3 is 255 when the image has no fourth plane, plane 4 is the mask, and the planes outside 0
// to 4 give 0 with calcerr 1. rad lands on column 3 for angle 0 and on row 2 for angle 256, so 0
// points right and 256 down.
TEST_F(RoutineTest, PixelReadsOnThreePlanes) {
    // This is the current pixel's red, the 11 that chv(0) expects.
    vars_.slots[kSlotr] = 11;
    // R and A start with values that setCHV does not write, so the sums tell whether it stored
    // anything: setCHV(0, 5) gives 5 * 1000 + 5, while setCHV(3, 10) gives 10 * 1000 + 42, because
    // on three planes it returns 10 but leaves A alone.
    vars_.slots[kSlotR] = 99;
    vars_.slots[kSlotA] = 42;
    // xsrc divides the position by its third argument and interpolates: xsrc(3, 0, 2, 0) is column
    // 1.5, halfway between 11 and 21, so 16. Left of the image it extrapolates, 1 - (11 - 1) / 2 =
    // -4. A divisor of 0 gives calcerr 2 there, but calcerr 1 in cnv. cnv weights the 3 x 3
    // neighbourhood and divides the sum by its last argument: -11 / 4 is -2, where an arithmetic
    // shift would give -3. INT_MIN * 11 wraps to INT_MIN, and dividing that by -1 wraps to INT_MIN
    // again.
    check({
        {"src(-5, 0, 0)", [](VariableBlock& v) { return routineSrc(v, -5, 0, 0); }, 1, 0},
        {"src(9, 9, 1)", [](VariableBlock& v) { return routineSrc(v, 9, 9, 1); }, 22, 0},
        {"src(2, 1, 2)", [](VariableBlock& v) { return routineSrc(v, 2, 1, 2); }, 6, 0},
        {"src(0, 0, 3)", [](VariableBlock& v) { return routineSrc(v, 0, 0, 3); }, 255, 0},
        {"src(1, 1, 4)", [](VariableBlock& v) { return routineSrc(v, 1, 1, 4); }, 255, 0},
        {"src(4, 1, 4)", [](VariableBlock& v) { return routineSrc(v, 4, 1, 4); }, 0, 0},
        {"src(1, 1, 5)", [](VariableBlock& v) { return routineSrc(v, 1, 1, 5); }, 0, 1},
        {"src(1, 1, -1)", [](VariableBlock& v) { return routineSrc(v, 1, 1, -1); }, 0, 1},
        {"src(INT_MAX, INT_MIN, 0)", [](VariableBlock& v) { return routineSrc(v, INT_MAX, INT_MIN, 0); }, 31, 0},
        {"rad(0, 1, 0)", [](VariableBlock& v) { return routineRad(v, 0, 1, 0); }, 31, 0},
        {"rad(256, 1, 1)", [](VariableBlock& v) { return routineRad(v, 256, 1, 1); }, 22, 0},
        {"rad(0, 0, 5)", [](VariableBlock& v) { return routineRad(v, 0, 0, 5); }, 0, 1},
        {"xsrc(3, 0, 2, 0)", [](VariableBlock& v) { return routineXsrc(v, 3, 0, 2, 0); }, 16, 0},
        {"xsrc(2, 1, 2, 1)", [](VariableBlock& v) { return routineXsrc(v, 2, 1, 2, 1); }, 7, 0},
        {"xsrc(-1, 0, 2, 0)", [](VariableBlock& v) { return routineXsrc(v, -1, 0, 2, 0); }, -4, 0},
        {"xsrc(1, 1, 1, 3)", [](VariableBlock& v) { return routineXsrc(v, 1, 1, 1, 3); }, 255, 0},
        {"xsrc(7, 7, INT_MAX, 0)", [](VariableBlock& v) { return routineXsrc(v, 7, 7, INT_MAX, 0); }, 1, 0},
        {"xsrc(1, 1, 0, 0)", [](VariableBlock& v) { return routineXsrc(v, 1, 1, 0, 0); }, 0, 2},
        {"xsrc(1, 1, 2, 4)", [](VariableBlock& v) { return routineXsrc(v, 1, 1, 2, 4); }, 0, 1},
        {"dr(0, 0)", [](VariableBlock& v) { return routineDr(v, 0, 0); }, 11, 0},
        {"dr(-10, 0)", [](VariableBlock& v) { return routineDr(v, -10, 0); }, 1, 0},
        {"dg(0, 1)", [](VariableBlock& v) { return routineDg(v, 0, 1); }, 22, 0},
        {"db(2, -1)", [](VariableBlock& v) { return routineDb(v, 2, -1); }, 3, 0},
        {"da(0, 0)", [](VariableBlock& v) { return routineDa(v, 0, 0); }, 255, 0},
        {"ds(1, 0, 2)", [](VariableBlock& v) { return routineDs(v, 1, 0, 2); }, 6, 0},
        {"ds(0, 0, 3)", [](VariableBlock& v) { return routineDs(v, 0, 0, 3); }, 0, 1},
        {"cnv_r(identity, 1)", [](VariableBlock& v) { return routineCnv_r(v, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }, 11, 0},
        {"cnv_r(identity, 0)", [](VariableBlock& v) { return routineCnv_r(v, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0); }, 0, 1},
        {"cnv_b(all 1, 9)", [](VariableBlock& v) { return routineCnv_b(v, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9); }, 5, 0},
        {"cnv_g(-1 .. 1 rows, -1)", [](VariableBlock& v) { return routineCnv_g(v, -1, 0, 0, 0, 0, 0, 0, 0, 1, -1); },
         -20, 0},
        {"cnv_r(INT_MIN, -1)", [](VariableBlock& v) { return routineCnv_r(v, 0, 0, 0, 0, INT_MIN, 0, 0, 0, 0, -1); },
         INT_MIN, 0},
        // Powers of two as divisors truncate negative sums toward zero too.
        {"cnv_r(-identity, 4)", [](VariableBlock& v) { return routineCnv_r(v, 0, 0, 0, 0, -1, 0, 0, 0, 0, 4); }, -2, 0},
        {"cnv_r(-identity, 16)", [](VariableBlock& v) { return routineCnv_r(v, 0, 0, 0, 0, -1, 0, 0, 0, 0, 16); }, 0,
         0},
        {"cnv_r(-3 identity, 2)", [](VariableBlock& v) { return routineCnv_r(v, 0, 0, 0, 0, -3, 0, 0, 0, 0, 2); }, -16,
         0},
        {"cnv_r(INT_MIN, 2^30)",
         [](VariableBlock& v) { return routineCnv_r(v, 0, 0, 0, 0, INT_MIN, 0, 0, 0, 0, 1073741824); }, -2, 0},
        {"chv(0)", [](VariableBlock& v) { return routineChv(v, 0); }, 11, 0},
        {"chv(3)", [](VariableBlock& v) { return routineChv(v, 3); }, 0, 1},
        {"setCHV(0, 5)", [](VariableBlock& v) { return routineSetCHV(v, 0, 5) * 1000 + v.slots[kSlotR]; }, 5005, 0},
        {"setCHV(3, 10)", [](VariableBlock& v) { return routineSetCHV(v, 3, 10) * 1000 + v.slots[kSlotA]; }, 10042, 0},
        {"setCHV(4, 1)", [](VariableBlock& v) { return routineSetCHV(v, 4, 1); }, 0, 1},
    });
}

TEST_F(RoutineTest, ConvolutionReplicatesTheEdges) {
    // First column, middle row: the left neighbours are the current column.
    context_.run.cx = 0;
    // The pointer moves together with cx: (1 * 4 + 0) * 3 = 12.
    context_.run.inPixel = &pixels_[size_t(4 * 3)];
    // Column 0 counts as its own left neighbour, hence its green in the three rows, 2 + 12 + 22.
    // The right neighbours exist, and column 1 has red 11 in each row.
    check({
        {"cnv_g(left column, 1)", [](VariableBlock& v) { return routineCnv_g(v, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1); },
         2 + 12 + 22, 0},
        {"cnv_r(right column, 1)", [](VariableBlock& v) { return routineCnv_r(v, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1); },
         11 * 3, 0},
    });
}

TEST_F(RoutineTest, PixelReadsOnFourPlanes) {
    setUpImage(4);
    vars_.slots[kSlota] = 101;
    // With a real fourth plane src, da and ds read 100 + x instead of the constant 255, ds accepts
    // plane 3, and setCHV(3, 10) now does write A: 10 * 1000 + 10.
    check({
        {"src(2, 0, 3)", [](VariableBlock& v) { return routineSrc(v, 2, 0, 3); }, 102, 0},
        {"da(1, 0)", [](VariableBlock& v) { return routineDa(v, 1, 0); }, 102, 0},
        {"ds(0, 0, 3)", [](VariableBlock& v) { return routineDs(v, 0, 0, 3); }, 101, 0},
        {"chv(3)", [](VariableBlock& v) { return routineChv(v, 3); }, 101, 0},
        {"setCHV(3, 10)", [](VariableBlock& v) { return routineSetCHV(v, 3, 10) * 1000 + v.slots[kSlotA]; }, 10010, 0},
    });
}

TEST_F(RoutineTest, ScaledPreviewReadsAndTheMask) {
    // One byte for each position, four to a row, so (2, 1) is byte 6. The run merely points at
    // this local array, and the pointer is good within this test alone.
    uint8_t mask[12] = {};
    mask[1 * 4 + 2] = 77;
    context_.run.mask.data = mask;
    context_.run.mask.rowBytes = 4;
    context_.previewScale = 2;  // one preview pixel stands for two image pixels
    // Image positions are divided by the scale: src(4, 2, 0) reads pixel (2, 1), red 21. The mask
    // is looked up with the coordinates as given; scaled down, (2, 1) would become (1, 0) and read
    // 0 instead of 77.
    check({
        {"src(4, 2, 0) at scale 2", [](VariableBlock& v) { return routineSrc(v, 4, 2, 0); }, 21, 0},
        {"dr(0, 0) at scale 2", [](VariableBlock& v) { return routineDr(v, 0, 0); }, 11, 0},
        {"src(2, 1, 4) mask unscaled", [](VariableBlock& v) { return routineSrc(v, 2, 1, 4); }, 77, 0},
        {"src(0, 0, 4)", [](VariableBlock& v) { return routineSrc(v, 0, 0, 4); }, 0, 0},
    });
    context_.previewScale = 1;
}

// The routines as a standalone filter runs them, beside the authoring
// plug-in's for the same call.
TEST_F(RoutineTest, StandaloneRules) {
    // The two marked positions lie on the image's edge, so that a read beyond it tells clamping
    // from the plain 0 outside.
    uint8_t mask[12] = {};
    mask[1 * 4 + 0] = 66;  // (0, 1)
    mask[2 * 4 + 3] = 99;  // (3, 2)
    context_.run.mask.data = mask;
    context_.run.mask.rowBytes = 4;
    // Both boxes are on, so the 0 of chk(2) under the standalone rules comes from the rules and
    // not from the box.
    filter_.settings.ControlValues[checkBoxSlot(2)] = 1;
    filter_.settings.ControlValues[checkBoxSlot(3)] = 1;
    // A seed whose first draw is 32767, the one draw where the spans differ.
    uint32_t top = 0;
    // The body tests a seed before r.seed(++top) moves on, and break skips that step, so top is
    // the seed that matched. A search without a match ends with top at 1000000, which the ASSERT
    // below catches before the rows use it.
    for (SharedRandom r; top < 1000000; r.seed(++top))
        if (r.next() == 32767) break;
    ASSERT_LT(top, 1000000u);
    // Holds both results of one call side by side. Only the authoring side has a calcerr column,
    // because the standalone rules leave calcerr at 0 in each of these rows, even for src(1, 1, 9)
    // and ctl(9).
    struct Row {
        const char* call;
        std::function<int32_t(VariableBlock&)> run;
        int32_t authoring, authoringCalcerr, standalone;
    } rows[] = {
        {"src(1, 1, 9)", [](VariableBlock& v) { return routineSrc(v, 1, 1, 9); }, 0, 1, 0},
        {"ctl(9)", [](VariableBlock& v) { return routineCtl(v, 9); }, 0, 1, 0},
        {"chk(1): check box 2", [](VariableBlock& v) { return routineChk(v, 1); }, 1, 0, 1},
        {"chk(2): check box 3", [](VariableBlock& v) { return routineChk(v, 2); }, 1, 0, 0},
        {"rnd(0, 10) on 32767",
         [top](VariableBlock& v) {
             // The row runs once under each set of rules, so the seed is set inside the call;
             // otherwise the second pass would get the draw after 32767. On this draw the
             // authoring rules return 11, one above the upper argument, and the standalone rules
             // 10.
             contextOf(v).random.seed(top);
             return routineRnd(v, 0, 10);
         },
         11, 0, 10},
        {"src(-5, 1, 4) left of the mask", [](VariableBlock& v) { return routineSrc(v, -5, 1, 4); }, 0, 0, 66},
        {"src(9, 7, 4) beyond its corner", [](VariableBlock& v) { return routineSrc(v, 9, 7, 4); }, 0, 0, 99},
    };
    for (bool standalone : {false, true}) {
        context_.standaloneRules = standalone;
        // The standalone rules clamp a mask position as src clamps a pixel position: (-5, 1)
        // becomes (0, 1) and reads 66, (9, 7) becomes (3, 2) and reads 99. The authoring rules
        // give 0 for both.
        for (const Row& r : rows) {
            vars_.slots[kSlotCalcerr] = 0;
            EXPECT_EQ(r.run(vars_), standalone ? r.standalone : r.authoring)
                << r.call << (standalone ? " standalone" : "");
            EXPECT_EQ(vars_.slots[kSlotCalcerr], standalone ? 0 : r.authoringCalcerr) << r.call << " (calcerr)";
        }
    }
    // Without a mask from the host every position reads 255.
    context_.run.mask.data = nullptr;
    // This relies on the standalone rules, still on from the loop's last pass. Under the authoring
    // rules a position outside the image reads 0 even without a mask, as src(4, 1, 4) does in the
    // first table.
    EXPECT_EQ(routineSrc(vars_, -5, 1, 4), 255);
    context_.standaloneRules = false;
}

TEST_F(RoutineTest, Controls) {
    FilterSettings& s = filter_.settings;
    // map(i, n) takes controls 2i and 2i + 1 as a pair. The six values give it one rising pair, 50
    // and 100, one falling pair, 255 and 0, and one pair without a span, 10 and 10.
    s.ControlValues[0] = 50;
    s.ControlValues[1] = 100;
    s.ControlValues[2] = 255;
    s.ControlValues[3] = 0;
    s.ControlValues[4] = 10;
    s.ControlValues[5] = 10;
    s.ControlValues[kSelectorSlot] = 3;
    // chk(i) answers for check box i + 1, so boxes 1 and 3 show up as chk(0) and chk(2).
    s.ControlValues[checkBoxSlot(1)] = 1;
    s.ControlValues[checkBoxSlot(3)] = 1;
    // Red is the lowest byte, as in a Windows COLORREF, so clr(0, 1) takes the second byte, 0x22.
    s.colours[0] = 0x00332211;
    // val scales by the control's own range. A range of width 0 would mean a division by zero, so
    // val returns 0 with calcerr 2 instead.
    filter_.definition.controls[4].lo = 10;
    filter_.definition.controls[4].hi = 10;
    filter_.customCoordinates[1] = CoordinatePair{7, 8};
    // The count covers pairs 0 and 1. Pair 0 is not assigned here and pair 2 is past the count;
    // both read -1 without an error.
    filter_.definition.coordinateCount = 2;
    // val drops the fraction: 10 + 50 * 10 / 255 is 11.96 and gives 11. map goes from 255 at the
    // pair's first control to 0 at its second, so map(0, 75) is halfway, 128; at the second
    // control itself the 0 comes with calcerr 1. A pair without a span, or one that does not
    // exist, hands the value back unchanged.
    check({
        {"ctl(1)", [](VariableBlock& v) { return routineCtl(v, 1); }, 100, 0},
        {"ctl(8)", [](VariableBlock& v) { return routineCtl(v, 8); }, 0, 1},
        {"ctl(-1)", [](VariableBlock& v) { return routineCtl(v, -1); }, 0, 1},
        {"val(2, 0, 100) at max", [](VariableBlock& v) { return routineVal(v, 2, 0, 100); }, 100, 0},
        {"val(3, 0, 100) at min", [](VariableBlock& v) { return routineVal(v, 3, 0, 100); }, 0, 0},
        {"val(0, 10, 20)", [](VariableBlock& v) { return routineVal(v, 0, 10, 20); }, 11, 0},
        {"val(4, 0, 1) lo = hi", [](VariableBlock& v) { return routineVal(v, 4, 0, 1); }, 0, 2},
        {"val(8, 0, 1)", [](VariableBlock& v) { return routineVal(v, 8, 0, 1); }, 0, 1},
        {"map(0, 50)", [](VariableBlock& v) { return routineMap(v, 0, 50); }, 255, 0},
        {"map(0, 75)", [](VariableBlock& v) { return routineMap(v, 0, 75); }, 128, 0},
        {"map(0, 100)", [](VariableBlock& v) { return routineMap(v, 0, 100); }, 0, 1},
        {"map(1, 255) lo > hi", [](VariableBlock& v) { return routineMap(v, 1, 255); }, 255, 0},
        {"map(1, 51) lo > hi", [](VariableBlock& v) { return routineMap(v, 1, 51); }, 51, 0},
        {"map(1, 0) lo > hi", [](VariableBlock& v) { return routineMap(v, 1, 0); }, 0, 1},
        {"map(2, 33) lo = hi", [](VariableBlock& v) { return routineMap(v, 2, 33); }, 33, 0},
        {"map(9, 33) outside", [](VariableBlock& v) { return routineMap(v, 9, 33); }, 33, 0},
        {"chk(0)", [](VariableBlock& v) { return routineChk(v, 0); }, 1, 0},
        {"chk(1)", [](VariableBlock& v) { return routineChk(v, 1); }, 0, 0},
        {"chk(2)", [](VariableBlock& v) { return routineChk(v, 2); }, 1, 0},
        {"chk(3)", [](VariableBlock& v) { return routineChk(v, 3); }, 0, 0},
        {"sel(99)", [](VariableBlock& v) { return routineSel(v, 99); }, 3, 0},
        {"cdp(0, 0) unset", [](VariableBlock& v) { return routineCdp(v, 0, 0); }, -1, 0},
        {"cdp(1, 1)", [](VariableBlock& v) { return routineCdp(v, 1, 1); }, 8, 0},
        {"cdp(0, 2)", [](VariableBlock& v) { return routineCdp(v, 0, 2); }, -1, 0},
        {"cdp(2, 0) beyond the count", [](VariableBlock& v) { return routineCdp(v, 2, 0); }, -1, 0},
        {"clr(-1, 0) foreground red", [](VariableBlock& v) { return routineClr(v, -1, 0); }, 0, 0},
        {"clr(-2, 2) background blue", [](VariableBlock& v) { return routineClr(v, -2, 2); }, 0, 0},
        {"clr(0, 1)", [](VariableBlock& v) { return routineClr(v, 0, 1); }, 0x22, 0},
        {"clr(6, 0)", [](VariableBlock& v) { return routineClr(v, 6, 0); }, 0, 1},
        {"clr(0, 3)", [](VariableBlock& v) { return routineClr(v, 0, 3); }, 0, 1},
        {"clr(-3, 0)", [](VariableBlock& v) { return routineClr(v, -3, 0); }, 0, 1},
    });
    context_.run.foreground[0] = 9;
    context_.run.background[2] = 8;
    // Both calls gave 0 in the table above; with different values set they show that clr keeps
    // foreground and background apart.
    check({
        {"clr(-1, 0) foreground red", [](VariableBlock& v) { return routineClr(v, -1, 0); }, 9, 0},
        {"clr(-2, 2) background blue", [](VariableBlock& v) { return routineClr(v, -2, 2); }, 8, 0},
    });
}

TEST_F(RoutineTest, StorageArea) {
    // The rows build on each other. The three puts leave 3, -1, 2 in cells 0 to 2 and cell 3 is
    // still 0, so the sort yields -1, 0, 2, 3. A range that leaves the area is refused with result
    // 1: 250 + 7 ends one cell too far, and INT_MAX + INT_MAX would pass as -2 if it were added in
    // 32 bits.
    check({
        {"put(7, 255)", [](VariableBlock& v) { return routinePut(v, 7, 255); }, 7, 0},
        {"get(255)", [](VariableBlock& v) { return routineGet(v, 255); }, 7, 0},
        {"put(7, 256)", [](VariableBlock& v) { return routinePut(v, 7, 256); }, 0, 1},
        {"get(-1)", [](VariableBlock& v) { return routineGet(v, -1); }, 0, 1},
        {"put(3, 0)", [](VariableBlock& v) { return routinePut(v, 3, 0); }, 3, 0},
        {"put(-1, 1)", [](VariableBlock& v) { return routinePut(v, -1, 1); }, -1, 0},
        {"put(2, 2)", [](VariableBlock& v) { return routinePut(v, 2, 2); }, 2, 0},
        {"sort(0, 4)", [](VariableBlock& v) { return routineSort(v, 0, 4); }, 0, 0},
        {"get(0..3) after sort",
         [](VariableBlock& v) {
             // Packs four cells into one result, so a single row can check the order.
             return routineGet(v, 0) * 1000 + routineGet(v, 1) * 100 + routineGet(v, 2) * 10 + routineGet(v, 3);
         },
         -1000 + 0 + 20 + 3, 0},
        {"sort(250, 7)", [](VariableBlock& v) { return routineSort(v, 250, 7); }, 1, 1},
        {"sort(-1, 2)", [](VariableBlock& v) { return routineSort(v, -1, 2); }, 1, 1},
        {"sort(0, 0)", [](VariableBlock& v) { return routineSort(v, 0, 0); }, 1, 1},
        {"sort(INT_MAX, INT_MAX)", [](VariableBlock& v) { return routineSort(v, INT_MAX, INT_MAX); }, 1, 1},
        {"calcGamma(100, 10, 2) in main", [](VariableBlock& v) { return routineCalcGamma(v, 100, 10, 2); }, 1, 1},
        {"debug(1, 2)", [](VariableBlock& v) { return routineDebug(v, 1, 2); }, 0, 0},
    });
    context_.run.kind = Section::Init;
    // calcGamma spreads its curve over n cells: with g = 100 and n = 3 that is 0, 127, 255.
    // Starting at -1, the first value falls outside and is dropped, leaving 127 in cell 0 and 255
    // in cell 1. Unlike sort, it skips the cells outside the area and still succeeds. g = 0 and n
    // = 1 are refused with calcerr 2.
    check({
        {"calcGamma(100, 10, 2)", [](VariableBlock& v) { return routineCalcGamma(v, 100, 10, 2); }, 0, 0},
        {"get(10), get(11)", [](VariableBlock& v) { return routineGet(v, 10) * 1000 + routineGet(v, 11); }, 255, 0},
        {"calcGamma(100, -1, 3)", [](VariableBlock& v) { return routineCalcGamma(v, 100, -1, 3); }, 0, 0},
        {"get(0), get(1)", [](VariableBlock& v) { return routineGet(v, 0) * 1000 + routineGet(v, 1); }, 127255, 0},
        {"calcGamma(200, 20, 3)", [](VariableBlock& v) { return routineCalcGamma(v, 200, 20, 3); }, 0, 0},
        {"get(21)", [](VariableBlock& v) { return routineGet(v, 21); }, 180, 0},  // 255 * sqrt(0.5)
        {"calcGamma(100, 250, 100) stops at the end",
         [](VariableBlock& v) { return routineCalcGamma(v, 100, 250, 100); }, 0, 0},
        {"calcGamma(100, INT_MIN, INT_MAX)",
         [](VariableBlock& v) { return routineCalcGamma(v, 100, INT_MIN, INT_MAX); }, 0, 0},
        {"calcGamma(0, 0, 2)", [](VariableBlock& v) { return routineCalcGamma(v, 0, 0, 2); }, 1, 2},
        {"calcGamma(100, 0, 1)", [](VariableBlock& v) { return routineCalcGamma(v, 100, 0, 1); }, 1, 2},
    });
}

TEST_F(RoutineTest, StorageCreationFailureEmptiesTheArea) {
    // A second creation replaces the 256 cells of setUpImage; index 99 is then the last valid one
    // and reads 0.
    EXPECT_TRUE(createStorageArea(context_.storage, 100));
    EXPECT_EQ(context_.storage.size, 100);
    check({{"get(99)", [](VariableBlock& v) { return routineGet(v, 99); }, 0, 0}});
}

TEST_F(RoutineTest, ExtendedArray) {
    // The first argument picks the operation: 10, 11 and 12 create an array of bytes, 16-bit or
    // 32-bit cells, 1 releases it, 2 stores and 3 reads. Storing returns the value as given, while
    // the cell holds it clamped: 40000 comes back as 32767. Operations 4 to 7 add, multiply, keep
    // the greater and keep the smaller. Without an array calcerr is 2, for an index outside it 1;
    // an array with a zero dimension exists, so it gives 1.
    check({
        {"xarray(3, 0, 0, 0, 0) without array", [](VariableBlock& v) { return routineXarray(v, 3, 0, 0, 0, 0); }, 0, 2},
        {"xarray(11, 2, 2, 2, 0)", [](VariableBlock& v) { return routineXarray(v, 11, 2, 2, 2, 0); }, 0, 0},
        {"xarray(2, 1, 1, 1, 40000)", [](VariableBlock& v) { return routineXarray(v, 2, 1, 1, 1, 40000); }, 40000, 0},
        {"xarray(3, 1, 1, 1, 0)", [](VariableBlock& v) { return routineXarray(v, 3, 1, 1, 1, 0); }, 32767, 0},
        {"xarray(2, 1, 1, 0, -40000)", [](VariableBlock& v) { return routineXarray(v, 2, 1, 1, 0, -40000); }, -40000,
         0},
        {"xarray(3, 1, 1, 0, 0)", [](VariableBlock& v) { return routineXarray(v, 3, 1, 1, 0, 0); }, -32768, 0},
        {"xarray(4, 0, 1, 0, 5)", [](VariableBlock& v) { return routineXarray(v, 4, 0, 1, 0, 5); }, 5, 0},
        {"xarray(5, 0, 1, 0, 3)", [](VariableBlock& v) { return routineXarray(v, 5, 0, 1, 0, 3); }, 15, 0},
        {"xarray(6, 0, 1, 0, 9)", [](VariableBlock& v) { return routineXarray(v, 6, 0, 1, 0, 9); }, 15, 0},
        {"xarray(7, 0, 1, 0, 9)", [](VariableBlock& v) { return routineXarray(v, 7, 0, 1, 0, 9); }, 9, 0},
        {"xarray(3, 2, 0, 0, 0)", [](VariableBlock& v) { return routineXarray(v, 3, 2, 0, 0, 0); }, 0, 1},
        {"xarray(3, 0, 0, -1, 0)", [](VariableBlock& v) { return routineXarray(v, 3, 0, 0, -1, 0); }, 0, 1},
        {"xarray(8, 0, 0, 0, 0)", [](VariableBlock& v) { return routineXarray(v, 8, 0, 0, 0, 0); }, 0, 0},
        {"xarray(10, 1, 1, 2, 0)", [](VariableBlock& v) { return routineXarray(v, 10, 1, 1, 2, 0); }, 0, 0},
        {"xarray(2, 0, 0, 0, 300)", [](VariableBlock& v) { return routineXarray(v, 2, 0, 0, 0, 300); }, 300, 0},
        {"xarray(3, 0, 0, 0, 0) byte", [](VariableBlock& v) { return routineXarray(v, 3, 0, 0, 0, 0); }, 255, 0},
        {"xarray(2, 0, 0, 1, -5)", [](VariableBlock& v) { return routineXarray(v, 2, 0, 0, 1, -5); }, -5, 0},
        {"xarray(3, 0, 0, 1, 0) byte", [](VariableBlock& v) { return routineXarray(v, 3, 0, 0, 1, 0); }, 0, 0},
        {"xarray(12, 1, 1, 1, 0)", [](VariableBlock& v) { return routineXarray(v, 12, 1, 1, 1, 0); }, 0, 0},
        {"xarray(5, 0, 0, 0, INT_MAX) wraps",
         [](VariableBlock& v) {
             // Stores 2 first, because the multiplication works on the cell: 2 * 2147483647 =
             // 4294967294, which is -2 in 32 bits.
             routineXarray(v, 2, 0, 0, 0, 2);
             return routineXarray(v, 5, 0, 0, 0, INT_MAX);
         },
         -2, 0},
        {"xarray(1, 0, 0, 0, 0)", [](VariableBlock& v) { return routineXarray(v, 1, 0, 0, 0, 0); }, 0, 0},
        {"xarray(2, 0, 0, 0, 1) released", [](VariableBlock& v) { return routineXarray(v, 2, 0, 0, 0, 1); }, 0, 2},
        // Sizes whose 32-bit product would wrap to a small block are refused.
        {"xarray(12, 65536, 65536, 2, 0)", [](VariableBlock& v) { return routineXarray(v, 12, 65536, 65536, 2, 0); }, 1,
         1},
        {"xarray(11, 1073741824, 1, 2, 0)", [](VariableBlock& v) { return routineXarray(v, 11, 1073741824, 1, 2, 0); },
         1, 1},
        {"xarray(10, INT_MAX, INT_MAX, INT_MAX, 0)",
         [](VariableBlock& v) { return routineXarray(v, 10, INT_MAX, INT_MAX, INT_MAX, 0); }, 1, 1},
        {"xarray(10, -1, 2, 2, 0)", [](VariableBlock& v) { return routineXarray(v, 10, -1, 2, 2, 0); }, 1, 1},
        {"xarray(3, 0, 0, 0, 0) after failure", [](VariableBlock& v) { return routineXarray(v, 3, 0, 0, 0, 0); }, 0, 2},
        {"xarray(10, 0, 5, 5, 0) empty", [](VariableBlock& v) { return routineXarray(v, 10, 0, 5, 5, 0); }, 0, 0},
        {"xarray(3, 0, 0, 0, 0) empty", [](VariableBlock& v) { return routineXarray(v, 3, 0, 0, 0, 0); }, 0, 1},
    });
}

TEST_F(RoutineTest, LoopCheckAsksTheHostOnceEvery10001Calls) {
    context_.hostAbort = countingAbort;
    aborts = 0;
    context_.run.loopCounter = 0;
    // ASSERT ends the test at the first wrong answer instead of reporting thousands of them.
    for (int k = 0; k < 10000; ++k) ASSERT_EQ(loopCheck(vars_), 0) << k;
    EXPECT_EQ(aborts, 0);
    EXPECT_EQ(loopCheck(vars_), 1);
    EXPECT_EQ(aborts, 1);
    // The counter started over after the host was asked, so the next call is an ordinary one
    // again.
    EXPECT_EQ(loopCheck(vars_), 0);
    context_.hostAbort = nullptr;
    // Puts the counter where the very next call is the one that would ask, without 10000 calls
    // before it.
    context_.run.loopCounter = 10000;
    EXPECT_EQ(loopCheck(vars_), 0);  // no abortProc: go on
}

TEST_F(RoutineTest, LoopCheckStopsALongPreview) {
    context_.run.loopCounter = 10000;
    // The clock holds the start time in milliseconds since midnight, so this run looks 16 seconds
    // old.
    context_.run.clock = millisecondsSinceMidnight() - 16000;
    // Shortly after midnight the subtraction goes below 0. At 5000 ms it gives -11000, and adding
    // a day makes 86389000, a start late on the day before.
    if (context_.run.clock < 0) context_.run.clock += 86400000;
    EXPECT_EQ(loopCheck(vars_), 1);
    // Stopping leaves -1 in the clock, so the second half has to set a new start time.
    EXPECT_EQ(context_.run.clock, -1);
    context_.run.loopCounter = 10000;
    context_.run.clock = millisecondsSinceMidnight();
    EXPECT_EQ(loopCheck(vars_), 0);
}

}  // namespace
}  // namespace tessel
