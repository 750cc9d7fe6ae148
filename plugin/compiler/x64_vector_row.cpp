// The vector row: groups of eight pixels through the main section in
// vector form, with the row's last pixels (at least one, so that the
// scalar row leaves the block and RunState as it always does) and any group
// whose loops reach the loop check's probe run by the scalar row code.
#include "compiler/x64_vector_row.h"

#include <algorithm>

#include "compiler/pixel_independence.h"
#include "compiler/vocabulary.h"
#include "compiler/x64_generator.h"
#include "compiler/x64_vector_generator.h"
#include "contracts/x64_layout.h"

namespace tessel {
namespace native {
namespace {

constexpr int kFilledSlots[] = {kSlotR, kSlotG, kSlotB, kSlotA, kSlotr, kSlotg, kSlotb, kSlota, kSlotx, kSloty};

bool isFilled(int slot) {
    return std::find(std::begin(kFilledSlots), std::end(kFilledSlots), slot) != std::end(kFilledSlots);
}

// Registers from ymm d up that the vector form of n needs.
int registersNeeded(const SyntaxNode* n) {
    if (!n || !n->isOperator()) return 1;
    int most = 1;
    for (const SyntaxNode* child : n->child) most = std::max(most, registersNeeded(child));
    // src and val: their first two arguments from ymm d, four registers at work.
    if (n->op == kOpCallBase + int{kBuiltin_src} || n->op == kOpCallBase + int{kBuiltin_val})
        return std::max(most + 1, 4);
    switch (n->op) {
    case kOpSequence:
    case kOpComma:
    case kOpParen:
    case kOpIf:
    case kOpWhile:
    case kOpFor:
    case kOpNegate:
    case kOpComplement:
    case kOpNot:
    case kOpAssign:
    case kOpIncrement:
    case kOpDecrement: return most;
    case kOpConditional:
    case kOpDiv:
    case kOpMod:
    case kOpDivAssign: return most + 2;
    default: return most + 1;
    }
}

// What the scalar row code was made with: loops (a loop counter and the
// clock's test), routine calls other than ctl read inline, gotos.
struct ProgramFacts {
    bool loops = false, calls = false, gotos = false, statementValues = false;
};
void gatherFacts(const SyntaxNode* n, ProgramFacts& facts) {
    if (!n || !n->isOperator()) return;
    if (n->op == kOpWhile || n->op == kOpFor || n->op == kOpGoto) facts.loops = true;
    if (n->op >= kOpCallBase && !readsSliderInline(n->op - kOpCallBase, n->child[0])) facts.calls = true;
    if (n->op == kOpGoto) facts.gotos = true;
    if (n->op == kOpFor && !isPresent(n->child[1])) facts.statementValues = true;
    for (const SyntaxNode* child : n->child) gatherFacts(child, facts);
}

}  // namespace

void VectorRowGenerator::collectVariables(const SyntaxNode* n, int64_t weight) {
    if (!n) return;
    if (n->kind == kNodePredefined || n->kind == kNodeUserVariable) {
        if (n->kind == kNodePredefined && (n->value % 4 != 0 || !isFilled(n->value / 4))) return fail();
        VectorVariable& v = variables_[n->value];
        v.user = n->kind == kNodeUserVariable;
        v.weight += weight;
        return;
    }
    if (!n->isOperator()) return;
    if ((n->op >= kOpAssign && n->op <= kOpXorAssign) || n->op == kOpIncrement || n->op == kOpDecrement) {
        const SyntaxNode* target = n->child[0];
        if (target && target->isVariable()) variables_[target->value].written = true;
    }
    int64_t inner = (n->op == kOpWhile || n->op == kOpFor) && weight < (1 << 20) ? weight * 8 : weight;
    for (const SyntaxNode* child : n->child) collectVariables(child, inner);
}

// Statements of the section's top-level sequence that every pixel runs in full.
void VectorRowGenerator::markAlwaysWritten(const SyntaxNode* n) {
    if (!isOperatorNode(n)) return;
    if (n->op == kOpSequence) {
        markAlwaysWritten(n->child[0]);
        markAlwaysWritten(n->child[1]);
        return;
    }
    if ((n->op >= kOpAssign && n->op <= kOpXorAssign) || n->op == kOpIncrement || n->op == kOpDecrement) {
        auto found = variables_.find(n->child[0]->value);
        if (found != variables_.end()) found->second.always = true;
    }
}

// Whether the section has a vector form at all, and where its variables live.
bool VectorRowGenerator::plan() {
    ProgramFacts facts;
    for (const SyntaxNode& root : cs_.roots) gatherFacts(&root, facts);
    if (facts.statementValues) return false;
    hasLoops_ = facts.loops;
    rowChecksClock_ = facts.loops || facts.calls;
    rowSetsAddresses_ = facts.calls || facts.gotos;
    if (!analysePixelIndependence(cs_.roots).main) return false;
    const SyntaxNode* main = &cs_.roots[entryIndex(Section::Main)];
    collectVariables(main, 1);
    for (int z = 0; z < 4; ++z) variables_[slotOffset(kSlotR + z)];  // the output's channels
    markAlwaysWritten(main);
    maxTemps_ = registersNeeded(main);
    if (failed_ || maxTemps_ > kLastValueRegister + 1) return false;
    std::vector<VectorVariable*> byWeight;
    for (auto& [offset, v] : variables_) byWeight.push_back(&v);
    std::stable_sort(byWeight.begin(), byWeight.end(),
                     [](const VectorVariable* a, const VectorVariable* b) { return a->weight > b->weight; });
    int nextRegister = maxTemps_, nextSlot = 0, nextWritten = 0;
    for (VectorVariable* v : byWeight) {
        if (nextRegister <= kLastValueRegister)
            v->place = ymm(nextRegister++);
        else if (nextSlot < frame::kVariableCount)
            v->place = vmem(RSP, frame::kVariables + 32 * nextSlot++);
        else
            return false;
        if (v->user && v->written && !v->always) {
            if (nextWritten >= frame::kWrittenCount) return false;
            v->writtenLanes = frame::kWritten + 32 * nextWritten++;
        }
    }
    return true;
}

bool VectorRowGenerator::generate() {
    if (!plan()) return false;
    const int start = e_.length();
    emitEntry();
    // The row's start in the frame and in r12 (input), r13 (output), r15d (column).
    e_.movReg64Rm(R12, mem(RBX, layout_.inPixel));
    e_.movRm64Reg(mem(RSP, frame::kRowIn), R12);
    e_.movReg64Rm(R13, mem(RBX, layout_.outPixel));
    e_.movRm64Reg(mem(RSP, frame::kRowOut), R13);
    e_.movRegRm(RAX, mem(RBX, layout_.rowPixels));
    e_.movRmReg(mem(RSP, frame::kRowPixels), RAX);
    e_.movRegRm(R15, mem(RBX, layout_.cx));
    e_.movRmReg(mem(RSP, frame::kRowCx), R15);
    // r14d: the groups of eight before the last pixel; none on other plane
    // counts or a clock already stopped, which the scalar row ends at.
    e_.movRegImm(R14, 0);
    std::vector<int> toTail;
    if (rowChecksClock_) {
        e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.clock), -1);
        toTail.push_back(e_.jumpNear(kEQ));
    }
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 3);
    const int threePlanes = e_.jumpNear(kEQ);
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 4);
    toTail.push_back(e_.jumpNear(kNE));
    e_.patchNear(threePlanes, e_.length());
    e_.aluRmImm(Alu::Sub, regRm(RAX), 1);
    e_.shiftImm(false, regRm(RAX), 3);
    e_.movRegRm(R14, regRm(RAX));
    const int groupLoop = e_.length();
    e_.test(R14, R14);
    toTail.push_back(e_.jumpNear(kLE));
    emitGroup(groupLoop);
    // A group the scalar row runs: its loops reached the probe.
    const int bail = e_.length();
    for (int jump : bails_) e_.patchNear(jump, bail);
    e_.movRegImm(RAX, kVectorLanes);
    callScalarRow();
    std::vector<int> toExit;
    if (rowChecksClock_) {
        e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.clock), -1);
        toExit.push_back(e_.jumpNear(kEQ));
    }
    advance();
    e_.jumpNearTo(-1, groupLoop);
    // The rest of the row: what the groups left, at least the last pixel.
    for (int jump : toTail) e_.patchNear(jump, e_.length());
    e_.movRegRm(RAX, mem(RSP, frame::kRowPixels));
    e_.alu(Alu::Add, RAX, mem(RSP, frame::kRowCx));
    e_.alu(Alu::Sub, RAX, regRm(R15));
    callScalarRow();
    for (int jump : toExit) e_.patchNear(jump, e_.length());
    emitExit();
    v_.placeConstants(constants_);
    if (failed_ || e_.overflowed()) {
        e_.rewind(start);
        return false;
    }
    return true;
}

