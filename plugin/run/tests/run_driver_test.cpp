// The run driver over a small in-memory host: masks, the selection as the
// area, clamping, plane counts, section order, bands, cancel and bad modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "run/run_driver.h"
#include "run/tests/test_host.h"

namespace tessel::test {
namespace {

constexpr int kUser0 = kFirstUserSlot;  // the first user variable named in a source

FilterState& freshFilter() {
    static FilterState filter;
    filter.settings = FilterSettings{};
    for (CoordinatePair& c : filter.customCoordinates) c = CoordinatePair{};
    filter.currentCoordinate = 0;
    return filter;
}

TEST(RunDriver, MaskByteZeroLeavesThePixelButCountsIt) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = 7; G = 8; B = 9;");
    TestImage image = gradientImage(4, 2, 3);
    HostSetup setup;
    setup.mask = {255, 0, 1, 255, 0, 255, 255, 0};
    HostRun run = runFilterOn(filter, image, setup);
    ASSERT_EQ(run.result, 0);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            bool masked = setup.mask[size_t(y * 4 + x)] == 0;
            const uint8_t* out = run.output.at(x, y);
            const uint8_t* in = image.at(x, y);
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_EQ(out[0], masked ? in[0] : 7);
            EXPECT_EQ(out[2], masked ? in[2] : 9);
        }
    EXPECT_EQ(run.lastProgress, 8);
    EXPECT_EQ(run.progressTotal, 8);
}

TEST(RunDriver, MskReadsTheMaskByteAnd255WithoutMask) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = msk;");
    TestImage image = gradientImage(3, 1, 3);
    HostSetup setup;
    setup.mask = {9, 0, 128};
    HostRun masked = runFilterOn(filter, image, setup);
    EXPECT_EQ(masked.output.at(0, 0)[0], 9);
    EXPECT_EQ(masked.output.at(2, 0)[0], 128);
    HostRun plain = runFilterOn(filter, image);
    EXPECT_EQ(plain.output.at(1, 0)[0], 255);
}

TEST(RunDriver, FonlyselMakesTheSelectionTheArea) {
    FilterState& filter = freshFilter();
    compileInto(filter, "!{fonlysel=1} R = x; G = y; B = X * 16 + Y; A = dr(0, 0) == r;");
    TestImage image = gradientImage(6, 5, 4);
    HostSetup setup;
    setup.selection = Rect{1, 2, 4, 5};  // top, left, bottom, right: 3 x 3 at (2, 1)
    HostRun run = runFilterOn(filter, image, setup);
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.output.at(2, 1)[0], 0);
    EXPECT_EQ(run.output.at(2, 1)[1], 0);
    EXPECT_EQ(run.output.at(4, 3)[0], 2);
    EXPECT_EQ(run.output.at(4, 3)[1], 2);
    EXPECT_EQ(run.output.at(3, 2)[2], 3 * 16 + 3);
    EXPECT_EQ(run.output.at(3, 2)[3], 1);                  // dr(0, 0) is the current pixel's red
    EXPECT_EQ(run.output.at(0, 0)[0], image.at(0, 0)[0]);  // outside the selection: untouched
    EXPECT_EQ(run.lastProgress, 9);
    EXPECT_EQ(run.progressTotal, 30);
}

TEST(RunDriver, WithoutFonlyselCoordinatesAreImageCoordinates) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = x; G = y; B = X * 16 + Y;");
    TestImage image = gradientImage(6, 5, 3);
    HostSetup setup;
    setup.selection = Rect{1, 2, 4, 5};
    HostRun run = runFilterOn(filter, image, setup);
    EXPECT_EQ(run.output.at(2, 1)[0], 2);
    EXPECT_EQ(run.output.at(2, 1)[1], 1);
    EXPECT_EQ(run.output.at(2, 1)[2], 6 * 16 + 5);
    EXPECT_EQ(run.output.at(1, 1)[0], image.at(1, 1)[0]);
}

TEST(RunDriver, ResultsAreClampedToBytes) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = 300; G = -5; B = 255; A = 256;");
    HostRun run = runFilterOn(filter, gradientImage(2, 2, 4));
    const uint8_t* p = run.output.at(1, 1);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
}

