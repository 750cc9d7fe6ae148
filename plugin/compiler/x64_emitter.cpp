/*
 * Encodes single machine instructions into a buffer the caller provides. Most methods pick opcode
 * bytes and hand them to rmInstruction, which works out the prefix, asks room for the full length
 * and then writes; the others ask room themselves. The current length is both the write position
 * and the base for jump and call distances, so targets are offsets into the buffer. A forward jump
 * is written with distance zero, and the position it returns goes to the matching patch method
 * once the target is known. After an overflow no further instruction is appended, so callers can
 * go on emitting and test the flag later.
 */
#include "compiler/x64_emitter.h"

#include "contracts/byte_order.h"

namespace tessel::x64 {
namespace {

// The range of a one-byte immediate or displacement, which the processor sign-extends: 127 fits,
// 128 needs the four-byte form.
bool fits8(int32_t v) { return v >= -128 && v <= 127; }

}  // namespace

// The overflow flag is sticky: after one refusal even a shorter instruction that would fit is
// refused, so the code never continues past a gap.
bool Emitter::room(int n) {
    if (overflow_ || length_ + n > limit_) {
        overflow_ = true;
        return false;
    }
    return true;
}

// Does no bounds check of its own; the caller must have reserved these four bytes through room.
void Emitter::put32(int32_t v) {
    storeLe32(code_ + length_, static_cast<uint32_t>(v));
    length_ += 4;
}

// Must agree byte for byte with what rmInstruction writes, because room is asked with this length.
// [rbx + 8] takes 2 bytes, [rsp + 8] takes 3 and [rbx + 200] takes 5.
int Emitter::rmLength(Rm rm) {
    if (rm.isReg) return 1;
    int n = 1 + ((rm.reg & 7) == RSP ? 1 : 0);  // [rsp + d] needs a SIB byte
    return n + (fits8(rm.disp) ? 1 : 4);
}

void Emitter::rmInstruction(bool wide, int regField, Rm rm, const uint8_t* opcode, int opcodeLength, int immediateBytes,
                            int32_t immediate, bool byteRegister) {
    wide = wide && !i386_;
    unsigned rex = 0x40 | (wide ? 8u : 0u) | (regField >= 8 ? 4u : 0u) | (rm.reg >= 8 ? 1u : 0u);
    // A prefix of plain 0x40 carries no extension bits and is dropped, except for a byte register
    // numbered 4 to 7: without a prefix those encodings mean AH, CH, DH and BH.
    bool needRex = rex != 0x40 || (byteRegister && rm.isReg && rm.reg >= 4);
    if (!room((needRex ? 1 : 0) + opcodeLength + rmLength(rm) + immediateBytes)) return;
    if (needRex) put(static_cast<uint8_t>(rex));
    for (int k = 0; k < opcodeLength; ++k) put(opcode[k]);
    unsigned field = static_cast<unsigned>(regField & 7) << 3;
    if (rm.isReg) {
        put(static_cast<uint8_t>(0xC0 | field | static_cast<unsigned>(rm.reg & 7)));
    } else {
        // Always with a displacement (mod 01 or 10): [rbp + 0] and [r13 + 0] have no mod 00 form.
        bool short8 = fits8(rm.disp);
        put(static_cast<uint8_t>((short8 ? 0x40 : 0x80) | field | static_cast<unsigned>(rm.reg & 7)));
        // The SIB byte 0x24 means no index and the base from the r/m field. R12 shares its low
        // three bits with RSP, so it needs the byte too.
        if ((rm.reg & 7) == RSP) put(0x24);
        if (short8)
            put(static_cast<uint8_t>(rm.disp & 0xFF));
        else
            put32(rm.disp);
    }
    if (immediateBytes == 1) put(static_cast<uint8_t>(immediate & 0xFF));
    if (immediateBytes == 4) put32(immediate);
}

void Emitter::raw(const uint8_t* bytes, int n) {
    if (!room(n)) return;
    for (int k = 0; k < n; ++k) put(bytes[k]);
}

// A plain mov even for 0, so the flags survive; on x86-64 the upper half of the register is
// cleared.
void Emitter::movRegImm(int r, int32_t v) {
    if (!room(r >= 8 ? 6 : 5)) return;
    if (r >= 8) put(0x41);
    put(static_cast<uint8_t>(0xB8 + (r & 7)));
    put32(v);
}

void Emitter::movRegRm(int r, Rm src) {
    static const uint8_t op[] = {0x8B};
    rmInstruction(false, r, src, op, 1, 0, 0);
}

void Emitter::movRmReg(Rm dst, int r) {
    static const uint8_t op[] = {0x89};
    rmInstruction(false, r, dst, op, 1, 0, 0);
}

void Emitter::movRmImm(Rm dst, int32_t v) {
    static const uint8_t op[] = {0xC7};
    rmInstruction(false, 0, dst, op, 1, 4, v);
}

void Emitter::movReg64(int dst, int src) {
    static const uint8_t op[] = {0x89};
    rmInstruction(true, src, regRm(dst), op, 1, 0, 0);
}

void Emitter::alu(Alu op, int r, Rm src) {
    const uint8_t opcode[] = {static_cast<uint8_t>(8 * static_cast<int>(op) + 3)};  // 03 add, 0B or, 2B sub, ...
    rmInstruction(false, r, src, opcode, 1, 0, 0);
}

void Emitter::aluRmImm(Alu op, Rm dst, int32_t v) {
    static const uint8_t op81[] = {0x81}, op83[] = {0x83};
    if (fits8(v))
        rmInstruction(false, static_cast<int>(op), dst, op83, 1, 1, v);
    else
        rmInstruction(false, static_cast<int>(op), dst, op81, 1, 4, v);
}

void Emitter::imulRm(int r, Rm src) {
    static const uint8_t op[] = {0x0F, 0xAF};
    rmInstruction(false, r, src, op, 2, 0, 0);
}

// Both forms keep the low 32 bits of the product, and the source is left unchanged unless it is
// also the destination.
void Emitter::imulImm(int r, Rm src, int32_t v) {
    static const uint8_t op69[] = {0x69}, op6B[] = {0x6B};
    if (fits8(v))
        rmInstruction(false, r, src, op6B, 1, 1, v);
    else
        rmInstruction(false, r, src, op69, 1, 4, v);
}

void Emitter::test(int r, int s) {
    static const uint8_t op[] = {0x85};
    rmInstruction(false, s, regRm(r), op, 1, 0, 0);
}

// Opcode F7 is shared by several operations, told apart by the register field: 2 is not, 3 neg, 5
// the widening imul, 7 idiv. Negating -2147483648 leaves it as it is.
void Emitter::neg(Rm dst) {
    static const uint8_t op[] = {0xF7};
    rmInstruction(false, 3, dst, op, 1, 0, 0);
}

void Emitter::neg64(Rm dst) {
    static const uint8_t op[] = {0xF7};
    rmInstruction(true, 3, dst, op, 1, 0, 0);
}

void Emitter::bitNot(Rm dst) {
    static const uint8_t op[] = {0xF7};
    rmInstruction(false, 2, dst, op, 1, 0, 0);
}

void Emitter::inc(Rm dst) {
    static const uint8_t op[] = {0xFF};
    rmInstruction(false, 0, dst, op, 1, 0, 0);
}

void Emitter::dec(Rm dst) {
    static const uint8_t op[] = {0xFF};
    rmInstruction(false, 1, dst, op, 1, 0, 0);
}

// Field 4 shifts left and 7 shifts right keeping the sign. The processor uses only the low five
// bits of the count, so 33 shifts by 1.
void Emitter::shiftImm(bool left, Rm dst, uint8_t count) {
    static const uint8_t op[] = {0xC1};
    rmInstruction(false, left ? 4 : 7, dst, op, 1, 1, count);
}

void Emitter::shrImm(Rm dst, uint8_t count) {
    static const uint8_t op[] = {0xC1};
    rmInstruction(false, 5, dst, op, 1, 1, count);
}

// The count must already be in CL, so the caller loads RCX first; it too is taken modulo 32.
void Emitter::shiftCl(bool left, Rm dst) {
    static const uint8_t op[] = {0xD3};
    rmInstruction(false, left ? 4 : 7, dst, op, 1, 0, 0);
}

// Adds one without touching the flags or the source. divideByValue uses it to map divisors -1 and
// 0 to 0 and 1, which a single unsigned compare then catches.
void Emitter::leaRegPlusOne(int r, int s) {
    static const uint8_t op[] = {0x8D};
    rmInstruction(false, r, mem(s, 1), op, 1, 0, 0);
}

void Emitter::lea(int r, Rm address) {
    static const uint8_t op[] = {0x8D};
    rmInstruction(false, r, address, op, 1, 0, 0);
}

// Ten bytes: prefix, opcode, then the low half before the high half. A division multiplier above
// 2^31 needs this form, since a 32-bit immediate would be sign-extended to a negative number.
void Emitter::movReg64Imm(int r, uint64_t v) {
    if (!room(10)) return;
    put(static_cast<uint8_t>(0x48 | (r >= 8 ? 1 : 0)));
    put(static_cast<uint8_t>(0xB8 + (r & 7)));
    put32(static_cast<int32_t>(static_cast<uint32_t>(v)));
    put32(static_cast<int32_t>(static_cast<uint32_t>(v >> 32)));
}

void Emitter::imul64(int r, Rm src) {
    static const uint8_t op[] = {0x0F, 0xAF};
    rmInstruction(true, r, src, op, 2, 0, 0);
}

void Emitter::sar64Imm(Rm dst, uint8_t count) {
    static const uint8_t op[] = {0xC1};
    rmInstruction(true, 7, dst, op, 1, 1, count);
}

void Emitter::imulWide(Rm src) {
    static const uint8_t op[] = {0xF7};
    rmInstruction(false, 5, src, op, 1, 0, 0);
}

// Spreads the sign of EAX through EDX, because idiv takes its dividend from EDX:EAX.
void Emitter::cdq() {
    if (room(1)) put(0x99);
}

// Leaves the quotient in EAX and the remainder in EDX. It faults on a divisor of 0 and on
// -2147483648 / -1, so callers must branch around those.
void Emitter::idiv(Rm divisor) {
    static const uint8_t op[] = {0xF7};
    rmInstruction(false, 7, divisor, op, 1, 0, 0);
}

// Writes just the low byte of the register; the rest keeps its old bits until movzxByte clears
// them.
void Emitter::setcc(Cond c, int r8) {
    const uint8_t op[] = {0x0F, static_cast<uint8_t>(0x90 + c)};
    rmInstruction(false, 0, regRm(r8), op, 2, 0, 0, true);
}

void Emitter::movzxByte(int r, int s8) {
    static const uint8_t op[] = {0x0F, 0xB6};
    rmInstruction(false, r, regRm(s8), op, 2, 0, 0, true);
}

void Emitter::callTable(int k) { callTableAt(RBP, k); }

// Entry 3 lies at base + 24 on x86-64 and base + 12 on i386. No wide prefix is needed, as an
// indirect near call is 64 bits by default there.
void Emitter::callTableAt(int base, int k) {
    static const uint8_t op[] = {0xFF};
    rmInstruction(false, 2, mem(base, pointerBytes() * k), op, 1, 0, 0);
}

void Emitter::callNear(int target) {
    if (!room(5)) return;
    put(0xE8);
    // The opcode is already counted, so length_ + 4 is the end of the call. A call at 100 to
    // target 40 stores 40 - 105 = -65.
    put32(target - (length_ + 4));
}

void Emitter::movReg64Rm(int r, Rm src) {
    static const uint8_t op[] = {0x8B};
    rmInstruction(true, r, src, op, 1, 0, 0);
}

void Emitter::movRm64Reg(Rm dst, int r) {
    static const uint8_t op[] = {0x89};
    rmInstruction(true, r, dst, op, 1, 0, 0);
}

void Emitter::addRm64Reg(Rm dst, int r) {
    static const uint8_t op[] = {0x01};
    rmInstruction(true, r, dst, op, 1, 0, 0);
}

void Emitter::movsxdRegRm(int r, Rm src) {
    if (i386_) return movRegRm(r, src);  // a 32-bit pointer needs no extension
    static const uint8_t op[] = {0x63};
    rmInstruction(true, r, src, op, 1, 0, 0);
}

void Emitter::movzxByteRm(int r, Rm src) {
    static const uint8_t op[] = {0x0F, 0xB6};
    rmInstruction(false, r, src, op, 2, 0, 0, true);
}

void Emitter::movByteRmReg(Rm dst, int r8) {
    static const uint8_t op[] = {0x88};
    rmInstruction(false, r8, dst, op, 1, 0, 0);
}

// A memory source is read even when the condition fails, so its address must be valid either way.
void Emitter::cmov(Cond c, int r, Rm src) {
    const uint8_t op[] = {0x0F, static_cast<uint8_t>(0x40 + c)};
    rmInstruction(false, r, src, op, 2, 0, 0);
}

// add / sub rsp, imm32 with REX.W on x86-64, where the stack pointer is 64 bits wide.
void Emitter::adjustStack(int32_t bytes) {
    static const uint8_t op[] = {0x81};
    if (bytes >= 0)
        rmInstruction(true, static_cast<int>(Alu::Add), regRm(RSP), op, 1, 4, bytes);
    else
        rmInstruction(true, static_cast<int>(Alu::Sub), regRm(RSP), op, 1, 4, -bytes);
}

void Emitter::ret() {
    if (room(1)) put(0xC3);
}

// Returns the offset just after the jump, from which its distance is measured, or -1 when it did
// not fit. Until patched, the zero distance falls through to the next instruction.
int Emitter::jumpNear(int cond) {
    if (!room(cond < 0 ? 5 : 6)) return -1;
    if (cond < 0) {
        put(0xE9);
    } else {
        put(0x0F);
        put(static_cast<uint8_t>(0x80 + cond));
    }
    put32(0);
    return length_;
}

void Emitter::jumpNearTo(int cond, int target) {
    int end = jumpNear(cond);
    if (end >= 0) patchNear(end, target);
}

void Emitter::patchNear(int position, int target) {
    if (position < 4 || position > length_) return;  // the jump never made it into the buffer
    // The distance occupies the last four bytes before position: for position 20 and target 50,
    // the value 30 goes into bytes 16 to 19.
    storeLe32(code_ + position - 4, static_cast<uint32_t>(target - position));
}

int Emitter::jumpShort(int cond) {
    if (!room(2)) return -1;
    put(static_cast<uint8_t>(cond < 0 ? 0xEB : 0x70 + cond));
    put(0);
    return length_;
}

// Only the low byte of the distance is kept, so the target must lie within -128 to 127 bytes of
// position.
void Emitter::patchShort(int position, int target) {
    if (position < 1 || position > length_) return;
    code_[position - 1] = static_cast<uint8_t>((target - position) & 0xFF);
}

}  // namespace tessel::x64
