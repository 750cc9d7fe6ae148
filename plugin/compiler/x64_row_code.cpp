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

// The row code fills what the run driver fills for every pixel; a main
// section that names more is run pixel by pixel by the driver itself.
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

// What the row code decides before it emits anything: whether the main
// section is made here, where the filled variables go, and where the row's
// own values (the pixel addresses, the pixels left, the end column) live.
struct X64Generator::RowPlan {
    bool inlined = false;          // the main section made here: no goto could leave it
    bool slotsInBlock = false;     // the filled variables in the block for every pixel
    const uint8_t* use = nullptr;  // the main section's variable use
    int32_t base = 0;              // the row's own frame slots, past the section's frame
    int32_t rowFrame = 0;          // the whole frame the row code reserves
    Rm inAt{}, outAt{}, leftAt{}, cxEndAt{};
};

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
    const RowPlan plan = planMainRow();
    const int toDone = emitRowEntry(plan);
    const int afterMain = emitRowBody(plan, mainEntry);
    e_.patchNear(toDone, e_.length());
    emitRowExit(plan);
    // The loop checks of the inlined section: a stop goes on with the output.
    probeExit_ = afterMain;
    emitProbes();
    probeExit_ = -1;
    rowSaved_.clear();
}

// The row's frame and registers, chosen before any code: the plan that the
// entry, the body and the exit follow.
X64Generator::RowPlan X64Generator::planMainRow() {
    RowPlan plan;
    plan.inlined = !hasGotos_;
    // Loop checks read no variable: only other routines need them in the block.
    plan.slotsInBlock = routineCalls_ || !plan.inlined;
    plan.use = cs_.filter->definition.variableUse[sectionNumber(Section::Main)];
    // The frame: the section's own when it is made here, then the input and
    // output addresses, the pixels left and the column after the row, and
    // the caller-saved registers it keeps around a loop check's call; entered
    // at 8 mod 16 (12 on i386), it keeps calls at 0 mod 16.
    plan.base = plan.inlined && framed_ ? frame_ : 0;
    plan.rowFrame = plan.inlined && framed_ ? frame_ + (32 + 8 * regs_.valueCount + 15) / 16 * 16 : 32 + entryResidue();
    // Spare registers: variable registers no variable took (routines keep
    // them), and without routine calls the value registers deeper than any
    // expression goes and, without loop checks, the loop counter's.
    int spare[kVariableRegisterCount + 1 + kValueRegisterCount];
    int spareCount = 0;
    // (On i386 a row that calls its main section keeps EBP for the table.)
    for (int k = 0; k < regs_.variableCount; ++k)
        if (cached_[k] < 0 && (plan.inlined || !e_.i386() || regs_.variables[k] != RBP))
            spare[spareCount++] = regs_.variables[k];
    const int calleeSaved = spareCount;
    if (plan.inlined && !routineCalls_) {
        if (!counted_ && counterInRegister()) spare[spareCount++] = regs_.loopCounter;
        for (int k = valueDepth_ + 1; k < regs_.valueCount; ++k) spare[spareCount++] = regs_.values[k];
    }
    int taken = 0;
    auto placeOf = [&](int32_t offset) {
        return taken < spareCount ? regRm(spare[taken++]) : mem(RSP, plan.base + offset);
    };
    plan.inAt = placeOf(0);
    plan.outAt = placeOf(8);
    plan.leftAt = placeOf(16);
    plan.cxEndAt = mem(RSP, plan.base + 20);
    for (int& r : rowSlotRegister_) r = -1;
    if (!plan.slotsInBlock) giveFilledVariablesRegisters(plan.use, spare, spareCount, taken);
    rowSaved_.clear();
    for (int k = calleeSaved; k < taken; ++k) rowSaved_.push_back(spare[k]);
    rowSaveBase_ = plan.base + 32;
    return plan;
}