TEST(RunDriver, ThreePlanesGiveAlpha255AndNeverWriteA) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = a; G = g; B = b; A = 7;");
    TestImage image = gradientImage(3, 2, 3);
    HostRun run = runFilterOn(filter, image);
    for (int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(run.output.at(x, 0)[0], 255) << x;  // A = 7 would land on the next pixel's red
        EXPECT_EQ(run.output.at(x, 1)[1], image.at(x, 1)[1]) << x;
    }
}

TEST(RunDriver, FourPlanesReadAndWriteAlpha) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = a; A = a / 2;");
    HostRun run = runFilterOn(filter, gradientImage(2, 1, 4));
    EXPECT_EQ(run.output.at(1, 0)[0], 200);
    EXPECT_EQ(run.output.at(1, 0)[3], 100);
}

TEST(RunDriver, SectionsRunInOrderAndCarryValues) {
    // init sets n; pass1 counts pixels and stores red; init1 sees the count;
    // main reads the stored values back.
    FilterState& filter = freshFilter();
    compileInto(filter,
                "init { n = 100; } pass1 { put(r, n - 100); n = n + 1; } init1 { t = n; } "
                "R = get(x + y * X); G = t; B = n;");
    TestImage image = gradientImage(4, 3, 3);
    HostRun run = runFilterOn(filter, image);
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.output.at(3, 2)[0], image.at(3, 2)[0]);
    EXPECT_EQ(run.output.at(0, 0)[1], 112);
    EXPECT_EQ(run.progressTotal, 24);  // pass1 doubles the total
    EXPECT_EQ(run.lastProgress, 24);
}

TEST(RunDriver, EmptyPass1RunsMainAfterInit1WithoutDoubling) {
    FilterState& filter = freshFilter();
    compileInto(filter, "init { n = 5; } init1 { n = n * 2; } R = n;");
    HostRun run = runFilterOn(filter, gradientImage(3, 3, 3));
    EXPECT_EQ(run.output.at(2, 2)[0], 10);
    EXPECT_EQ(run.progressTotal, 9);
    EXPECT_EQ(run.lastProgress, 9);
}

TEST(RunDriver, TenRowBandsWarnOnceAndCoverTheImage) {
    FilterState& filter = freshFilter();
    compileInto(filter, "c = c + 1; R = c / 256; G = c % 256; B = y;");
    TestImage image = gradientImage(8, 35, 3);
    HostSetup setup;
    setup.maxSpace = (2 * 3 + 2) * (8 + 4) * 10 + 5;  // ten rows per band
    HostRun run = runFilterOn(filter, image, setup);
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(testContext().run.bandRows, 10);
    ASSERT_EQ(run.warnings.size(), 1u);
    EXPECT_EQ(run.warnings[0], std::string(kBandWarningTitle) + "|" + kBandWarningText);
    for (int32_t y = 0; y < 35; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            int32_t count = y * 8 + x + 1;
            ASSERT_EQ(run.output.at(x, y)[0] * 256 + run.output.at(x, y)[1], count) << x << "," << y;
            ASSERT_EQ(run.output.at(x, y)[2], y);
        }
    EXPECT_EQ(testContext().vars.slots[kUser0], 280);
}

TEST(RunDriver, BandsAboveTheSelectionComputeNothing) {
    FilterState& filter = freshFilter();
    compileInto(filter, "c = c + 1; R = c;");
    TestImage image = gradientImage(4, 30, 3);
    HostSetup setup;
    setup.selection = Rect{12, 1, 25, 3};         // rows 12-24, columns 1-2
    setup.maxSpace = (2 * 3 + 2) * (4 + 4) * 10;  // ten rows per band, the first one outside
    HostRun run = runFilterOn(filter, image, setup);
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(testContext().vars.slots[kUser0], 13 * 2);
    EXPECT_EQ(run.output.at(1, 12)[0], 1);
    EXPECT_EQ(run.output.at(2, 24)[0], 26);
    EXPECT_EQ(run.output.at(0, 12)[0], image.at(0, 12)[0]);
    EXPECT_EQ(run.output.at(1, 11)[0], image.at(1, 11)[0]);
    EXPECT_EQ(run.lastProgress, 26);
}

TEST(RunDriver, SrcSeesOnlyTheCurrentBand) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = src(0, 0, 1);");  // green of row 0, or of the band's first row
    TestImage image = gradientImage(2, 4, 3);
    HostSetup setup;
    setup.maxSpace = (2 * 3 + 2) * (2 + 4) * 2;  // two rows per band
    HostRun run = runFilterOn(filter, image, setup);
    EXPECT_EQ(run.output.at(0, 1)[0], 0);
    EXPECT_EQ(run.output.at(0, 3)[0], 20);  // the band of rows 2-3 replicates row 2
}

