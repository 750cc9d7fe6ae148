// The row code of the x86-64 generator: the main section over a whole row
// of pixels, so that a run at scale 1 does not go through the run driver for
// every pixel.
#include "native_generator.h"

namespace tessel::native {

bool NativeGenerator::mainRowFits() const {
    static const int kFilled[] = {kSlotR, kSlotG, kSlotB, kSlotA, kSlotr, kSlotg, kSlotb, kSlota, kSlotx, kSloty};
    const uint8_t* use = cs_.filter->definition.variableUse[kSectionMain];
    for (int slot = 0; slot < kPredefinedSlots; ++slot) {
        bool filled = false;
        for (int f : kFilled) filled = filled || f == slot;
        if (use[slot] && !filled) return false;
    }
    return true;
}

// The variable at slot clamped to 0..255, as a byte of the output pixel
// (RCX): a value outside (unsigned above 255) becomes 0 when negative, else
// 255, which is the low byte of ~v >> 31.
void NativeGenerator::clampAndStore(int32_t slot, int byteOffset) {
    e_.movRegRm(RAX, mem(RBX, slotOffset(slot)));
    e_.aluRmImm(Alu::Cmp, regRm(RAX), 255);
    int inRange = e_.jumpShort(kBE);
    e_.bitNot(regRm(RAX));
    e_.shiftImm(false, regRm(RAX), 31);
    e_.patchShort(inRange, e_.length());
    e_.movByteRmReg(mem(RCX, byteOffset), RAX);
}

// For each pixel as the run driver's band loop does it: the position and
// the pixel addresses in RunState, the progress count, r, g, b, a and R, G,
// B, A from the input, x and y, the main section, the clamped output; the
// loop ends early when the loop check stopped the preview (clock -1).
void NativeGenerator::emitMainRow(int mainEntry) {
    const int32_t in = TESSEL_RUN_FIELD(inPixel), out = TESSEL_RUN_FIELD(outPixel), cx = TESSEL_RUN_FIELD(cx),
                  cy = TESSEL_RUN_FIELD(cy), planes = TESSEL_RUN_FIELD(planes), count = TESSEL_RUN_FIELD(pixelCount),
                  clock = TESSEL_RUN_FIELD(clock), pixels = TESSEL_RUN_FIELD(rowPixels);
    // A main section without loop checks (so without an early return) is
    // made a second time right here, its variable registers loaded once a
    // row; otherwise the row calls it. The frame: the section's own when it
    // is made here, then the input and output addresses, the column and the
    // pixels left; entered at 8 mod 16, it keeps calls at 0 mod 16.
    const bool inlined = !counted_;
    const int32_t base = inlined && framed_ ? frame_ : 0;
    const int32_t rowFrame = inlined && framed_ ? frame_ + 32 : 40;
    const Rm inAt = mem(RSP, base), outAt = mem(RSP, base + 8), cxAt = mem(RSP, base + 16),
             leftAt = mem(RSP, base + 20);
    e_.adjustStack(-rowFrame);
    if (inlined)
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] >= 0) e_.movRegRm(kVariableRegisters[k], mem(RBX, cached_[k]));
    e_.movReg64Rm(RAX, mem(RBX, in));
    e_.movRm64Reg(inAt, RAX);
    e_.movReg64Rm(RAX, mem(RBX, out));
    e_.movRm64Reg(outAt, RAX);
    e_.movRegRm(RAX, mem(RBX, cx));
    e_.movRmReg(cxAt, RAX);
    e_.movRegRm(RAX, mem(RBX, pixels));
    e_.movRmReg(leftAt, RAX);
    int loop = e_.length();
    e_.aluRmImm(Alu::Cmp, leftAt, 0);
    int toDone = e_.jumpNear(kLE);
    e_.movReg64Rm(RCX, inAt);
    if (calls_) {
        // Only routines read the pixel addresses.
        e_.movRm64Reg(mem(RBX, in), RCX);
        e_.movReg64Rm(RDX, outAt);
        e_.movRm64Reg(mem(RBX, out), RDX);
    }
    e_.movRegRm(RAX, cxAt);
    e_.movRmReg(mem(RBX, cx), RAX);
    e_.movRmReg(mem(RBX, slotOffset(kSlotx)), RAX);
    e_.movRegRm(RAX, mem(RBX, cy));
    e_.movRmReg(mem(RBX, slotOffset(kSloty)), RAX);
    e_.inc(mem(RBX, count));
    static const int kChannels[3][2] = {{kSlotr, kSlotR}, {kSlotg, kSlotG}, {kSlotb, kSlotB}};
    for (int k = 0; k < 3; ++k) {
        e_.movzxByteRm(RAX, mem(RCX, k));
        e_.movRmReg(mem(RBX, slotOffset(kChannels[k][0])), RAX);
        e_.movRmReg(mem(RBX, slotOffset(kChannels[k][1])), RAX);
    }
    e_.movRegImm(RAX, 255);
    e_.aluRmImm(Alu::Cmp, mem(RBX, planes), 4);
    int noAlpha = e_.jumpShort(kL);
    e_.movzxByteRm(RAX, mem(RCX, 3));
    e_.patchShort(noAlpha, e_.length());
    e_.movRmReg(mem(RBX, slotOffset(kSlota)), RAX);
    e_.movRmReg(mem(RBX, slotOffset(kSlotA)), RAX);
    if (inlined) {
        statement(&cs_.roots[kEntryMain], 0);
    } else {
        // A statement register of 0, as every section call starts with.
        if (exact_) e_.movRegImm(kValueRegisters[0], 0);
        e_.callNear(mainEntry);
    }
    e_.movReg64Rm(RCX, outAt);
    clampAndStore(kSlotR, 0);
    clampAndStore(kSlotG, 1);
    clampAndStore(kSlotB, 2);
    e_.aluRmImm(Alu::Cmp, mem(RBX, planes), 4);
    int noAlphaOut = e_.jumpNear(kL);
    clampAndStore(kSlotA, 3);
    e_.patchNear(noAlphaOut, e_.length());
    e_.aluRmImm(Alu::Cmp, mem(RBX, clock), -1);
    int stopped = e_.jumpNear(kEQ);
    e_.movsxdRegRm(RAX, mem(RBX, planes));
    e_.addRm64Reg(inAt, RAX);
    e_.addRm64Reg(outAt, RAX);
    e_.inc(cxAt);
    e_.dec(leftAt);
    e_.jumpNearTo(-1, loop);
    e_.patchNear(toDone, e_.length());
    e_.patchNear(stopped, e_.length());
    if (inlined)
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] >= 0) e_.movRmReg(mem(RBX, cached_[k]), kVariableRegisters[k]);
    e_.adjustStack(rowFrame);
    e_.ret();
}

// Uses of each user variable, those inside loops counting more.

}  // namespace tessel::native