void VectorRowGenerator::emitEntry() {
    e_.adjustStack(-frame::kSize);
    if (abi_ == X64Abi::Microsoft)
        for (int k = 0; k < 10; ++k) v_.storeXmm(vmem(RSP, frame::kXmmSave + 16 * k), 6 + k);
}

void VectorRowGenerator::emitExit() {
    e_.movRegRm(RAX, mem(RSP, frame::kRowPixels));
    e_.movRmReg(mem(RBX, layout_.rowPixels), RAX);
    if (!rowSetsAddresses_) {
        e_.movReg64Rm(RAX, mem(RSP, frame::kRowIn));
        e_.movRm64Reg(mem(RBX, layout_.inPixel), RAX);
        e_.movReg64Rm(RAX, mem(RSP, frame::kRowOut));
        e_.movRm64Reg(mem(RBX, layout_.outPixel), RAX);
    }
    v_.zeroupper();
    if (abi_ == X64Abi::Microsoft)
        for (int k = 0; k < 10; ++k) v_.loadXmm(6 + k, vmem(RSP, frame::kXmmSave + 16 * k));
    e_.adjustStack(frame::kSize);
    e_.ret();
}

// One group: its pixels and position into the variables, the section, the
// clamped output, and what the block keeps of the group's last pixel.
void VectorRowGenerator::emitGroup(int groupLoop) {
    if (hasLoops_) e_.movRegRm(R11, mem(RBX, layout_.loopCounter));
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 4);
    const int toThree = e_.jumpNear(kNE);
    loadPixels(4);
    const int loaded = e_.jumpNear(-1);
    e_.patchNear(toThree, e_.length());
    loadPixels(3);
    e_.patchNear(loaded, e_.length());
    fillPosition();
    for (auto& [offset, v] : variables_) {
        // A variable the section only reads: the same in every pixel.
        if (v.user && !v.written) {
            if (v.place.isReg) {
                v_.broadcastd(v.place.reg, vmem(RBX, offset));
            } else {
                v_.broadcastd(kScratchA, vmem(RBX, offset));
                v_.store(v.place, kScratchA);
            }
        }
        if (v.writtenLanes >= 0) {
            v_.pxor(kScratchA, kScratchA, ymm(kScratchA));
            v_.store(vmem(RSP, v.writtenLanes), kScratchA);
        }
    }
    full_ = true;
    gen(&cs_.roots[entryIndex(Section::Main)], 0);
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 4);
    const int toThreeOut = e_.jumpNear(kNE);
    storePixels(4);
    const int stored = e_.jumpNear(-1);
    e_.patchNear(toThreeOut, e_.length());
    storePixels(3);
    e_.patchNear(stored, e_.length());
    keepLastValues();
    if (hasLoops_) e_.movRmReg(mem(RBX, layout_.loopCounter), R11);
    e_.aluRmImm(Alu::Add, mem(RBX, layout_.pixelCount), kVectorLanes);
    advance();
    e_.jumpNearTo(-1, groupLoop);
}