TEST(RunDriver, TinyBudgetStillRunsOneRowPerBand) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = 1;");
    HostSetup setup;
    setup.maxSpace = 1;
    HostRun run = runFilterOn(filter, gradientImage(3, 3, 3), setup);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(testContext().run.bandRows, 1);
    EXPECT_EQ(run.output.at(2, 2)[0], 1);
}

TEST(RunDriver, CancelEndsTheRunAtTheEndOfARow) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = 1;");
    HostSetup setup;
    setup.cancelAfterRows = 1;
    HostRun run = runFilterOn(filter, gradientImage(3, 4, 3), setup);
    EXPECT_EQ(run.result, userCanceledErr);
    EXPECT_EQ(run.lastProgress, 3);  // the first row was reported, the second not
}

TEST(RunDriver, ALongLoopAsksTheHostToCancel) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = 77; k = 0; while (k < 100000) k = k + 1; R = 1;");
    HostSetup setup;
    setup.cancelAfterRows = 0;
    HostRun run = runFilterOn(filter, gradientImage(1, 1, 3), setup);
    // The loop check stopped the section at its 10 001st call; the pixel is
    // still written with what the section had computed.
    EXPECT_EQ(testContext().vars.slots[kUser0 + 0], 10000);
    EXPECT_EQ(run.output.at(0, 0)[0], 77);
    EXPECT_EQ(run.result, userCanceledErr);
}

// A loop of a known length counts its loop checks too. After the one check
// of pixel 0's while loop, the 10 001st check of the run is the last one of
// the for loop of pixel 499: it asks the host,
// which stops that pixel's section inside its loop (R stays r), and every
// later pixel goes on from there.
TEST(RunDriver, LoopsOfKnownLengthKeepTheLoopCheckCadence) {
    FilterState& filter = freshFilter();
    compileInto(filter,
                "init { s = 0; } if (x == 0) { j = 0; while (j < 1) j++; } "
                "for (k = 0; k < 20; k++) s = s + 1; R = s - 20 * x + 1;");
    HostSetup setup;
    setup.cancelAfterRows = 0;
    testContext().run.loopCounter = 0;
    TestImage image = gradientImage(600, 1, 3);
    HostRun run = runFilterOn(filter, image, setup);
    EXPECT_EQ(run.result, userCanceledErr);
    EXPECT_EQ(testContext().vars.slots[kUser0 + 0], 600 * 20 - 1);
    for (int32_t x : {0, 498}) EXPECT_EQ(run.output.at(x, 0)[0], 21) << x;
    EXPECT_EQ(run.output.at(499, 0)[0], image.at(499, 0)[0]);
    for (int32_t x : {500, 599}) EXPECT_EQ(run.output.at(x, 0)[0], 20) << x;  // one iteration short
}

// After a run the block holds what the last pixel left, whether the main
// section names the channels and the position or not.
TEST(RunDriver, TheBlockEndsWithTheLastPixel) {
    struct Case {
        const char* source;
        int32_t R, G;  // -1: the input channel
    };
    const Case cases[] = {
        {"R = r; G = g; B = b;", -1, -1}, {"G = 1;", -1, 1}, {"R = x + y * 100; r = 7;", 5 + 300, -1}};
    for (const Case& c : cases) {
        FilterState& filter = freshFilter();
        compileInto(filter, c.source);
        TestImage image = gradientImage(6, 4, 4);
        HostRun run = runFilterOn(filter, image, {});
        ASSERT_EQ(run.result, 0) << c.source;
        const int32_t* v = testContext().vars.slots;
        const uint8_t* last = image.at(5, 3);
        EXPECT_EQ(v[kSlotx], 5) << c.source;
        EXPECT_EQ(v[kSloty], 3) << c.source;
        EXPECT_EQ(v[kSlotr], c.R == 5 + 300 ? 7 : last[0]) << c.source;
        EXPECT_EQ(v[kSlotg], last[1]) << c.source;
        EXPECT_EQ(v[kSlota], last[3]) << c.source;
        EXPECT_EQ(v[kSlotR], c.R < 0 ? last[0] : c.R) << c.source;
        EXPECT_EQ(v[kSlotG], c.G < 0 ? last[1] : c.G) << c.source;
        EXPECT_EQ(v[kSlotA], last[3]) << c.source;
        EXPECT_EQ(run.lastProgress, 24) << c.source;
    }
}

