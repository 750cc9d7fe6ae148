// The instruction emitter of the native code generator, for x86-64 or for
// i386: 32-bit integer operations on registers, memory at base +
// displacement (variable slots, frame slots) and routine entries [table +
// 8k] (4k on i386). The operations named 64 are pointer-sized: on i386
// they are the same instructions without REX.W, 32 bits wide, and movsxd a
// plain mov; the full 64-bit arithmetic (mov r64, imm64, imul r64 and sar
// r64) exists on x86-64 only. Each instruction is written whole or not at
// all; what does not fit below the limit raises the overflow flag instead.
#pragma once

#include <cstdint>

#include "contracts/code_buffer.h"

namespace tessel::x64 {

// Registers by their encoding numbers.
enum Reg : int { RAX = 0, RCX, RDX, RBX, RSP, RBP, RSI, RDI, R8, R9, R10, R11, R12, R13, R14, R15 };

// An r/m operand: a register, or memory at base + displacement.
struct Rm {
    bool isReg;
    int reg;       // the register, or the memory base
    int32_t disp;  // memory only
};
inline Rm regRm(int r) { return {true, r, 0}; }
inline Rm mem(int base, int32_t disp) { return {false, base, disp}; }

// Arithmetic groups by their /digit in the 81 and 83 opcodes.
enum class Alu : int { Add = 0, Or = 1, And = 4, Sub = 5, Xor = 6, Cmp = 7 };

// x86 condition codes; negate(c) is the opposite condition.
enum Cond : int { kEQ = 4, kNE = 5, kBE = 6, kA = 7, kS = 8, kL = 12, kGE = 13, kLE = 14, kG = 15 };
inline Cond negate(Cond c) { return static_cast<Cond>(c ^ 1); }

class Emitter {
public:
    // i386: registers 0 to 7 only, no REX prefix, 4-byte pointers.
    Emitter(uint8_t* code, int limit, bool i386 = false) : code_(code), limit_(limit), i386_(i386) {}

    bool i386() const { return i386_; }
    int pointerBytes() const { return i386_ ? 4 : 8; }

    int length() const { return length_; }
    bool overflowed() const { return overflow_; }
    // Drops what was written from position p on (an empty section).
    void rewind(int p) { length_ = p; }

    void movRegImm(int r, int32_t v);          // mov r32, imm (xor r32, r32 for 0 clears the flags)
    void movRegRm(int r, Rm src);              // mov r32, r/m32
    void movRmReg(Rm dst, int r);              // mov r/m32, r32
    void movRmImm(Rm dst, int32_t v);          // mov r/m32, imm32
    void movReg64(int dst, int src);           // mov r64, r64
    void alu(Alu op, int r, Rm src);           // op r32, r/m32
    void aluRmImm(Alu op, Rm dst, int32_t v);  // op r/m32, imm
    void imulRm(int r, Rm src);                // imul r32, r/m32
    void imulImm(int r, Rm src, int32_t v);    // imul r32, r/m32, imm
    void test(int r, int s);                   // test r32, s32
    void neg(Rm dst);
    void neg64(Rm dst);
    void bitNot(Rm dst);
    void inc(Rm dst);
    void dec(Rm dst);
    void shiftImm(bool left, Rm dst, uint8_t count);  // shl / sar r/m32, imm8
    void shrImm(Rm dst, uint8_t count);               // shr r/m32, imm8 (logical)
    void shiftCl(bool left, Rm dst);                  // shl / sar r/m32, cl
    void leaRegPlusOne(int r, int s);                 // lea r32, [s + 1]
    void lea(int r, Rm address);                      // lea r32, [base + disp] (no flags, wraps)
    void movReg64Imm(int r, uint64_t v);              // mov r64, imm64 (x86-64 only)
    void imul64(int r, Rm src);                       // imul r64, r/m64 (x86-64 only)
    void sar64Imm(Rm dst, uint8_t count);             // sar r/m64, imm8 (x86-64 only)
    void imulWide(Rm src);                            // edx:eax = eax * r/m32, signed
    void cdq();
    void idiv(Rm divisor);
    void setcc(Cond c, int r8);         // setcc r8 (r8 below 4)
    void movzxByte(int r, int s8);      // movzx r32, s8 (s8 below 4)
    void callTable(int k);              // call [rbp + 8k] (4k on i386)
    void callNear(int target);          // call rel32 inside the code
    void movReg64Rm(int r, Rm src);     // mov r64, r/m64
    void movRm64Reg(Rm dst, int r);     // mov r/m64, r64
    void addRm64Reg(Rm dst, int r);     // add r/m64, r64
    void movsxdRegRm(int r, Rm src);    // movsxd r64, r/m32
    void movzxByteRm(int r, Rm src);    // movzx r32, byte r/m
    void movByteRmReg(Rm dst, int r8);  // mov byte r/m, r8 (r8 below 4)
    void cmov(Cond c, int r, Rm src);   // cmovcc r32, r/m32
    void adjustStack(int32_t bytes);    // add rsp / esp, bytes (sub for negative)
    void ret();
    // Bytes encoded elsewhere (the vector instructions), whole or not at all.
    void raw(const uint8_t* bytes, int n);
    // call [base + 4k]: the table's address in a register (i386).
    void callTableAt(int base, int k);

    // Near jumps: forward ones return the position after them for patchNear.
    int jumpNear(int cond);  // cond < 0: jmp
    void jumpNearTo(int cond, int target);
    void patchNear(int position, int target);
    // Short jumps within one instruction sequence.
    int jumpShort(int cond);
    void patchShort(int position, int target);

private:
    // Writes an instruction of n bytes only if it fits; true when it does.
    bool room(int n);
    void put(uint8_t b) { code_[length_++] = b; }
    void put32(int32_t v);
    // REX prefix (when needed), opcode bytes, ModR/M with SIB and displacement;
    // wide (REX.W) only on x86-64.
    void rmInstruction(bool wide, int regField, Rm rm, const uint8_t* opcode, int opcodeLength, int immediateBytes,
                       int32_t immediate, bool byteRegister = false);
    static int rmLength(Rm rm);

    uint8_t* code_;
    int limit_;
    int length_ = 0;
    bool overflow_ = false;
    bool i386_;
};

}  // namespace tessel::x64
