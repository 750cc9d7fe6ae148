/*
 * Checks the filter record, its code buffer, the slider defaults, the random generator and the
 * reset of a run context. The buffer tests go through the scoped access classes, except the one
 * that provokes a fault on purpose. The defaults tests reseed the generator before each call, so
 * every outcome depends on the seed alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "contracts/filter_definition.h"
#include "contracts/run_context.h"
#include "contracts/shared_random.h"

namespace tessel {
namespace {

TEST(FilterDefinition, FreshRecordRunsNothing) {
    FilterDefinition def;
    EXPECT_EQ(def.codeLength, 0);
    // A fresh record's offsets are all 0, so each section enters at the first byte, 0xC3, the x86
    // near return.
    for (int32_t offset : def.entryOffsets) EXPECT_EQ(def.codeBuffer[offset], 0xC3);
    EXPECT_EQ(def.runOptions, 0x100u);
    EXPECT_EQ(def.colourCount, 6);
    EXPECT_EQ(def.coordinateCount, 1);
}

TEST(FilterDefinition, CopiesOwnTheirCode) {
    FilterDefinition a;
    {
        // The braces end write access before the copy below is taken.
        CodeWriteAccess w(a.codeBuffer);
        w[0] = 0x90;
    }
    FilterDefinition b = a;
    {
        // Changing the source after the copy shows that the two records do not share pages.
        CodeWriteAccess w(a.codeBuffer);
        w[0] = 0xCC;
    }
    EXPECT_EQ(b.codeBuffer[0], 0x90);
    EXPECT_EQ(a.codeBuffer[0], 0xCC);
}

TEST(FilterDefinition, CodePagesAreReadOnlyOutsideAWriteScope) {
    FilterDefinition def;
    // The cast gets past the const interface, so page protection alone has to stop the write.
    // EXPECT_DEATH runs the statement in a child process, and the crash does not end the test run.
    uint8_t* raw = const_cast<uint8_t*>(def.codeBuffer.data());
    EXPECT_DEATH({ raw[0] = 0x90; }, "");
}

#ifdef NDEBUG
// Writing into running code is refused (a debug build asserts instead): the
// writes go nowhere and the code that runs stays as it was.
TEST(FilterDefinition, WriteAccessIsRefusedWhileCodeRuns) {
    FilterDefinition def;
    CodeExecuteAccess run(def.codeBuffer);
    ASSERT_TRUE(run.granted());
    CodeWriteAccess w(def.codeBuffer);
    EXPECT_FALSE(w.granted());
    w[0] = 0x90;
    EXPECT_EQ(def.codeBuffer[0], 0xC3);
    // A refused writer must leave the buffer's state as it was: a second execute access is still
    // granted while the first is alive.
    CodeExecuteAccess again(def.codeBuffer);
    EXPECT_TRUE(again.granted());
}
#endif

TEST(FilterDefinition, ResetDefinitionKeepsTextsAndResetsControls) {
    FilterDefinition def;
    CoordinatePair coords[kCoordinateCount];
    coords[2] = {5, 7};
    std::strcpy(def.filterName, "Keep me");
    std::strcpy(def.selectorText, "one\r\ntwo");
    // The values planted here differ from what the reset writes, so an assignment dropped from
    // resetDefinition would show up below.
    def.controls[3].enabled = 1;
    def.controls[9].lo = 42;  // unused slots travel unchanged
    def.defaultValues[4] = 99;
    resetDefinition(def, coords);

    EXPECT_STREQ(def.controls[0].label, "Slider 1:");
    EXPECT_STREQ(def.controls[7].label, "Slider 8:");
    EXPECT_EQ(def.controls[0].enabled, 1);
    for (int k = 1; k < kSliderCount; ++k) EXPECT_EQ(def.controls[k].enabled, 0) << k;
    EXPECT_EQ(def.controls[5].hi, 255);
    EXPECT_EQ(def.defaultValues[4], 0);
    EXPECT_STREQ(def.controls[15].label, "Check 1");
    EXPECT_STREQ(def.controls[14].label, "Check 2");
    EXPECT_STREQ(def.controls[13].label, "Check 3");
    for (int s = 13; s <= 15; ++s) EXPECT_EQ(def.controls[s].enabled, 1);
    EXPECT_EQ(def.controls[9].lo, 42);
    EXPECT_STREQ(def.filterName, "Keep me");
    // Unlike the filter name, the selector text is cleared by the reset.
    EXPECT_STREQ(def.selectorText, "");
    EXPECT_EQ(coords[2].x, -1);
    EXPECT_EQ(coords[2].y, -1);
}

TEST(FilterDefinition, ApplyDefaultsFixedSpannedAndNone) {
    FilterDefinition def;
    FilterSettings settings;
    def.defaultValues[0] = 10;
    def.defaultSpans[0] = 0;
    def.defaultValues[1] = 10;
    def.defaultSpans[1] = 5;
    def.defaultValues[2] = kNoDefault;
    // Stands for a value already set; the kNoDefault entry must leave it at 77 through every pass.
    settings.ControlValues[2] = 77;

    SharedRandom random;
    bool sawTop = false;
    for (uint32_t seed = 0; seed < 2000; ++seed) {
        // Slider 1 is the only one with a span, so each call draws exactly once, and that draw is
        // the first after the seed.
        random.seed(seed);
        applyDefaults(def, settings, random);
        EXPECT_EQ(settings.ControlValues[0], 10);
        EXPECT_GE(settings.ControlValues[1], 10);
        EXPECT_LE(settings.ControlValues[1], 15);
        sawTop |= settings.ControlValues[1] == 15;
        EXPECT_EQ(settings.ControlValues[2], 77);
    }
    // 15 needs r = 32767 exactly; find a state that yields it to prove the top is reachable.
    for (uint32_t seed = 0; !sawTop && seed < 5000000; ++seed) {
        SharedRandom probe;
        // Because applyDefaults draws once, the probe's first value is the very r it will use with
        // the same seed. This finds a fitting seed cheaply before the real call.
        probe.seed(seed);
        if (probe.next() == 32767) {
            random.seed(seed);
            applyDefaults(def, settings, random);
            EXPECT_EQ(settings.ControlValues[1], 15);
            sawTop = true;
        }
    }
    EXPECT_TRUE(sawTop);
}

TEST(SharedRandom, FollowsTheLinearCongruentialRule) {
    SharedRandom r;
    r.seed(1);
    // s1 = 1103527590 -> (s1 >> 16) & 0x7FFF = 16838, the classic first value.
    EXPECT_EQ(r.next(), 16838);
    // The state keeps all 32 bits, while next() hands out only 15 of them.
    EXPECT_EQ(r.state(), 1103527590u);
}

}  // namespace
}  // namespace tessel

namespace tessel {
namespace {

// What one run leaves for the next stays until the module's one reset.
TEST(RunContext, ResetGivesTheStateOfAFreshModule) {
    RunContext context;
    ASSERT_TRUE(createStorageArea(context.storage, 300));
    // The context owns this block from here on; reset releases it with delete[], which is why the
    // test never frees it.
    context.extended.data = new uint8_t[8];
    context.math.angleBase = 180;
    context.random.seed(99);
    context.previewScale = 3;
    context.vars.slots[kSlotCalcerr] = 2;
    context.reset();
    RunContext fresh;
    EXPECT_EQ(context.storage.data, nullptr);
    EXPECT_EQ(context.storage.size, 0);
    EXPECT_EQ(context.extended.data, nullptr);
    EXPECT_EQ(context.math.angleBase, fresh.math.angleBase);
    // Exact equality is fine for this floating-point value, since both sides come from the same
    // expression in resetMathState.
    EXPECT_EQ(context.math.angleScale, fresh.math.angleScale);
    EXPECT_EQ(context.random.state(), fresh.random.state());
    EXPECT_EQ(context.previewScale, 1);
    EXPECT_EQ(context.vars.slots[kSlotCalcerr], 0);
    // Holds only while vars is the first member of RunContext, as contextOf merely casts the
    // block's address.
    EXPECT_EQ(&contextOf(context.vars), &context);
}

}  // namespace
}  // namespace tessel