#ifndef TESSEL_NATIVE_X64
// A fault in the middle of a row stops the run at that pixel: the pixels
// before it are written, it and those after are not, and the block names
// it, in both plane counts (raw code: 32-bit builds only).
TEST(RunDriver, AFaultMidRowStopsAtItsPixel) {
    for (int planes : {3, 4}) {
        FilterState& filter = freshFilter();
        compileInto(filter, "R = x * 40; if (x == 3 && y == 1) { mcx86 { 0xCC } }");
        TestImage image = gradientImage(6, 3, planes);
        HostRun run = runFilterOn(filter, image, {});
        ASSERT_EQ(run.result, kRunFaulted) << planes;
        ASSERT_EQ(run.errors.size(), 1u) << planes;
        EXPECT_NE(run.errors[0].find("breakpoint in the main section"), std::string::npos) << run.errors[0];
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                const bool ran = y == 0 || (y == 1 && x < 3);
                const int expected = ran ? std::min(x * 40, 255) : image.at(x, y)[0];
                EXPECT_EQ(run.output.at(x, y)[0], expected) << planes << " at " << x << "," << y;
            }
        const int32_t* v = testContext().vars.slots;
        EXPECT_EQ(v[kSlotx], 3) << planes;
        EXPECT_EQ(v[kSloty], 1) << planes;
    }
}
#endif

// cnv of constant weights, summed by the code itself where the pixel has
// all its neighbours, gives what the routine gives (a variable weight makes
// the code call it) at the edges of the image and of bands of three rows and
// inside, for both plane counts.
TEST(RunDriver, ConstantConvolutionsMatchTheRoutine) {
    const char* const weights[] = {"1, 2, 1, 2, 4, 2, 1, 2, 1, 16", "0, -1, 0, -1, 5, -1, 0, -1, 0, 1",
                                   "2147483647, 3, -7, 0, 65536, 1, -300, 9, 1, -3", "1, 1, 1, 1, 1, 1, 1, 1, 1, -1",
                                   "3, 0, 0, 0, 0, 0, 0, 0, 5, 7"};
    for (const char* w : weights)
        for (int32_t planes : {3, 4}) {
            TestImage image = gradientImage(7, 5, planes);
            for (size_t k = 0; k < image.pixels.size(); ++k) image.pixels[k] = static_cast<uint8_t>(k * 37 + k / 5);
            const std::string call = std::string("(") + w + ")";
            const std::string sums = "R = cnv_r" + call + " & 255; G = cnv_g" + call + " & 255; B = cnv_b" + call +
                                     " & 255; A = cnv_r" + call + " >> 8;";
            // The same with a first weight the compiler cannot see.
            const std::string viaRoutine = "q = 0; R = cnv_r(q + " + std::string(w) + ") & 255; G = cnv_g(q + " + w +
                                           ") & 255; B = cnv_b(q + " + w + ") & 255; A = cnv_r(q + " + w + ") >> 8;";
            HostSetup setup;
            setup.maxSpace = 3 * (2 * planes + 2) * (7 + 4);
            FilterState& filter = freshFilter();
            compileInto(filter, sums.c_str());
            HostRun fast = runFilterOn(filter, image, setup);
            compileInto(filter, viaRoutine.c_str());
            HostRun slow = runFilterOn(filter, image, setup);
            ASSERT_EQ(fast.result, 0) << w;
            EXPECT_EQ(fast.output.pixels, slow.output.pixels) << w << " with " << planes << " planes";
        }
}

TEST(RunDriver, NonRgbImagesAreRefusedBeforeAnySection) {
    FilterState& filter = freshFilter();
    compileInto(filter, "init { put(1, 0); } R = 1;");
    HostSetup setup;
    setup.imageMode = 1;
    TestImage image = gradientImage(2, 2, 3);
    HostRun run = runFilterOn(filter, image, setup);
    EXPECT_EQ(run.result, filterBadMode);
    EXPECT_EQ(run.advances, 0);
    EXPECT_EQ(run.output.pixels, image.pixels);
}

