// The vector row generator's parts, shared by its two files: the row
// (x64_vector_row.cpp: frame, groups of eight pixels, loading and storing
// pixels, the scalar row's calls) and the section in vector form
// (x64_vector_section.cpp: expressions, conditions and loops under a lane
// mask). Nothing outside the generator includes this.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "compiler/compiler_state.h"
#include "compiler/x64_emitter.h"
#include "compiler/x64_vector_emitter.h"
#include "contracts/x64_code.h"

namespace tessel::native {

using namespace x64;

constexpr int kVectorLanes = 8;
constexpr int kMaskRegister = 15;  // the lanes that run, while not all of them do
constexpr int kScratchA = 13, kScratchB = 14;
constexpr int kLastValueRegister = 12;

// The frame: fixed regions below 4 KiB (one stack page), so that nothing
// is skipped on a stack that grows a page at a time.
namespace frame {
constexpr int32_t kXmmSave = 0;  // xmm6-xmm15 on the Microsoft convention
constexpr int32_t kRowIn = 160, kRowOut = 168, kRowPixels = 176, kRowCx = 180;
constexpr int32_t kSavedGeneral = 184;  // r12-r15 around the scalar row's call
constexpr int32_t kLaneScratch = 224;
constexpr int32_t kMasks = 256;
constexpr int kMaskCount = 32;
constexpr int32_t kVariables = kMasks + 32 * kMaskCount;
constexpr int kVariableCount = 48;
constexpr int32_t kWritten = kVariables + 32 * kVariableCount;
constexpr int kWrittenCount = 32;
constexpr int32_t kSize = kWritten + 32 * kWrittenCount + 8;  // entered at 8 mod 16
static_assert(kSize < 4096 && kSize % 16 == 8);
}  // namespace frame

// A variable of the section while a group runs: a ymm register or a frame slot.
struct VectorVariable {
    VRm place{};
    bool user = false;          // a user variable (else a filled predefined one)
    bool written = false;       // the section writes it
    bool always = false;        // written by a statement every pixel runs: the last lane is the last value
    int32_t writtenLanes = -1;  // frame slot of the lanes that wrote it (not always written)
    int64_t weight = 0;
};

class VectorRowGenerator {
public:
    VectorRowGenerator(const CompilerState& cs, Emitter& e, X64Abi abi, const X64Layout& layout, int scalarRow)
        : cs_(cs), e_(e), v_(e), abi_(abi), layout_(layout), scalarRow_(scalarRow) {}
    // The row's code at the emitter's position; false when the section has no vector form.
    bool generate();

private:
    // x64_vector_row.cpp
    bool plan();
    void collectVariables(const SyntaxNode* n, int64_t weight);
    void markAlwaysWritten(const SyntaxNode* n);
    void emitEntry();
    void emitGroup(int groupLoop);
    void loadPixels(int planes);
    void loadEightPixels(int y, int base, int32_t disp, int planes);
    void storePixels(int planes);
    void fillPosition();
    void keepLastValues();
    void advance();
    void callScalarRow();
    void emitExit();

    // x64_vector_section.cpp
    void statement(const SyntaxNode* n, int d) { gen(n, d); }
    void gen(const SyntaxNode* n, int d);
    void genOperator(const SyntaxNode* n, int d);
    void genBinary(const SyntaxNode* n, int d);
    void genDivision(const SyntaxNode* n, int d);
    void divideByConstant(int d, int32_t v, bool remainder);
    void divideByValue(int d, VRm divisor, bool remainder);
    void mulHigh(int d, int32_t multiplier);
    void genShift(const SyntaxNode* n, int d);
    void genCall(int function, const SyntaxNode* arguments, int d);
    void genSource(const SyntaxNode* const* args, int d);
    void laneInsideAxis(int d, int32_t origin, int32_t first, int32_t end);
    void genSliderValue(const SyntaxNode* const* args, int d);
    void genConvolution(int z, const SyntaxNode* arguments, int d);
    void genConditional(const SyntaxNode* n, int d);
    void genIf(const SyntaxNode* n, int d);
    void genUniformLoop(const SyntaxNode* body, const SyntaxNode* step, int32_t iterations, int d);
    void genLoop(const SyntaxNode* condition, const SyntaxNode* body, const SyntaxNode* step, int d);
    // Lanes where n holds: all ones, else zero, in ymm d.
    void genMask(const SyntaxNode* n, int d);
    void comparisonMask(int op, int d, VRm right);
    void invert(int d) { v_.pxor(d, d, constant(-1)); }
    // Evaluates fn with the lanes of ymm maskReg (and the running ones) running.
    template <typename F>
    void underMask(int maskReg, bool inverted, F fn);
    VRm operand(const SyntaxNode* n, int d);
    VRm reg(int d);
    void loadValue(int d, VRm src);
    void storeVariable(int32_t offset, int d);
    VectorVariable* variable(int32_t offset);
    VRm constant(int32_t v);
    VRm laneConstant(const int32_t (&lanes)[kVectorLanes]);
    int32_t maskSlot();
    void fail() { failed_ = true; }

    const CompilerState& cs_;
    Emitter& e_;
    VectorEmitter v_;
    X64Abi abi_;
    X64Layout layout_;
    int scalarRow_;
    bool failed_ = false;
    bool full_ = true;  // every lane runs: stores need no mask
    int maskDepth_ = 0;
    int uniformDepth_ = 0;  // loops counted in general registers around the code
    int maxTemps_ = 0;      // expression registers ymm0 up
    bool hasLoops_ = false;
    bool rowChecksClock_ = false;    // the scalar row ends at a stopped clock
    bool rowSetsAddresses_ = false;  // the scalar row leaves the pixel addresses in RunState
    std::map<int32_t, VectorVariable> variables_;
    std::vector<std::vector<int32_t>> constants_;  // the pool's lane values
    std::vector<int> bails_;                       // jumps to running the group by the scalar row
};

}  // namespace tessel::native
