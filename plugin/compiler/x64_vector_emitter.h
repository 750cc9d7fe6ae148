// The vector instructions of the x86-64 generator's vector row: AVX2
// integer operations on ymm registers and memory at base + displacement,
// VEX-encoded and written through the generator's emitter (whole or not at
// all, so the emitter's limit holds for them too).
#pragma once

#include <cstdint>
#include <vector>

#include "compiler/x64_emitter.h"

namespace tessel::x64 {

// A vector r/m operand: a ymm (or xmm) register, or memory at base + disp.
struct VRm {
    bool isReg;
    int reg;  // the register, or the memory base (a general register)
    int32_t disp;
};
inline VRm ymm(int r) { return {true, r, 0}; }
inline VRm vmem(int base, int32_t disp) { return {false, base, disp}; }
// Constant k of the pool placed after the code (placeConstants), addressed from RIP.
constexpr int kConstantPool = -1;
inline VRm poolConstant(int k) { return {false, kConstantPool, k}; }

class VectorEmitter {
public:
    explicit VectorEmitter(Emitter& e) : e_(e) {}

    // dst = a op b, eight 32-bit lanes.
    void paddd(int dst, int a, VRm b) { op66(1, 0xFE, dst, a, b); }
    void psubd(int dst, int a, VRm b) { op66(1, 0xFA, dst, a, b); }
    void pmulld(int dst, int a, VRm b) { op66(2, 0x40, dst, a, b); }
    void pand(int dst, int a, VRm b) { op66(1, 0xDB, dst, a, b); }
    void pandn(int dst, int a, VRm b) { op66(1, 0xDF, dst, a, b); }  // ~a & b
    void por(int dst, int a, VRm b) { op66(1, 0xEB, dst, a, b); }
    void pxor(int dst, int a, VRm b) { op66(1, 0xEF, dst, a, b); }
    void pcmpeqd(int dst, int a, VRm b) { op66(1, 0x76, dst, a, b); }
    void pcmpgtd(int dst, int a, VRm b) { op66(1, 0x66, dst, a, b); }  // a > b signed: all ones
    void pminsd(int dst, int a, VRm b) { op66(2, 0x39, dst, a, b); }
    void pmaxsd(int dst, int a, VRm b) { op66(2, 0x3D, dst, a, b); }
    void pminud(int dst, int a, VRm b) { op66(2, 0x3B, dst, a, b); }  // unsigned
    void psllvd(int dst, int a, VRm b) { op66(2, 0x47, dst, a, b); }
    void psravd(int dst, int a, VRm b) { op66(2, 0x46, dst, a, b); }
    void pmuldq(int dst, int a, VRm b) { op66(2, 0x28, dst, a, b); }  // even lanes, 64-bit products
    void pshufb(int dst, int a, VRm b) { op66(2, 0x00, dst, a, b); }  // within each 128-bit half
    void permd(int dst, int index, VRm b) { op66(2, 0x36, dst, index, b); }
    void divpd(int dst, int a, VRm b) { op66(1, 0x5E, dst, a, b); }
    void pabsd(int dst, VRm a) { op66(2, 0x1E, dst, 0, a); }
    // Lanes shifted by an immediate count.
    void pslld(int dst, int src, uint8_t n) { shift(0x72, 6, dst, src, n); }
    void psrad(int dst, int src, uint8_t n) { shift(0x72, 4, dst, src, n); }
    void psrld(int dst, int src, uint8_t n) { shift(0x72, 2, dst, src, n); }
    void psrlq(int dst, int src, uint8_t n) { shift(0x73, 2, dst, src, n); }
    // dst = mask's lanes (top bit of each byte) ? b : a.
    void pblendvb(int dst, int a, VRm b, int mask);
    // dst = the lanes of b where imm has a bit, else of a.
    void pblendd(int dst, int a, VRm b, uint8_t imm);
    void ptest(int a, VRm b) { op66(2, 0x17, a, 0, b); }  // ZF: a & b all zero
    void movmskps(int r32, int y);                        // the lanes' sign bits into a low general register
    void load(int y, VRm src) { vex(1, 2, false, true, y, 0, src, 0x6F); }   // vmovdqu ymm, m256
    void store(VRm dst, int y) { vex(1, 2, false, true, y, 0, dst, 0x7F); }  // vmovdqu m256, ymm
    void move(int dst, int src) { vex(1, 1, false, true, dst, 0, ymm(src), 0x6F); }
    void broadcastd(int y, VRm m32) { op66(2, 0x58, y, 0, m32); }  // from memory or an xmm's low lane
    void loadXmm(int y, VRm m128) { vex(1, 2, false, false, y, 0, m128, 0x6F); }
    void storeXmm(VRm m128, int y) { vex(1, 2, false, false, y, 0, m128, 0x7F); }
    void storeLow64(VRm m64, int y) { vex(1, 1, false, false, y, 0, m64, 0xD6); }  // vmovq m64, xmm
    void insert128(int dst, int a, VRm m128, uint8_t half) { vex(3, 1, false, true, dst, a, m128, 0x38, 1, half); }
    void extract128(int xdst, int y, uint8_t half) { vex(3, 1, false, true, y, 0, ymm(xdst), 0x39, 1, half); }
    void pextrd(VRm dst32, int x, uint8_t lane) { vex(3, 1, false, false, x, 0, dst32, 0x16, 1, lane); }
    void movdFromGpr(int x, int r32) { vex(1, 1, false, false, x, 0, ymm(r32), 0x6E); }
    void cvtdq2pd(int y, VRm xmmOrM128) { vex(1, 2, false, true, y, 0, xmmOrM128, 0xE6); }  // 4 lanes to doubles
    void cvttpd2dq(int x, int y) { vex(1, 1, false, true, x, 0, ymm(y), 0xE6); }            // 4 doubles, truncated
    void zeroupper();
    // dst's lanes where mask's top bits are set = the 32 bits at base + index
    // (a byte offset in each lane); the mask ends cleared. dst, index and
    // mask are three different registers.
    void gatherdd(int dst, int base, int index, int mask);
    // General registers below R8: popcnt, bsr.
    void popcnt(int r, int s);
    void bsr(int r, int s);
    // The pool's constants (32 bytes each) at the emitter's position, and the
    // instructions that read them pointed at them.
    void placeConstants(const std::vector<std::vector<int32_t>>& pool);

private:
    void op66(int map, uint8_t opcode, int dst, int a, VRm b) { vex(map, 1, false, true, dst, a, b, opcode); }
    void shift(uint8_t opcode, int digit, int dst, int src, uint8_t n) {
        vex(1, 1, false, true, digit, dst, ymm(src), opcode, 1, n);
    }
    // map: 1 = 0F, 2 = 0F38, 3 = 0F3A; pp: 0 none, 1 = 66, 2 = F3, 3 = F2; vvvv the first source.
    void vex(int map, int pp, bool w, bool wide256, int reg, int vvvv, VRm rm, uint8_t opcode, int immBytes = 0,
             uint8_t imm = 0);
    Emitter& e_;
    struct PoolUse {
        int end;  // where the instruction ends
        int immediateBytes;
        int constant;
    };
    std::vector<PoolUse> poolUses_;
};

}  // namespace tessel::x64