// An RGB record of fewer than three planes has no pixel the filter could
// read or write: refused as another mode is, before any band is asked for.
TEST(RunDriver, RgbRecordsOfFewerThanThreePlanesAreRefused) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = 1;");
    for (int32_t planes : {1, 2}) {
        TestImage image = Image::blank(3, 2, planes);
        for (size_t k = 0; k < image.pixels.size(); ++k) image.pixels[k] = static_cast<uint8_t>(k * 7);
        HostRun run = runFilterOn(filter, image, HostSetup{});
        EXPECT_EQ(run.result, filterBadMode) << planes << " planes";
        EXPECT_EQ(run.advances, 0) << planes << " planes";
        EXPECT_EQ(run.output.pixels, image.pixels) << planes << " planes";
    }
}

// A band the host does not deliver stops the run with a message that names
// the host's result, instead of reading and writing the buffers of no band
// (or of the band before): no advanceState at all, a first band refused,
// and a refusal in the middle of the main pass.
TEST(RunDriver, ABandTheHostDoesNotDeliverStopsTheRunWithAMessage) {
    struct Case {
        const char* what;
        bool withoutAdvanceState;
        int32_t refuseAfter;
        const char* message;
    };
    const Case cases[] = {
        {"no advanceState", true, -1, "The host did not hand over the picture (result -123): the filter cannot run."},
        {"first band refused", false, 0, "The host did not hand over the picture (result -1): the filter cannot run."},
        {"third band refused", false, 2, "The host did not hand over the picture (result -1): the filter cannot run."},
    };
    FilterState& filter = freshFilter();
    compileInto(filter, "R = 7; G = 8; B = 9;");
    for (const Case& c : cases) {
        HostSetup setup;
        setup.withoutAdvanceState = c.withoutAdvanceState;
        setup.refuseAfterAdvances = c.refuseAfter;
        setup.maxSpace = (2 * 3 + 2) * (4 + 4);  // one row a band
        TestImage image = gradientImage(4, 4, 3);
        HostRun run = runFilterOn(filter, image, setup);
        EXPECT_EQ(run.result, kRunFaulted) << c.what;
        ASSERT_EQ(run.errors.size(), 1u) << c.what;
        EXPECT_EQ(run.errors[0], c.message) << c.what;
        if (c.refuseAfter == 2) {  // the bands of init and of the main pass's first row arrived
            EXPECT_EQ(run.output.at(0, 0)[0], 7) << c.what;
            EXPECT_EQ(run.output.at(0, 3)[0], image.at(0, 3)[0]) << c.what;
        } else {
            EXPECT_EQ(run.output.pixels, image.pixels) << c.what;
        }
    }
}

TEST(RunDriver, PredefinedVariablesFromRunState) {
    FilterState& filter = freshFilter();
    filter.customCoordinates[0] = CoordinatePair{3, 1};
    compileInto(filter, "R = fgr + bgr - 250; G = ccx * 10 + ccy; B = M + Z * 10 + inpreview;");
    HostRun run = runFilterOn(filter, gradientImage(6, 8, 4));
    EXPECT_EQ(run.output.at(0, 0)[0], 1);
    EXPECT_EQ(run.output.at(0, 0)[1], 31);
    EXPECT_EQ(run.output.at(0, 0)[2], 5 + 40);  // M = sqrt(36 + 64) / 2
}

TEST(RunDriver, CoordinatePointDefaultsToTheCentre) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = ccx; G = ccy; B = d + m;");
    HostRun run = runFilterOn(filter, gradientImage(7, 5, 3));
    EXPECT_EQ(run.output.at(0, 0)[0], 3);
    EXPECT_EQ(run.output.at(0, 0)[1], 2);
    EXPECT_EQ(run.output.at(6, 2)[2], 0 + 3);  // straight to the right: direction 0, distance 3
}

TEST(RunDriver, LuminanceAndColourDifferenceTruncate) {
    FilterState& filter = freshFilter();
    compileInto(filter, "R = i; G = u + 128; B = v + 128;");
    TestImage image = gradientImage(1, 1, 3);
    uint8_t* p = image.at(0, 0);
    p[0] = 10;
    p[1] = 200;
    p[2] = 255;
    HostRun run = runFilterOn(filter, image);
    EXPECT_EQ(run.output.at(0, 0)[0], (76 * 10 + 150 * 200 + 29 * 255) / 256);
    EXPECT_EQ(run.output.at(0, 0)[1], (-19 * 10 - 37 * 200 + 56 * 255) / 256 + 128);
    EXPECT_EQ(run.output.at(0, 0)[2], (78 * 10 - 65 * 200 - 13 * 255) / 256 + 128);
}

}  // namespace
}  // namespace tessel::test
