#include "compiler/x86_emitter.h"

#include <cassert>

#include "contracts/byte_order.h"

namespace tessel {
namespace {

void byte(CompilerState& cs, unsigned b) {
    if (cs.codeLength < kCodeLimit) {
        (*cs.code)[static_cast<size_t>(cs.codeLength++)] = static_cast<uint8_t>(b);
    } else {
        ++cs.overflowCount;
    }
}

void field32(CompilerState& cs, int32_t v) {
    if (cs.codeLength < kCodeLimit - 3) {
        storeLe32(cs.code->data() + cs.codeLength, static_cast<uint32_t>(v));
        cs.codeLength += 4;
    } else {
        ++cs.overflowCount;
    }
}

// The ModR/M byte and displacement of [ESI + d] (slots) or [EDI + d] (routines):
// d8 form below 128, d32 form from 128.
void memoryOperand(CompilerState& cs, unsigned base8, unsigned base32, int32_t d) {
    if (d < 128) {
        byte(cs, base8);
        byte(cs, static_cast<unsigned>(d));
    } else {
        byte(cs, base32);
        field32(cs, d);
    }
}

struct AluCodes {
    unsigned p1;  // r/m, reg
    unsigned p2;  // EAX, imm
    unsigned e;   // 81 group extension
    unsigned p3;  // reg, r/m
};

const AluCodes* aluCodes(Op op) {
    static const AluCodes mov{0x89, 0, 0, 0x8B}, add{0x01, 0x05, 0, 0x03}, sub{0x29, 0x2D, 5, 0x2B},
        xr{0x31, 0x35, 6, 0x33}, orr{0x09, 0x0D, 1, 0x0B}, andd{0x21, 0x25, 4, 0x23}, cmp{0x39, 0x3D, 7, 0x3B};
    switch (op) {
    case Op::MOV: return &mov;
    case Op::ADD: return &add;
    case Op::SUB: return &sub;
    case Op::XOR: return &xr;
    case Op::OR: return &orr;
    case Op::AND: return &andd;
    case Op::CMP: return &cmp;
    default: return nullptr;
    }
}

unsigned r8(const Operand& o) { return static_cast<unsigned>(o.value); }

// The generator asked for an operand form the vocabulary has no encoding for.
// That cannot happen with a correct generator; should it, the compile fails
// with an error instead of writing a wrong instruction.
void noEncoding(CompilerState& cs) {
    assert(!"no encoding for this instruction form");
    ReportError(cs, "Internal compiler error: an instruction has no encoding!");
}

}  // namespace

void EmitByte(CompilerState& cs, uint8_t b) { byte(cs, b); }

void EmitInstruction(CompilerState& cs, Op op, Operand dst, Operand src) {
    using K = Operand::Kind;
    if (const AluCodes* a = aluCodes(op)) {
        if (dst.kind == K::Reg && src.kind == K::Reg) {
            byte(cs, a->p1);
            byte(cs, 0xC0 + 8 * r8(src) + r8(dst));  // op r, s
        } else if (dst.kind == K::Reg && src.kind == K::Imm) {
            if (op == Op::MOV) {
                byte(cs, 0xB8 + r8(dst));
                field32(cs, src.value);  // mov r, imm
            } else if (dst.value == AX) {
                byte(cs, a->p2);
                field32(cs, src.value);  // op eax, imm
            } else {
                byte(cs, 0x81);
                byte(cs, 0xC0 + 8 * a->e + r8(dst));
                field32(cs, src.value);  // op r, imm
            }
        } else if (dst.kind == K::Reg && src.kind == K::Slot) {
            byte(cs, a->p3);
            memoryOperand(cs, 0x46 + 8 * r8(dst), 0x86 + 8 * r8(dst), src.value);  // op r, [esi+d]
        } else if (dst.kind == K::Slot && src.kind == K::Reg) {
            byte(cs, a->p1);
            memoryOperand(cs, 0x46 + 8 * r8(src), 0x86 + 8 * r8(src), dst.value);  // op [esi+d], s
        } else {
            noEncoding(cs);
        }
        return;
    }
    switch (op) {
    case Op::IMUL:
        if (src.kind == K::Reg) {
            byte(cs, 0x0F);
            byte(cs, 0xAF);
            byte(cs, 0xC0 + 8 * r8(dst) + r8(src));  // imul r, s
        } else if (src.kind == K::Imm) {
            byte(cs, 0x69);
            byte(cs, 0xC0 + 9 * r8(dst));
            field32(cs, src.value);  // imul r, r, imm
        } else {
            byte(cs, 0x0F);
            byte(cs, 0xAF);
            memoryOperand(cs, 0x46 + 8 * r8(dst), 0x86 + 8 * r8(dst), src.value);  // imul r, [esi+d]
        }
        break;
    case Op::IDIV:
        byte(cs, 0xF7);
        byte(cs, 0xF8 + r8(dst));
        break;  // idiv r
    case Op::PUSH:
        if (dst.kind == K::Reg)
            byte(cs, 0x50 + r8(dst));  // push r
        else if (dst.kind == K::Imm) {
            byte(cs, 0x68);
            field32(cs, dst.value);
        }  // push imm
        else {
            byte(cs, 0xFF);
            memoryOperand(cs, 0x76, 0xB6, dst.value);
        }  // push [esi+d]
        break;
    case Op::POP: byte(cs, 0x58 + r8(dst)); break;  // pop r
    case Op::INC: byte(cs, 0x40 + r8(dst)); break;  // inc r
    case Op::DEC: byte(cs, 0x48 + r8(dst)); break;  // dec r
    case Op::NEG:
        byte(cs, 0xF7);
        byte(cs, 0xD8 + r8(dst));
        break;  // neg r
    case Op::NOT:
        byte(cs, 0xF7);
        byte(cs, 0xD0 + r8(dst));
        break;  // not r
    case Op::SHL:
    case Op::SHR: {
        unsigned ext = op == Op::SHL ? 0xE0 : 0xF8;  // shl / sar
        if (src.kind == K::Reg) {
            byte(cs, 0xD3);
            byte(cs, ext);  // shl/sar eax, cl
        } else if (src.value == 1) {
            byte(cs, 0xD1);
            byte(cs, ext + r8(dst));  // shl/sar r, 1
        } else {
            byte(cs, 0xC1);
            byte(cs, ext + r8(dst));
            byte(cs, static_cast<unsigned>(src.value) & 0xFF);  // shl/sar r, n
        }
        break;
    }
    case Op::CALL:
        byte(cs, 0xFF);
        memoryOperand(cs, 0x57, 0x97, 4 * dst.value);
        break;                            // call [edi+4k]
    case Op::RET: byte(cs, 0xC3); break;  // ret
    case Op::CDQ: byte(cs, 0x99); break;  // cdq
    default: noEncoding(cs);
    }
}

void EmitJump(CompilerState& cs, Condition cond, bool nearForm, int32_t displacement) {
    if (!nearForm) {
        byte(cs, cond == Always ? 0xEB : 0x70 + static_cast<unsigned>(cond));  // jmp/jcc short
        byte(cs, static_cast<unsigned>(displacement) & 0xFF);
    } else if (cond == Always) {
        byte(cs, 0xE9);
        field32(cs, displacement);  // jmp near
    } else {
        byte(cs, 0x0F);
        byte(cs, 0x80 + static_cast<unsigned>(cond));
        field32(cs, displacement);  // jcc near
    }
}

int EmitForwardJump(CompilerState& cs, Condition cond) {
    int before = cs.overflowCount;
    EmitJump(cs, cond, true, 0);
    return cs.overflowCount == before ? cs.codeLength : -1;
}

void EmitJumpTo(CompilerState& cs, Condition cond, int target) {
    int length = cond == Always ? 5 : 6;
    EmitJump(cs, cond, true, target - (cs.codeLength + length));
}

void PatchJump(CompilerState& cs, int p, int target) {
    if (p < 4 || p > cs.codeLength) return;  // the jump never made it into the buffer
    storeLe32(cs.code->data() + (p - 4), static_cast<uint32_t>(target - p));
}

}  // namespace tessel
