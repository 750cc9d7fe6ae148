// The row code of the x86-64 generator: the main section over a whole row
// of pixels, so that a run at scale 1 does not go through the run driver for
// every pixel.
#include "compiler/x64_generator.h"

namespace tessel::native {
namespace {

constexpr int kFilled[] = {kSlotR, kSlotG, kSlotB, kSlotA, kSlotr, kSlotg, kSlotb, kSlota, kSlotx, kSloty};

// Uses of each predefined variable, those inside loops counting more.
void countSlotUses(const SyntaxNode* n, int64_t weight, int64_t (&uses)[kPredefinedSlots]) {
    if (!n) return;
    if (n->kind == kNodePredefined) {
        if (n->value >= 0 && n->value / 4 < kPredefinedSlots) uses[n->value / 4] += weight;
        return;
    }
    if (!n->isOperator()) return;
    int64_t inner = (n->op == kOpWhile || n->op == kOpFor) && weight < (1 << 20) ? weight * 8 : weight;
    for (const SyntaxNode* child : n->child) countSlotUses(child, inner, uses);
}

}  // namespace

bool X64Generator::mainRowFits() const {
    const uint8_t* use = cs_.filter->definition.variableUse[sectionNumber(Section::Main)];
    for (int slot = 0; slot < kPredefinedSlots; ++slot) {
        bool filled = false;
        for (int f : kFilled) filled = filled || f == slot;
        if (use[slot] && !filled) return false;
    }
    return true;
}

// The value at src clamped to 0..255, as byte byteOffset of the output
// pixel at [outBase]: a value outside (unsigned above 255) becomes 0 when
// negative, else 255, which is the low byte of ~v >> 31.
void X64Generator::clampAndStore(Rm src, int outBase, int byteOffset) {
    e_.movRegRm(RAX, src);
    e_.aluRmImm(Alu::Cmp, regRm(RAX), 255);
    int inRange = e_.jumpShort(kBE);
    e_.bitNot(regRm(RAX));
    e_.shiftImm(false, regRm(RAX), 31);
    e_.patchShort(inRange, e_.length());
    e_.movByteRmReg(mem(outBase, byteOffset), RAX);
}

// Where a filled variable lives while the row runs: its register, or its slot.
Rm X64Generator::rowSlot(int slot) {
    return rowSlotRegister_[slot] >= 0 ? regRm(rowSlotRegister_[slot]) : mem(RBX, slotOffset(slot));
}

// Channel z (0-3) of the pixel at [base] into r: the fourth reads 255 on a
// three-plane image.
void X64Generator::loadChannel(int r, int base, int z) {
    if (z < 3) return e_.movzxByteRm(r, mem(base, z));
    e_.movRegImm(r, 255);
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 4);
    int noAlpha = e_.jumpShort(kL);
    e_.movzxByteRm(r, mem(base, 3));
    e_.patchShort(noAlpha, e_.length());
}

