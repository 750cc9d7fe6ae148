// The call contract between generated code and the routines, and faults
// raised inside filter code.
#include <climits>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/vocabulary.h"
#include "run/run_driver.h"
#include "run/tests/test_host.h"
#include "runtime/math/math_colour.h"
#include "runtime/storage_routines.h"

namespace tessel::test {
namespace {

// Spare and user slots the probe code writes into.
constexpr int32_t kProbeResult = 200, kProbeEbx = 204, kProbeEcx = 208, kProbeEdx = 212, kProbeEbp = 216,
                  kProbeEspAfter = 220, kProbeEspBefore = 224;

void put32(std::vector<uint8_t>& code, int32_t v) {
    for (int k = 0; k < 4; ++k) code.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}

#ifndef TESSEL_NATIVE_X64
void storeRegister(std::vector<uint8_t>& code, uint8_t modrm, int32_t offset) {
    code.push_back(0x89);  // mov [esi + disp32], reg
    code.push_back(modrm);
    put32(code, offset);
}

// Runs `setup`, loads sentinels into EBX, ECX, EDX and EBP, pushes n
// arguments of `argument`, calls routine k and stores what came back.
std::vector<uint8_t> probeCode(int k, int n, int8_t argument = 1, const std::vector<uint8_t>& setup = {}) {
    std::vector<uint8_t> code = {0x55};  // push ebp
    for (uint8_t byte : setup) code.push_back(byte);
    code.push_back(0xBB);
    put32(code, 0x11111111);  // mov ebx, imm
    code.push_back(0xB9);
    put32(code, 0x22222222);  // mov ecx, imm
    code.push_back(0xBA);
    put32(code, 0x33333333);  // mov edx, imm
    code.push_back(0xBD);
    put32(code, 0x44444444);                                                                      // mov ebp, imm
    storeRegister(code, 0xA6, kProbeEspBefore);                                                   // mov [esi+d], esp
    for (int i = 0; i < n; ++i) code.insert(code.end(), {0x6A, static_cast<uint8_t>(argument)});  // push imm8
    code.insert(code.end(), {0xFF, 0x97});                                                        // call [edi + disp32]
    put32(code, 4 * k);
    storeRegister(code, 0x86, kProbeResult);    // eax
    storeRegister(code, 0x9E, kProbeEbx);       // ebx
    storeRegister(code, 0x8E, kProbeEcx);       // ecx
    storeRegister(code, 0x96, kProbeEdx);       // edx
    storeRegister(code, 0xAE, kProbeEbp);       // ebp
    storeRegister(code, 0xA6, kProbeEspAfter);  // esp
    code.insert(code.end(), {0x5D, 0xC3});      // pop ebp; ret
    return code;
}

#endif

int32_t slotAt(int32_t offset) { return testContext().vars.slots[offset / 4]; }

#ifndef TESSEL_NATIVE_X64
// The 32-bit routine stubs' contract; x86-64 code calls the C++ routines in
// the platform's convention, whose kept registers the C++ compiler keeps.
TEST(SectionCall, EveryRoutineKeepsRegistersAndRemovesItsArguments) {
    static FilterState filter;
    TestImage image = gradientImage(2, 2, 4);
    for (int k = 0; k < kRoutineCount; ++k) {
        int n = k < kBuiltinCount ? kBuiltins[k].arguments : 0;
        SCOPED_TRACE(k < kBuiltinCount ? kBuiltins[k].name : "loopCheck");
        loadRawCode(filter, probeCode(k, n));
        HostRun run = runFilterOn(filter, image);
        ASSERT_EQ(run.result, 0);
        EXPECT_EQ(static_cast<uint32_t>(slotAt(kProbeEbx)), 0x11111111u);
        EXPECT_EQ(static_cast<uint32_t>(slotAt(kProbeEcx)), 0x22222222u);
        EXPECT_EQ(static_cast<uint32_t>(slotAt(kProbeEdx)), 0x33333333u);
        EXPECT_EQ(static_cast<uint32_t>(slotAt(kProbeEbp)), 0x44444444u);
        EXPECT_EQ(slotAt(kProbeEspAfter), slotAt(kProbeEspBefore));
    }
    resetMathState(testContext().math);  // setAngleBase(1) ran
    releaseExtendedArray(testContext().extended);
}

// ctl and the loop check answer their common case in the glue itself; on
// either side of each bound the answer, calcerr, the loop counter and the
// kept registers must be the routine's.
TEST(SectionCall, GlueFastPathsAgreeWithTheRoutinesAtTheirBounds) {
    static FilterState filter;
    filter.settings.ControlValues[0] = 17;
    filter.settings.ControlValues[7] = -5;
    filter.settings.ControlValues[8] = 99;  // a check box's slot, not a slider
    TestImage image = gradientImage(1, 1, 3);
    struct CtlCase {
        int8_t index;
        int32_t result, calcerr;
    };
    for (const CtlCase& c :
         {CtlCase{0, 17, 0}, CtlCase{7, -5, 0}, CtlCase{8, 0, kCalcerrRange}, CtlCase{-1, 0, kCalcerrRange}}) {
        SCOPED_TRACE(c.index);
        loadRawCode(filter, probeCode(findBuiltin("ctl"), 1, c.index));
        ASSERT_EQ(runFilterOn(filter, image).result, 0);
        EXPECT_EQ(slotAt(kProbeResult), c.result);
        EXPECT_EQ(slotAt(slotOffset(kSlotCalcerr)), c.calcerr);
        EXPECT_EQ(static_cast<uint32_t>(slotAt(kProbeEcx)), 0x22222222u);
        EXPECT_EQ(static_cast<uint32_t>(slotAt(kProbeEdx)), 0x33333333u);
        EXPECT_EQ(slotAt(kProbeEspAfter), slotAt(kProbeEspBefore));
    }
    // The counter before the call, and after it: the 10 001st call probes
    // the clock and the host and starts counting again.
    for (auto [before, after] : {std::pair{0, 1}, std::pair{kLoopChecksPerProbe - 1, kLoopChecksPerProbe},
                                 std::pair{kLoopChecksPerProbe, 0}}) {
        SCOPED_TRACE(before);
        std::vector<uint8_t> setCounter = {0xC7, 0x86};  // mov dword [esi + disp32], imm32
        put32(setCounter, static_cast<int32_t>(offsetof(RunContext, run) + offsetof(RunState, loopCounter)));
        put32(setCounter, before);
        loadRawCode(filter, probeCode(kLoopCheckRoutine, 0, 1, setCounter));
        ASSERT_EQ(runFilterOn(filter, image).result, 0);
        EXPECT_EQ(testContext().run.loopCounter, after);
        EXPECT_EQ(slotAt(kProbeResult), 0);
        EXPECT_EQ(static_cast<uint32_t>(slotAt(kProbeEcx)), 0x22222222u);
        EXPECT_EQ(static_cast<uint32_t>(slotAt(kProbeEdx)), 0x33333333u);
        EXPECT_EQ(slotAt(kProbeEspAfter), slotAt(kProbeEspBefore));
    }
}

TEST(SectionCall, SectionsStartWithTheGeneralRegistersZero) {
    static FilterState filter;
    testContext().vars.slots[kProbeResult / 4] = testContext().vars.slots[kProbeEbx / 4] = -1;
    std::vector<uint8_t> code;
    storeRegister(code, 0x86, kProbeResult);  // eax
    storeRegister(code, 0x9E, kProbeEbx);     // ebx
    storeRegister(code, 0x8E, kProbeEcx);     // ecx
    storeRegister(code, 0x96, kProbeEdx);     // edx
    loadRawCode(filter, code);
    // A non-zero value in every register before the call would show through.
    HostRun run = runFilterOn(filter, gradientImage(1, 1, 3));
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(slotAt(kProbeResult), 0);
    EXPECT_EQ(slotAt(kProbeEbx), 0);
    EXPECT_EQ(slotAt(kProbeEcx), 0);
    EXPECT_EQ(slotAt(kProbeEdx), 0);
}

#else
// x86-64 sections start with the expression registers R8D-R10D, ESI and EDI
// zero: the code relies on it where a statement tests what the code before left.
TEST(SectionCall, SectionsStartWithTheExpressionRegistersZero) {
    static FilterState filter;
    struct Store {
        std::vector<uint8_t> opcode;  // mov [rbx + disp32], reg
        int32_t offset;
    };
    const Store stores[] = {{{0x44, 0x89, 0x83}, kProbeResult},
                            {{0x44, 0x89, 0x8B}, kProbeEbx},
                            {{0x44, 0x89, 0x93}, kProbeEcx},
                            {{0x89, 0xB3}, kProbeEdx},
                            {{0x89, 0xBB}, kProbeEbp}};
    std::vector<uint8_t> code;
    for (const Store& store : stores) {
        testContext().vars.slots[store.offset / 4] = -1;
        code.insert(code.end(), store.opcode.begin(), store.opcode.end());
        put32(code, store.offset);
    }
    loadRawCode(filter, code);
    HostRun run = runFilterOn(filter, gradientImage(1, 1, 3));
    ASSERT_EQ(run.result, 0);
    for (const Store& store : stores) EXPECT_EQ(slotAt(store.offset), 0) << store.offset;
}
#endif

#ifndef _WIN32
// A fault in the plug-in's own code is not the filter's: it reaches whatever
// handled faults before (here the default action or the sanitizer) and ends
// the process.
TEST(SectionCallDeathTest, FaultsOutsideTheCodeBufferAreNotCaught) {
    static FilterState filter;
    EXPECT_DEATH(
        {
            CodeExecuteAccess access(filter.definition.codeBuffer);
            FaultGuard guard(access.entry(0));
            volatile uintptr_t nowhere = 16;  // volatile: a fault the compiler cannot see coming
            *reinterpret_cast<volatile int*>(nowhere) = 1;
        },
        "");
}
#endif

TEST(SectionCall, ArgumentsArriveInSourceOrder) {
    struct Case {
        const char* source;
        int expected;
    };
    const Case cases[] = {
        {"R = sub(10, 3, 0);", 7},  // max(10 - 3, 0)
        {"R = mix(100, 0, 1, 4);", 25},
        {"R = scl(5, 0, 10, 0, 100);", 50},
        {"R = src(1, 0, 1) + 100;", 100},                  // green of row 0
        {"R = src(0, 1, 1);", 10},                         // green of row 1
        {"R = cnv_r(0, 0, 0, 0, 1, 0, 0, 0, 0, 1);", 10},  // the current pixel's red (x = 1)
        {"R = put(7, 255) + get(255);", 14},
        {"R = xsrc(3, 0, 2, 0);", 15},  // mean of the red of columns 1 and 2
    };
    static FilterState filter;
    TestImage image = gradientImage(3, 2, 3);
    for (const Case& c : cases) {
        compileInto(filter, c.source);
        HostRun run = runFilterOn(filter, image);
        EXPECT_EQ(run.output.at(1, 0)[0], c.expected) << c.source;
    }
}

// One call of every built-in function through compiled code: a wrong table
// entry, stub or argument order shows as a wrong value. The last pixel
// processed is (2, 1) of a 3 x 2 gradient: red 20, green 10, blue 3.
TEST(SectionCall, EveryBuiltinReachesItsRoutine) {
    struct Case {
        const char* source;
        int32_t expected;
    };
    const Case cases[] = {
        {"q = abs(-3);", 3},
        {"q = add(1, 2, 2);", 2},
        {"q = c2d(1, 1);", 128},
        {"q = c2m(3, 4);", 5},
        {"q = cnv_r(0, 0, 0, 0, 1, 0, 0, 0, 0, 1);", 20},
        {"q = cnv_g(0, 0, 0, 0, 1, 0, 0, 0, 0, 1);", 10},
        {"q = cnv_b(0, 0, 0, 0, 2, 0, 0, 0, 0, 1);", 6},
        {"q = ctl(0);", 42},
        {"q = cos(512);", -512},
        {"q = dif(3, 10);", 7},
        {"put(9, 5); q = get(5);", 9},
        {"q = map(1, 75);", 128},
        {"q = max(3, 9);", 9},
        {"q = min(3, 9);", 3},
        {"q = mix(100, 0, 1, 4);", 25},
        {"q = put(7, 3);", 7},
        {"q = rad(0, 0, 1);", 10},
        {"rst(1); q = rnd(0, 99);", 51},
        {"q = r2x(0, 100);", 100},
        {"q = r2y(0, 100);", 0},
        {"q = scl(5, 0, 10, 0, 100);", 50},
        {"q = sin(256);", 512},
        {"q = sqr(16);", 4},
        {"q = src(2, 0, 0);", 20},
        {"q = sub(10, 3, 0);", 7},
        {"q = tan(128);", 511},
        {"q = val(0, 0, 100);", 16},
        {"setHLS(0, 127, 255); q = R;", 254},
        {"q = hue(0, 255, 0);", 341},
        {"q = lgt(255, 0, 0);", 127},
        {"q = sat(255, 0, 0);", 255},
        {"q = dr(-1, 0);", 10},
        {"q = dg(0, -1);", 0},
        {"q = db(0, 0);", 3},
        {"q = da(0, 0);", 255},
        {"q = ds(0, 0, 1);", 10},
        {"q = chv(2);", 3},
        {"q = setCHV(0, 77);", 77},
        {"q = calcGamma(100, 0, 2);", 1},
        {"put(3, 0); put(1, 1); q = sort(0, 2) * 100 + get(0) * 10 + get(1);", 13},
        {"q = xsrc(3, 0, 2, 0);", 15},
        {"q = rst(5);", 0},
        {"q = clr(-2, 0);", 250},
        {"q = chk(0);", 1},
        {"q = pow(2, 3, 1);", 8},
        {"q = setAngleBase(-1);", 512},
        {"q = xmf(6, 1, 4, 100);", 50},
        {"q = sel(0);", 4},
        {"q = cdp(0, 1);", 6},
        {"q = gamma(5, 0, 1, 1);", -1},
        {"xarray(12, 1, 1, 1, 0); q = xarray(2, 0, 0, 0, 1234); xarray(1, 0, 0, 0, 0);", 1234},
        {"q = debug(1, 2);", 0},
    };
    static_assert(sizeof cases / sizeof cases[0] == kBuiltinCount);
    static FilterState filter;
    resetDefinition(filter.definition, filter.customCoordinates);  // sliders 0..255
    filter.settings.ControlValues[0] = 42;
    filter.settings.ControlValues[2] = 50;
    filter.settings.ControlValues[3] = 100;
    filter.settings.ControlValues[kSelectorSlot] = 4;
    filter.settings.ControlValues[checkBoxSlot(1)] = 1;
    filter.customCoordinates[0] = CoordinatePair{5, 6};
    TestImage image = gradientImage(3, 2, 3);
    for (const Case& c : cases) {
        compileInto(filter, c.source);
        HostRun run = runFilterOn(filter, image);
        ASSERT_EQ(run.result, 0) << c.source;
        EXPECT_EQ(testContext().vars.slots[kFirstUserSlot], c.expected) << c.source;
    }
}

TEST(SectionCall, WrappingDivisionContinuesWithoutChangingCode) {
    static FilterState filter;
    compileInto(filter, "p = -2147483647 - 1; w = -1; q = p / w; s = p % w; w = 0 - w; R = 1;");
    std::vector<uint8_t> before(filter.definition.codeBuffer.data(),
                                filter.definition.codeBuffer.data() + filter.definition.codeLength);
    HostRun run = runFilterOn(filter, gradientImage(1, 1, 3));
    ASSERT_EQ(run.result, 0);
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(testContext().vars.slots[kFirstUserSlot + 2], INT_MIN);  // q
    EXPECT_EQ(testContext().vars.slots[kFirstUserSlot + 3], 0);        // s
    EXPECT_EQ(testContext().vars.slots[kFirstUserSlot + 1], 1);        // w: the code went on after the division
    std::vector<uint8_t> after(filter.definition.codeBuffer.data(),
                               filter.definition.codeBuffer.data() + filter.definition.codeLength);
    EXPECT_EQ(before, after);
}

#ifdef TESSEL_NATIVE_X64
// Raw x86-64 code: this build refuses "mcx86" blocks.
TEST(SectionCall, OtherFaultsStopTheRunAndNameSectionAndOffset) {
    struct Case {
        std::vector<uint8_t> code;
        Section entry;
        int offsetInSection;
        const char* message;
    };
    const Case cases[] = {
        {{0x8B, 0x04, 0x25, 0, 0, 0, 0}, Section::Main, 0, "access violation in the main section"},  // mov eax, [0]
        {{0xCC}, Section::Pass1, 0, "breakpoint in the pass1 section"},
        {{0x31, 0xC9, 0xF7, 0xF9}, Section::Init, 2, "division fault in the init section"},  // xor ecx, ecx; idiv ecx
        {{0x0F, 0x0B}, Section::Init1, 0, "illegal instruction in the init1 section"},
    };
    static FilterState filter;
    TestImage image = gradientImage(2, 2, 3);
    for (const Case& c : cases) {
        loadRawCode(filter, c.code, c.entry);
        HostRun run = runFilterOn(filter, image);
        EXPECT_EQ(run.result, kRunFaulted) << c.message;
        ASSERT_EQ(run.errors.size(), 1u) << c.message;
        std::string expected =
            std::string(c.message) + " at code offset " + std::to_string(1 + c.offsetInSection) + ".";
        EXPECT_NE(run.errors[0].find(expected), std::string::npos) << run.errors[0];
        EXPECT_EQ(run.output.pixels, image.pixels) << c.message;
    }
#else
TEST(SectionCall, OtherFaultsStopTheRunAndNameSectionAndOffset) {
    struct Case {
        const char* source;
        Section entry;
        int offsetInSection;
        const char* message;
    };
    const Case cases[] = {
        {"mcx86 { 0xA1, 0, 0, 0, 0 }", Section::Main, 0, "access violation in the main section"},
        {"pass1 { mcx86 { 0xCC } } R = 1;", Section::Pass1, 0, "breakpoint in the pass1 section"},
        {"init { mcx86 { 0x31, 0xDB, 0xF7, 0xFB } }", Section::Init, 2, "division fault in the init section"},
        {"init1 { mcx86 { 0x0F, 0x0B } }", Section::Init1, 0, "illegal instruction in the init1 section"},
    };
    static FilterState filter;
    TestImage image = gradientImage(2, 2, 3);
    for (const Case& c : cases) {
        compileInto(filter, c.source);
        HostRun run = runFilterOn(filter, image);
        EXPECT_EQ(run.result, kRunFaulted) << c.source;
        ASSERT_EQ(run.errors.size(), 1u) << c.source;
        int offset = filter.definition.entryOffsets[entryIndex(c.entry)] + c.offsetInSection;
        std::string expected = std::string(c.message) + " at code offset " + std::to_string(offset) + ".";
        EXPECT_NE(run.errors[0].find(expected), std::string::npos) << run.errors[0];
        EXPECT_EQ(run.output.pixels, image.pixels) << c.source;
    }
#endif
    // The process goes on and a later run works.
    compileInto(filter, "R = 3;");
    HostRun after = runFilterOn(filter, image);
    EXPECT_EQ(after.result, 0);
    EXPECT_EQ(after.output.at(1, 1)[0], 3);
}

#if defined(TESSEL_RECOMPILED_CODE) && !defined(TESSEL_NATIVE_X64)
// Faults in the i386 code, which runs through a glue entry of its own: in a
// section called pixel by pixel and in the row code, reported as for the
// stored code, and a later run works.
TEST(SectionCall, FaultsInTheI386CodeStopTheRunAndNameSectionAndOffset) {
    struct Case {
        std::vector<uint8_t> code;
        Section entry;
        bool asRowCode;
        int offsetInSection;
        const char* message;
    };
    const Case cases[] = {
        {{0x8B, 0x04, 0x25, 0, 0, 0, 0}, Section::Main, false, 0, "access violation in the main section"},
        {{0x8B, 0x04, 0x25, 0, 0, 0, 0}, Section::Main, true, 0, "access violation in the main section"},
        {{0x0F, 0x0B}, Section::Main, true, 0, "illegal instruction in the main section"},
        {{0xCC}, Section::Pass1, false, 0, "breakpoint in the pass1 section"},
        {{0x31, 0xC9, 0xF7, 0xF9}, Section::Init, false, 2, "division fault in the init section"},
        {{0x0F, 0x0B}, Section::Init1, false, 0, "illegal instruction in the init1 section"},
    };
    static FilterState filter;
    TestImage image = gradientImage(2, 2, 3);
    for (const Case& c : cases) {
        loadRawRecompiledCode(filter, c.code, c.entry, c.asRowCode);
        HostRun run = runFilterOn(filter, image);
        EXPECT_EQ(run.result, kRunFaulted) << c.message;
        ASSERT_EQ(run.errors.size(), 1u) << c.message;
        std::string expected =
            std::string(c.message) + " at code offset " + std::to_string(1 + c.offsetInSection) + ".";
        EXPECT_NE(run.errors[0].find(expected), std::string::npos) << run.errors[0];
        EXPECT_EQ(run.output.pixels, image.pixels) << c.message;
    }
    compileInto(filter, "R = 3;");
    ASSERT_GT(filter.definition.x64Code.length, 0);
    HostRun after = runFilterOn(filter, image);
    EXPECT_EQ(after.result, 0);
    EXPECT_EQ(after.output.at(1, 1)[0], 3);
}
#endif

}  // namespace
}  // namespace tessel::test