// The group's channels: four bytes a pixel, or three (A and a read 255).
void VectorRowGenerator::loadPixels(int planes) {
    loadEightPixels(kScratchB, R12, 0, planes);
    for (int channel = 0; channel < 4; ++channel) {
        VectorVariable* upper = nullptr;
        VectorVariable* lower = nullptr;
        if (auto f = variables_.find(slotOffset(kSlotR + channel)); f != variables_.end()) upper = &f->second;
        if (auto f = variables_.find(slotOffset(kSlotr + channel)); f != variables_.end()) lower = &f->second;
        if (!upper && !lower) continue;
        if (channel == 3 && planes == 3) {
            v_.load(kScratchA, constant(255));
        } else {
            if (channel > 0)
                v_.psrld(kScratchA, kScratchB, static_cast<uint8_t>(8 * channel));
            else
                v_.move(kScratchA, kScratchB);
            if (channel < 3 || planes == 3) v_.pand(kScratchA, kScratchA, constant(255));
        }
        for (VectorVariable* v : {upper, lower}) {
            if (!v) continue;
            if (v->place.isReg)
                v_.move(v->place.reg, kScratchA);
            else
                v_.store(v->place, kScratchA);
        }
    }
}

// Eight pixels from base + disp into the lanes of ymm y, a pixel's bytes
// in each (the fourth zero of three-plane pixels).
void VectorRowGenerator::loadEightPixels(int y, int base, int32_t disp, int planes) {
    if (planes == 4) return v_.load(y, vmem(base, disp));
    // Pixels 0-3 are bytes 0-11, pixels 4-7 bytes 12-23: the second half
    // loaded from byte 8 stays inside the group's 24 bytes.
    v_.loadXmm(y, vmem(base, disp));
    v_.insert128(y, y, vmem(base, disp + 8), 1);
    const int32_t spread[kVectorLanes] = {static_cast<int32_t>(0x80020100u), static_cast<int32_t>(0x80050403u),
                                          static_cast<int32_t>(0x80080706u), static_cast<int32_t>(0x800B0A09u),
                                          static_cast<int32_t>(0x80060504u), static_cast<int32_t>(0x80090807u),
                                          static_cast<int32_t>(0x800C0B0Au), static_cast<int32_t>(0x800F0E0Du)};
    v_.pshufb(y, y, laneConstant(spread));
}

