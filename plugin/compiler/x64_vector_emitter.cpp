#include "compiler/x64_vector_emitter.h"

namespace tessel::x64 {

void VectorEmitter::vex(int map, int pp, bool w, bool wide256, int reg, int vvvv, VRm rm, uint8_t opcode, int immBytes,
                        uint8_t imm) {
    uint8_t b[16];
    int n = 0;
    const bool pool = !rm.isReg && rm.reg == kConstantPool;
    const int rmBase = pool ? 0 : rm.reg;
    b[n++] = 0xC4;
    b[n++] = static_cast<uint8_t>((reg >= 8 ? 0 : 0x80) | 0x40 | (rmBase >= 8 ? 0 : 0x20) | map);
    b[n++] = static_cast<uint8_t>((w ? 0x80 : 0) | ((~vvvv & 15) << 3) | (wide256 ? 4 : 0) | pp);
    b[n++] = opcode;
    const int field = (reg & 7) << 3;
    if (rm.isReg) {
        b[n++] = static_cast<uint8_t>(0xC0 | field | (rmBase & 7));
    } else if (pool) {
        b[n++] = static_cast<uint8_t>(0x05 | field);  // [rip + disp32], patched by placeConstants
        for (int k = 0; k < 4; ++k) b[n++] = 0;
    } else {
        // [base + disp32]; a base of RSP or R12 needs a SIB byte.
        b[n++] = static_cast<uint8_t>(0x80 | field | (rmBase & 7));
        if ((rmBase & 7) == RSP) b[n++] = 0x24;
        const uint32_t d = static_cast<uint32_t>(rm.disp);
        for (int k = 0; k < 4; ++k) b[n++] = static_cast<uint8_t>(d >> (8 * k));
    }
    if (immBytes) b[n++] = imm;
    const int before = e_.length();
    e_.raw(b, n);
    if (pool && e_.length() == before + n) poolUses_.push_back({e_.length(), immBytes, rm.disp});
}

void VectorEmitter::placeConstants(const std::vector<std::vector<int32_t>>& pool) {
    const int start = e_.length();
    for (const std::vector<int32_t>& lanes : pool)
        for (int32_t lane : lanes) {
            const uint32_t v = static_cast<uint32_t>(lane);
            const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                      static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
            e_.raw(bytes, 4);
        }
    if (e_.overflowed()) return;
    // The displacement counts from the instruction's end, past its immediate.
    for (const PoolUse& use : poolUses_)
        e_.patchNear(use.end - use.immediateBytes, start + 32 * use.constant - use.immediateBytes);
}

void VectorEmitter::pblendvb(int dst, int a, VRm b, int mask) {
    vex(3, 1, false, true, dst, a, b, 0x4C, 1, static_cast<uint8_t>(mask << 4));
}

void VectorEmitter::pblendd(int dst, int a, VRm b, uint8_t imm) { vex(3, 1, false, true, dst, a, b, 0x02, 1, imm); }

void VectorEmitter::movmskps(int r32, int y) { vex(1, 0, false, true, r32, 0, ymm(y), 0x50); }

void VectorEmitter::zeroupper() {
    static const uint8_t b[] = {0xC5, 0xF8, 0x77};
    e_.raw(b, 3);
}

void VectorEmitter::gatherdd(int dst, int base, int index, int mask) {
    // VEX.256.66.0F38.W0 90 with a VSIB byte; a base of RBP or R13 takes a zero disp8.
    const bool disp8 = (base & 7) == RBP;
    uint8_t b[7];
    int n = 0;
    b[n++] = 0xC4;
    b[n++] = static_cast<uint8_t>((dst >= 8 ? 0 : 0x80) | (index >= 8 ? 0 : 0x40) | (base >= 8 ? 0 : 0x20) | 2);
    b[n++] = static_cast<uint8_t>(((~mask & 15) << 3) | 4 | 1);
    b[n++] = 0x90;
    b[n++] = static_cast<uint8_t>((disp8 ? 0x40 : 0) | (dst & 7) << 3 | 4);
    b[n++] = static_cast<uint8_t>((index & 7) << 3 | (base & 7));
    if (disp8) b[n++] = 0;
    e_.raw(b, n);
}

void VectorEmitter::popcnt(int r, int s) {
    const uint8_t b[] = {0xF3, 0x0F, 0xB8, static_cast<uint8_t>(0xC0 | (r & 7) << 3 | (s & 7))};
    e_.raw(b, 4);
}

void VectorEmitter::bsr(int r, int s) {
    const uint8_t b[] = {0x0F, 0xBD, static_cast<uint8_t>(0xC0 | (r & 7) << 3 | (s & 7))};
    e_.raw(b, 3);
}

}  // namespace tessel::x64