// The spare registers left (from taken on) to the filled variables the
// main section names, the most used first.
void X64Generator::giveFilledVariablesRegisters(const uint8_t* use, const int* spare, int spareCount, int& taken) {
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

// The row's entry: its frame, the section's registers, the pixel addresses,
// the pixels left and the end column; returns the jump taken by an empty row.
int X64Generator::emitRowEntry(const RowPlan& plan) {
    e_.adjustStack(-plan.rowFrame);
    if (plan.inlined) {
        keepTable();
        loadCachedVariables();
        loadLoopCounter();
    }
    loadAddress(plan.inAt, layout_.inPixel);
    loadAddress(plan.outAt, layout_.outPixel);
    e_.movRegRm(RAX, mem(RBX, layout_.rowPixels));
    e_.movRmReg(plan.leftAt, RAX);
    e_.alu(Alu::Add, RAX, mem(RBX, layout_.cx));
    e_.movRmReg(plan.cxEndAt, RAX);
    e_.aluRmImm(Alu::Cmp, plan.leftAt, 0);
    return e_.jumpNear(kLE);
}

// A 64-bit field of the run context into a register or a frame slot.
void X64Generator::loadAddress(Rm dst, int32_t field) {
    if (dst.isReg) return e_.movReg64Rm(dst.reg, mem(RBX, field));
    e_.movReg64Rm(RAX, mem(RBX, field));
    e_.movRm64Reg(dst, RAX);
}

// The pixel loop: the pixel's variables, the main section, the output and
// the step to the next pixel; returns where the code after the main section starts.
int X64Generator::emitRowBody(const RowPlan& plan, int mainEntry) {
    const int loop = e_.length();
    const int inBase = plan.inAt.isReg ? plan.inAt.reg : RCX;
    if (!plan.inAt.isReg) e_.movReg64Rm(RCX, plan.inAt);
    if (plan.slotsInBlock)
        fillPixelInBlock(plan, inBase);
    else
        fillPixelInRegisters(plan, inBase);
    runMainSection(plan, mainEntry);
    const int afterMain = e_.length();
    emitPixelOutput(plan);
    emitRowLoopEnd(plan, loop);
    return afterMain;
}

// What the run driver fills for a pixel, into the block and RunState: routines
// read the pixel addresses, the position and any variable.
void X64Generator::fillPixelInBlock(const RowPlan& plan, int inBase) {
    e_.movRm64Reg(mem(RBX, layout_.inPixel), inBase);
    int outBase = plan.outAt.isReg ? plan.outAt.reg : RDX;
    if (!plan.outAt.isReg) e_.movReg64Rm(RDX, plan.outAt);
    e_.movRm64Reg(mem(RBX, layout_.outPixel), outBase);
    emitColumn(plan, RAX);
    e_.movRmReg(mem(RBX, layout_.cx), RAX);
    e_.movRmReg(mem(RBX, slotOffset(kSlotx)), RAX);
    e_.movRegRm(RAX, mem(RBX, layout_.cy));
    e_.movRmReg(mem(RBX, slotOffset(kSloty)), RAX);
    e_.inc(mem(RBX, layout_.pixelCount));
    for (int z = 0; z < 4; ++z) {
        loadChannel(RAX, inBase, z);
        e_.movRmReg(mem(RBX, slotOffset(kSlotr + z)), RAX);
        e_.movRmReg(mem(RBX, slotOffset(kSlotR + z)), RAX);
    }
}

// Only the filled variables the main section names, each where it lives
// while the row runs: nothing else sees them.
void X64Generator::fillPixelInRegisters(const RowPlan& plan, int inBase) {
    const uint8_t* use = plan.use;
    for (int z = 0; z < 4; ++z) {
        if (!use[kSlotr + z] && !use[kSlotR + z]) continue;
        Rm lower = rowSlot(kSlotr + z), upper = rowSlot(kSlotR + z);
        int r = lower.isReg && use[kSlotr + z] ? lower.reg : upper.isReg && use[kSlotR + z] ? upper.reg : RAX;
        loadChannel(r, inBase, z);
        for (int slot : {kSlotr + z, kSlotR + z}) {
            Rm place = rowSlot(slot);
            if (!use[slot] || (place.isReg && place.reg == r)) continue;
            if (place.isReg)
                e_.movRegRm(place.reg, regRm(r));
            else
                e_.movRmReg(place, r);
        }
    }
    if (use[kSlotx]) {
        Rm x = rowSlot(kSlotx);
        emitColumn(plan, x.isReg ? x.reg : RAX);
        if (!x.isReg) e_.movRmReg(x, RAX);
    }
    if (use[kSloty]) {
        Rm y = rowSlot(kSloty);
        e_.movRegRm(y.isReg ? y.reg : RAX, mem(RBX, layout_.cy));
        if (!y.isReg) e_.movRmReg(y, RAX);
    }
}

// The pixel's column into r: the end column less the pixels left.
void X64Generator::emitColumn(const RowPlan& plan, int r) {
    e_.movRegRm(r, plan.cxEndAt);
    e_.alu(Alu::Sub, r, plan.leftAt);
}

// The main section for one pixel: its copy made right here, or a call of the section.
void X64Generator::runMainSection(const RowPlan& plan, int mainEntry) {
    // A statement register of 0, as every section call starts with.
    if (exact_) e_.movRegImm(regs_.values[0], 0);
    if (plan.inlined) {
        rowMode_ = true;
        statement(&cs_.roots[entryIndex(Section::Main)], 0);
        rowMode_ = false;
    } else {
        e_.callNear(mainEntry);
    }
}

// The pixel's output: R, G, B clamped, and A when the image has four planes.
void X64Generator::emitPixelOutput(const RowPlan& plan) {
    const int outBase = plan.outAt.isReg ? plan.outAt.reg : RCX;
    if (!plan.outAt.isReg) e_.movReg64Rm(RCX, plan.outAt);
    const int inAgain = plan.inAt.isReg ? plan.inAt.reg : RDX;
    for (int z = 0; z < 3; ++z) outputChannel(plan, z, outBase, inAgain);
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 4);
    int noAlphaOut = e_.jumpNear(kL);
    outputChannel(plan, 3, outBase, inAgain);
    e_.patchNear(noAlphaOut, e_.length());
}