// x: the group's first column plus the lane; y: the row.
void VectorRowGenerator::fillPosition() {
    if (auto f = variables_.find(slotOffset(kSlotx)); f != variables_.end()) {
        v_.movdFromGpr(kScratchA, R15);
        v_.broadcastd(kScratchA, ymm(kScratchA));
        const int32_t lanes[kVectorLanes] = {0, 1, 2, 3, 4, 5, 6, 7};
        v_.paddd(kScratchA, kScratchA, laneConstant(lanes));
        if (f->second.place.isReg)
            v_.move(f->second.place.reg, kScratchA);
        else
            v_.store(f->second.place, kScratchA);
    }
    if (auto f = variables_.find(slotOffset(kSloty)); f != variables_.end()) {
        v_.broadcastd(kScratchA, vmem(RBX, layout_.cy));
        if (f->second.place.isReg)
            v_.move(f->second.place.reg, kScratchA);
        else
            v_.store(f->second.place, kScratchA);
    }
}

// R, G, B (and A) clamped to 0..255 as bytes of the output pixels.
void VectorRowGenerator::storePixels(int planes) {
    const int channels = planes == 4 ? 4 : 3;
    for (int channel = 0; channel < channels; ++channel) {
        const VectorVariable& v = variables_[slotOffset(kSlotR + channel)];
        const int target = channel == 0 ? kScratchA : kScratchB;
        if (v.place.isReg)
            v_.pmaxsd(target, v.place.reg, constant(0));
        else {
            v_.load(target, v.place);
            v_.pmaxsd(target, target, constant(0));
        }
        v_.pminsd(target, target, constant(255));
        if (channel == 0) continue;
        v_.pslld(kScratchB, kScratchB, static_cast<uint8_t>(8 * channel));
        v_.por(kScratchA, kScratchA, ymm(kScratchB));
    }
    if (planes == 4) return v_.store(vmem(R13, 0), kScratchA);
    // Three bytes a pixel: twelve in each half, then the halves side by side.
    const int32_t squeeze[kVectorLanes] = {0x04020100, 0x09080605, 0x0E0D0C0A, static_cast<int32_t>(0x80808080),
                                           0x04020100, 0x09080605, 0x0E0D0C0A, static_cast<int32_t>(0x80808080)};
    v_.pshufb(kScratchA, kScratchA, laneConstant(squeeze));
    const int32_t order[kVectorLanes] = {0, 1, 2, 4, 5, 6, 3, 7};
    v_.load(kScratchB, laneConstant(order));
    v_.permd(kScratchA, kScratchB, ymm(kScratchA));
    v_.storeXmm(vmem(R13, 0), kScratchA);
    v_.extract128(kScratchB, kScratchA, 1);
    v_.storeLow64(vmem(R13, 16), kScratchB);
}