// For each pixel as the run driver's band loop does it: the position and
// the pixel addresses in RunState, the progress count, r, g, b, a and R, G,
// B, A from the input, x and y, the main section, the clamped output; the
// loop ends early when the loop check stopped the preview (clock -1).
//
// The main section is made a second time right here (unless a goto could
// leave it), its variable registers loaded once a row, a loop check that
// stops going on with the pixel's output. Without routine calls nothing but
// this code sees the variables while the row runs: the ones the section
// names live in spare registers, the others are filled once at the end from
// the last pixel, and the progress count is added once.
void X64Generator::emitMainRow(int mainEntry) {
    const int32_t in = layout_.inPixel, out = layout_.outPixel, cx = layout_.cx, cy = layout_.cy,
                  planes = layout_.planes, count = layout_.pixelCount, clock = layout_.clock,
                  pixels = layout_.rowPixels;
    const bool inlined = !hasGotos_;
    // Loop checks read no variable: only other routines need them in the block.
    const bool slotsInBlock = routineCalls_ || !inlined;
    const uint8_t* use = cs_.filter->definition.variableUse[sectionNumber(Section::Main)];
    // The frame: the section's own when it is made here, then the input and
    // output addresses, the pixels left and the column after the row, and
    // the caller-saved registers it keeps around a loop check's call; entered
    // at 8 mod 16, it keeps calls at 0 mod 16.
    const int32_t base = inlined && framed_ ? frame_ : 0;
    const int32_t rowFrame = inlined && framed_ ? frame_ + 32 + 8 * kValueRegisterCount + 8 : 40;
    // Spare registers: variable registers no variable took (routines keep
    // them), and without routine calls the value registers deeper than any
    // expression goes and, without loop checks, the loop counter's.
    int spare[kVariableRegisterCount + 1 + kValueRegisterCount];
    int spareCount = 0;
    for (int k = 0; k < kVariableRegisterCount; ++k)
        if (cached_[k] < 0) spare[spareCount++] = kVariableRegisters[k];
    const int calleeSaved = spareCount;
    if (inlined && !routineCalls_) {
        if (!counted_) spare[spareCount++] = kLoopCounter;
        for (int k = valueDepth_ + 1; k < kValueRegisterCount; ++k) spare[spareCount++] = kValueRegisters[k];
    }
    int taken = 0;
    auto placeOf = [&](int32_t offset) { return taken < spareCount ? regRm(spare[taken++]) : mem(RSP, base + offset); };
    const Rm inAt = placeOf(0), outAt = placeOf(8), leftAt = placeOf(16);
    const Rm cxEndAt = mem(RSP, base + 20);
    for (int& r : rowSlotRegister_) r = -1;
    if (!slotsInBlock) {
        // The most used first.
        int64_t uses[kPredefinedSlots] = {};
        countSlotUses(&cs_.roots[entryIndex(Section::Main)], 1, uses);
        for (;;) {
            int best = -1;
            for (int slot : kFilled)
                if (use[slot] && rowSlotRegister_[slot] < 0 && (best < 0 || uses[slot] > uses[best])) best = slot;
            if (best < 0 || taken >= spareCount) break;
            rowSlotRegister_[best] = spare[taken++];
        }
    }
    rowSaved_.clear();
    for (int k = calleeSaved; k < taken; ++k) rowSaved_.push_back(spare[k]);
    rowSaveBase_ = base + 32;

    e_.adjustStack(-rowFrame);
    if (inlined) {
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] >= 0) e_.movRegRm(kVariableRegisters[k], mem(RBX, cached_[k]));
        if (counted_) e_.movRegRm(kLoopCounter, mem(RBX, layout_.loopCounter));
    }
    auto load64 = [&](Rm dst, int32_t field) {
        if (dst.isReg) return e_.movReg64Rm(dst.reg, mem(RBX, field));
        e_.movReg64Rm(RAX, mem(RBX, field));
        e_.movRm64Reg(dst, RAX);
    };
    load64(inAt, in);
    load64(outAt, out);
    e_.movRegRm(RAX, mem(RBX, pixels));
    e_.movRmReg(leftAt, RAX);
    e_.alu(Alu::Add, RAX, mem(RBX, cx));
    e_.movRmReg(cxEndAt, RAX);
    e_.aluRmImm(Alu::Cmp, leftAt, 0);
    int toDone = e_.jumpNear(kLE);

    int loop = e_.length();
    int inBase = inAt.isReg ? inAt.reg : RCX;
    if (!inAt.isReg) e_.movReg64Rm(RCX, inAt);
    // The column: the end column less the pixels left.
    auto column = [&](int r) {
        e_.movRegRm(r, cxEndAt);
        e_.alu(Alu::Sub, r, leftAt);
    };
    if (slotsInBlock) {
        // Routines read the pixel addresses, the position and any variable.
        e_.movRm64Reg(mem(RBX, in), inBase);
        int outBase = outAt.isReg ? outAt.reg : RDX;
        if (!outAt.isReg) e_.movReg64Rm(RDX, outAt);
        e_.movRm64Reg(mem(RBX, out), outBase);
        column(RAX);
        e_.movRmReg(mem(RBX, cx), RAX);
        e_.movRmReg(mem(RBX, slotOffset(kSlotx)), RAX);
        e_.movRegRm(RAX, mem(RBX, cy));
        e_.movRmReg(mem(RBX, slotOffset(kSloty)), RAX);
        e_.inc(mem(RBX, count));
        for (int z = 0; z < 4; ++z) {
            loadChannel(RAX, inBase, z);
            e_.movRmReg(mem(RBX, slotOffset(kSlotr + z)), RAX);
            e_.movRmReg(mem(RBX, slotOffset(kSlotR + z)), RAX);
        }
    } else {
        for (int z = 0; z < 4; ++z) {
            if (!use[kSlotr + z] && !use[kSlotR + z]) continue;
            Rm lower = rowSlot(kSlotr + z), upper = rowSlot(kSlotR + z);
            int r = lower.isReg && use[kSlotr + z] ? lower.reg : upper.isReg && use[kSlotR + z] ? upper.reg : RAX;
            loadChannel(r, inBase, z);
            for (int slot : {kSlotr + z, kSlotR + z}) {
                Rm place = rowSlot(slot);
                if (!use[slot] || (place.isReg && place.reg == r)) continue;
                if (place.isReg) e_.movRegRm(place.reg, regRm(r));
                else e_.movRmReg(place, r);
            }
        }
        if (use[kSlotx]) {
            Rm x = rowSlot(kSlotx);
            column(x.isReg ? x.reg : RAX);
            if (!x.isReg) e_.movRmReg(x, RAX);
        }
        if (use[kSloty]) {
            Rm y = rowSlot(kSloty);
            e_.movRegRm(y.isReg ? y.reg : RAX, mem(RBX, cy));
            if (!y.isReg) e_.movRmReg(y, RAX);
        }
    }
    if (inlined) {
        // A statement register of 0, as every section call starts with.
        if (exact_) e_.movRegImm(kValueRegisters[0], 0);
        rowMode_ = true;
        statement(&cs_.roots[entryIndex(Section::Main)], 0);
        rowMode_ = false;
    } else {
        if (exact_) e_.movRegImm(kValueRegisters[0], 0);
        e_.callNear(mainEntry);
    }
    const int afterMain = e_.length();
    const int outBase = outAt.isReg ? outAt.reg : RCX;
    if (!outAt.isReg) e_.movReg64Rm(RCX, outAt);
    const int inAgain = inAt.isReg ? inAt.reg : RDX;
    auto outputChannel = [&](int z) {
        if (slotsInBlock || use[kSlotR + z]) return clampAndStore(rowSlot(kSlotR + z), outBase, z);
        // R of a section that never names it is r: the input byte as it is.
        if (!inAt.isReg) e_.movReg64Rm(RDX, inAt);
        e_.movzxByteRm(RAX, mem(inAgain, z));
        e_.movByteRmReg(mem(outBase, z), RAX);
    };
    for (int z = 0; z < 3; ++z) outputChannel(z);
    e_.aluRmImm(Alu::Cmp, mem(RBX, planes), 4);
    int noAlphaOut = e_.jumpNear(kL);
    outputChannel(3);
    e_.patchNear(noAlphaOut, e_.length());
    int stopped = -1;
    if (calls_) {
        e_.aluRmImm(Alu::Cmp, mem(RBX, clock), -1);
        stopped = e_.jumpNear(kEQ);
    }
    auto nextPixel = [&] {
        e_.movsxdRegRm(RAX, mem(RBX, planes));
        e_.addRm64Reg(inAt, RAX);
        e_.addRm64Reg(outAt, RAX);
        e_.dec(leftAt);
    };
    nextPixel();
    e_.jumpNearTo(kG, loop);
    if (stopped >= 0) {
        // The stopped pixel is done too: the end reads the last one.
        int toDoneAfterAll = e_.jumpNear(-1);
        e_.patchNear(stopped, e_.length());
        nextPixel();
        e_.patchNear(toDoneAfterAll, e_.length());
    }
    e_.patchNear(toDone, e_.length());
    if (inlined) {
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] >= 0) e_.movRmReg(mem(RBX, cached_[k]), kVariableRegisters[k]);
        if (counted_) e_.movRmReg(mem(RBX, layout_.loopCounter), kLoopCounter);
    }
    if (!slotsInBlock) {
        // After at least one pixel: the count, the column and the filled
        // variables as the last pixel left them (a stopped row ends with it).
        e_.movRegRm(RAX, mem(RBX, pixels));
        e_.alu(Alu::Sub, RAX, leftAt);
        e_.test(RAX, RAX);
        int none = e_.jumpNear(kLE);
        e_.alu(Alu::Add, RAX, mem(RBX, count));
        e_.movRmReg(mem(RBX, count), RAX);
        e_.movRegRm(RAX, cxEndAt);
        e_.alu(Alu::Sub, RAX, leftAt);
        e_.aluRmImm(Alu::Sub, regRm(RAX), 1);
        e_.movRmReg(mem(RBX, cx), RAX);
        for (int slot : kFilled)
            if (rowSlotRegister_[slot] >= 0) e_.movRmReg(mem(RBX, slotOffset(slot)), rowSlotRegister_[slot]);
        if (!use[kSlotx]) e_.movRmReg(mem(RBX, slotOffset(kSlotx)), RAX);
        if (!use[kSloty]) {
            e_.movRegRm(RAX, mem(RBX, cy));
            e_.movRmReg(mem(RBX, slotOffset(kSloty)), RAX);
        }
        // The last pixel: the input address less one pixel.
        e_.movsxdRegRm(RAX, mem(RBX, planes));
        e_.neg64(regRm(RAX));
        if (inAt.isReg) e_.movReg64(RCX, inAt.reg);
        else e_.movReg64Rm(RCX, inAt);
        e_.addRm64Reg(regRm(RCX), RAX);
        for (int z = 0; z < 4; ++z) {
            bool lower = !use[kSlotr + z], upper = !use[kSlotR + z];
            if (!lower && !upper) continue;
            loadChannel(RAX, RCX, z);
            if (lower) e_.movRmReg(mem(RBX, slotOffset(kSlotr + z)), RAX);
            if (upper) e_.movRmReg(mem(RBX, slotOffset(kSlotR + z)), RAX);
        }
        e_.patchNear(none, e_.length());
    }
    e_.adjustStack(rowFrame);
    e_.ret();
    // The loop checks of the inlined section: a stop goes on with the output.
    probeExit_ = afterMain;
    emitProbes();
    probeExit_ = -1;
    rowSaved_.clear();
}

}  // namespace tessel::native