// Output byte z of the pixel at [outBase], with the input pixel at [inAgain].
void X64Generator::outputChannel(const RowPlan& plan, int z, int outBase, int inAgain) {
    if (plan.slotsInBlock || plan.use[kSlotR + z]) return clampAndStore(rowSlot(kSlotR + z), outBase, z);
    // R of a section that never names it is r: the input byte as it is.
    if (!plan.inAt.isReg) e_.movReg64Rm(RDX, plan.inAt);
    e_.movzxByteRm(RAX, mem(inAgain, z));
    e_.movByteRmReg(mem(outBase, z), RAX);
}

// The end of a pixel: on to the next one while pixels are left, out of the
// loop when the loop check stopped the preview.
void X64Generator::emitRowLoopEnd(const RowPlan& plan, int loop) {
    int toStopped = -1;
    if (calls_) {
        e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.clock), -1);
        toStopped = e_.jumpNear(kEQ);
    }
    emitNextPixel(plan);
    e_.jumpNearTo(kG, loop);
    if (toStopped >= 0) {
        // The stopped pixel is done too: the end reads the last one.
        int toDoneAfterAll = e_.jumpNear(-1);
        e_.patchNear(toStopped, e_.length());
        emitNextPixel(plan);
        e_.patchNear(toDoneAfterAll, e_.length());
    }
}

// The step to the next pixel: both addresses on by a pixel, one pixel fewer left.
void X64Generator::emitNextPixel(const RowPlan& plan) {
    e_.movsxdRegRm(RAX, mem(RBX, layout_.planes));
    e_.addRm64Reg(plan.inAt, RAX);
    e_.addRm64Reg(plan.outAt, RAX);
    e_.dec(plan.leftAt);
}

// The row's exit: the section's registers back, what the row kept to
// itself, and the frame.
void X64Generator::emitRowExit(const RowPlan& plan) {
    if (plan.inlined) {
        storeCachedVariables();
        storeLoopCounter();
    }
    if (!plan.slotsInBlock) storeRowResults(plan);
    e_.adjustStack(plan.rowFrame);
    e_.ret();
}

// After at least one pixel: the count, the column and the filled
// variables as the last pixel left them (a stopped row ends with it).
void X64Generator::storeRowResults(const RowPlan& plan) {
    e_.movRegRm(RAX, mem(RBX, layout_.rowPixels));
    e_.alu(Alu::Sub, RAX, plan.leftAt);
    e_.test(RAX, RAX);
    int none = e_.jumpNear(kLE);
    e_.alu(Alu::Add, RAX, mem(RBX, layout_.pixelCount));
    e_.movRmReg(mem(RBX, layout_.pixelCount), RAX);
    e_.movRegRm(RAX, plan.cxEndAt);
    e_.alu(Alu::Sub, RAX, plan.leftAt);
    e_.aluRmImm(Alu::Sub, regRm(RAX), 1);
    e_.movRmReg(mem(RBX, layout_.cx), RAX);
    for (int slot : kFilled)
        if (rowSlotRegister_[slot] >= 0) e_.movRmReg(mem(RBX, slotOffset(slot)), rowSlotRegister_[slot]);
    if (!plan.use[kSlotx]) e_.movRmReg(mem(RBX, slotOffset(kSlotx)), RAX);
    if (!plan.use[kSloty]) {
        e_.movRegRm(RAX, mem(RBX, layout_.cy));
        e_.movRmReg(mem(RBX, slotOffset(kSloty)), RAX);
    }
    fillUnnamedChannels(plan);
    e_.patchNear(none, e_.length());
}

// The channels the main section never named, from the last pixel: the
// input address less one pixel.
void X64Generator::fillUnnamedChannels(const RowPlan& plan) {
    e_.movsxdRegRm(RAX, mem(RBX, layout_.planes));
    e_.neg64(regRm(RAX));
    if (plan.inAt.isReg)
        e_.movReg64(RCX, plan.inAt.reg);
    else
        e_.movReg64Rm(RCX, plan.inAt);
    e_.addRm64Reg(regRm(RCX), RAX);
    for (int z = 0; z < 4; ++z) {
        bool lower = !plan.use[kSlotr + z], upper = !plan.use[kSlotR + z];
        if (!lower && !upper) continue;
        loadChannel(RAX, RCX, z);
        if (lower) e_.movRmReg(mem(RBX, slotOffset(kSlotr + z)), RAX);
        if (upper) e_.movRmReg(mem(RBX, slotOffset(kSlotR + z)), RAX);
    }
}

}  // namespace tessel::native