// The user variables the section writes, as the scalar code leaves them
// after the group's last pixel: the last lane, or for a variable not every
// pixel writes, the last lane that wrote it (none: the block keeps its value).
void VectorRowGenerator::keepLastValues() {
    for (auto& [offset, v] : variables_) {
        if (!v.user || !v.written) continue;
        if (v.writtenLanes < 0) {
            if (v.place.isReg) {
                v_.extract128(kScratchA, v.place.reg, 1);
                v_.pextrd(vmem(RBX, offset), kScratchA, 3);
            } else {
                e_.movRegRm(RAX, mem(RSP, v.place.disp + 28));
                e_.movRmReg(mem(RBX, offset), RAX);
            }
            continue;
        }
        v_.load(kScratchA, vmem(RSP, v.writtenLanes));
        v_.movmskps(RAX, kScratchA);
        e_.test(RAX, RAX);
        const int none = e_.jumpNear(kEQ);
        v_.bsr(RCX, RAX);
        if (v.place.isReg) {
            v_.store(vmem(RSP, frame::kLaneScratch), v.place.reg);
        } else {
            v_.load(kScratchA, v.place);
            v_.store(vmem(RSP, frame::kLaneScratch), kScratchA);
        }
        e_.shiftImm(true, regRm(RCX), 2);
        e_.movReg64(RDX, RSP);
        e_.addRm64Reg(regRm(RDX), RCX);
        e_.movRegRm(RAX, mem(RDX, frame::kLaneScratch));
        e_.movRmReg(mem(RBX, offset), RAX);
        e_.patchNear(none, e_.length());
    }
}

// On by a group: both addresses by eight pixels, the column by eight, one group fewer.
void VectorRowGenerator::advance() {
    e_.movsxdRegRm(RAX, mem(RBX, layout_.planes));
    e_.shiftImm(true, regRm(RAX), 3);
    e_.addRm64Reg(regRm(R12), RAX);
    e_.addRm64Reg(regRm(R13), RAX);
    e_.aluRmImm(Alu::Add, regRm(R15), kVectorLanes);
    e_.dec(regRm(R14));
}

// The scalar row over eax pixels from the current ones; r12-r15 kept in the frame.
void VectorRowGenerator::callScalarRow() {
    e_.movRmReg(mem(RBX, layout_.rowPixels), RAX);
    e_.movRm64Reg(mem(RBX, layout_.inPixel), R12);
    e_.movRm64Reg(mem(RBX, layout_.outPixel), R13);
    e_.movRmReg(mem(RBX, layout_.cx), R15);
    for (int k = 0; k < 4; ++k) e_.movRm64Reg(mem(RSP, frame::kSavedGeneral + 8 * k), R12 + k);
    // The expression registers zero, as every section call starts.
    for (int k = 0; k < kX64Registers.valueCount; ++k) e_.movRegImm(kX64Registers.values[k], 0);
    v_.zeroupper();
    e_.callNear(scalarRow_);
    for (int k = 0; k < 4; ++k) e_.movReg64Rm(R12 + k, mem(RSP, frame::kSavedGeneral + 8 * k));
}

}  // namespace native

void AppendX64VectorRow(const CompilerState& cs, X64Code& code, X64Abi abi) {
    code.vectorRowEntry = -1;
    code.vectorLanes = 0;
    // The vector row is x86-64 code; the i386 target has none yet.
    if (abi == X64Abi::I386 || code.mainRowEntry < 0 || code.length <= 0) return;
    CodeWriteAccess access(code.buffer);
    if (!access.granted()) return;
    // Positions count from the end of the code so far; the scalar row lies before it.
    x64::Emitter e(access.data() + code.length, kX64CodeBufferSize - 1 - code.length);
    native::VectorRowGenerator generator(cs, e, abi, thisBuildLayout(), code.mainRowEntry - code.length);
    if (!generator.generate()) return;
    code.vectorRowEntry = code.length;
    code.vectorLanes = native::kVectorLanes;
    code.length += e.length();
}

}  // namespace tessel
