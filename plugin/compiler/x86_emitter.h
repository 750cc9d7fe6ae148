// The instruction emitter: the only code that writes into the code buffer.
// Each byte is written only while the code is below 12283 bytes and each
// four-byte field only while it is below 12280; what does not fit raises the
// overflow count instead.
#pragma once

#include <cstdint>

#include "compiler/compiler_state.h"

namespace tessel {

enum class Op {
    MOV,
    ADD,
    SUB,
    IMUL,
    IDIV,
    PUSH,
    POP,
    INC,
    DEC,
    NEG,
    XOR,
    OR,
    AND,
    CMP,
    JMP,
    RET,
    NOT,
    CALL,
    SHL,
    SHR,
    CDQ
};

// Jump conditions by their x86 condition codes; Always is the plain JMP.
enum Condition : int { Always = -1, CondEQ = 4, CondNE = 5, CondL = 12, CondGE = 13, CondLE = 14, CondG = 15 };

struct Operand {
    enum Kind { None, Reg, Imm, Slot, Routine } kind = None;
    int32_t value = 0;
};
inline Operand reg(int r) { return {Operand::Reg, r}; }
inline Operand imm(int32_t v) { return {Operand::Imm, v}; }
inline Operand slot(int32_t offset) { return {Operand::Slot, offset}; }
inline Operand routine(int k) { return {Operand::Routine, k}; }

void EmitInstruction(CompilerState& cs, Op op, Operand dst = {}, Operand src = {});

// A jump with a known displacement (counted from the end of the jump).
void EmitJump(CompilerState& cs, Condition cond, bool nearForm, int32_t displacement);
// A near jump to be patched later; returns the position just after it, or -1
// when its displacement did not fit into the code limit.
int EmitForwardJump(CompilerState& cs, Condition cond);
// A near jump back to position target.
void EmitJumpTo(CompilerState& cs, Condition cond, int target);
// Points the near jump that ends at position p to target.
void PatchJump(CompilerState& cs, int p, int target);
// Raw byte (the "mcx86" block).
void EmitByte(CompilerState& cs, uint8_t byte);

}  // namespace tessel
