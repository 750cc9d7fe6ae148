// The vector row's instruction encodings: each as the assembler's decoding
// reads it back (checked once against objdump), with the registers and
// bases where the VEX prefix's inverted bits and the SIB byte matter.
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "compiler/x64_vector_emitter.h"

namespace tessel::testing {
namespace {

using namespace x64;

std::string bytesOf(const std::function<void(VectorEmitter&, Emitter&)>& emit) {
    uint8_t code[64] = {};
    Emitter e(code, sizeof code);
    VectorEmitter v(e);
    emit(v, e);
    std::string hex;
    for (int k = 0; k < e.length(); ++k) {
        char b[4];
        std::snprintf(b, sizeof b, k ? " %02x" : "%02x", code[k]);
        hex += b;
    }
    return hex;
}

TEST(X64VectorEmitter, EncodesWhatTheAssemblerReadsBack) {
    struct Case {
        const char* instruction;
        std::function<void(VectorEmitter&, Emitter&)> emit;
        const char* bytes;
    };
    const Case cases[] = {
        {"vpaddd ymm1, ymm2, ymm3", [](VectorEmitter& v, Emitter&) { v.paddd(1, 2, ymm(3)); }, "c4 e1 6d fe cb"},
        {"vpaddd ymm9, ymm12, [rsp+0x100]", [](VectorEmitter& v, Emitter&) { v.paddd(9, 12, vmem(RSP, 0x100)); },
         "c4 61 1d fe 8c 24 00 01 00 00"},
        {"vpsubd ymm15, ymm0, [r12+8]", [](VectorEmitter& v, Emitter&) { v.psubd(15, 0, vmem(R12, 8)); },
         "c4 41 7d fa bc 24 08 00 00 00"},
        {"vpmulld ymm10, ymm11, ymm13", [](VectorEmitter& v, Emitter&) { v.pmulld(10, 11, ymm(13)); },
         "c4 42 25 40 d5"},
        {"vpcmpgtd ymm0, ymm14, ymm1", [](VectorEmitter& v, Emitter&) { v.pcmpgtd(0, 14, ymm(1)); }, "c4 e1 0d 66 c1"},
        {"vpblendvb ymm3, ymm4, ymm11, ymm15", [](VectorEmitter& v, Emitter&) { v.pblendvb(3, 4, ymm(11), 15); },
         "c4 c3 5d 4c db f0"},
        {"vpblendd ymm13, ymm13, ymm2, 0xaa", [](VectorEmitter& v, Emitter&) { v.pblendd(13, 13, ymm(2), 0xAA); },
         "c4 63 15 02 ea aa"},
        {"vpsrad ymm14, ymm9, 31", [](VectorEmitter& v, Emitter&) { v.psrad(14, 9, 31); }, "c4 c1 0d 72 e1 1f"},
        {"vpsrlq ymm2, ymm12, 32", [](VectorEmitter& v, Emitter&) { v.psrlq(2, 12, 32); }, "c4 c1 6d 73 d4 20"},
        {"vptest ymm15, ymm15", [](VectorEmitter& v, Emitter&) { v.ptest(15, ymm(15)); }, "c4 42 7d 17 ff"},
        {"vmovmskps eax, ymm15", [](VectorEmitter& v, Emitter&) { v.movmskps(RAX, 15); }, "c4 c1 7c 50 c7"},
        {"vmovdqu ymm13, [r13+0]", [](VectorEmitter& v, Emitter&) { v.load(13, vmem(R13, 0)); },
         "c4 41 7e 6f ad 00 00 00 00"},
        {"vmovdqu [rbx+0x20], ymm8", [](VectorEmitter& v, Emitter&) { v.store(vmem(RBX, 0x20), 8); },
         "c4 61 7e 7f 83 20 00 00 00"},
        {"vpbroadcastd ymm12, [rax+0x44]", [](VectorEmitter& v, Emitter&) { v.broadcastd(12, vmem(RAX, 0x44)); },
         "c4 62 7d 58 a0 44 00 00 00"},
        {"vinserti128 ymm14, ymm14, [r12+8], 1",
         [](VectorEmitter& v, Emitter&) { v.insert128(14, 14, vmem(R12, 8), 1); }, "c4 43 0d 38 b4 24 08 00 00 00 01"},
        {"vextracti128 xmm13, ymm9, 1", [](VectorEmitter& v, Emitter&) { v.extract128(13, 9, 1); },
         "c4 43 7d 39 cd 01"},
        {"vpextrd [rbx+0x8c], xmm13, 3", [](VectorEmitter& v, Emitter&) { v.pextrd(vmem(RBX, 0x8C), 13, 3); },
         "c4 63 79 16 ab 8c 00 00 00 03"},
        {"vmovd xmm13, r15d", [](VectorEmitter& v, Emitter&) { v.movdFromGpr(13, R15); }, "c4 41 79 6e ef"},
        {"vcvtdq2pd ymm13, xmm9", [](VectorEmitter& v, Emitter&) { v.cvtdq2pd(13, ymm(9)); }, "c4 41 7e e6 e9"},
        {"vcvttpd2dq xmm10, ymm13", [](VectorEmitter& v, Emitter&) { v.cvttpd2dq(10, 13); }, "c4 41 7d e6 d5"},
        {"vdivpd ymm13, ymm13, ymm14", [](VectorEmitter& v, Emitter&) { v.divpd(13, 13, ymm(14)); }, "c4 41 15 5e ee"},
        {"vpermd ymm13, ymm14, ymm13", [](VectorEmitter& v, Emitter&) { v.permd(13, 14, ymm(13)); }, "c4 42 0d 36 ed"},
        {"vpabsd ymm5, ymm12", [](VectorEmitter& v, Emitter&) { v.pabsd(5, ymm(12)); }, "c4 c2 7d 1e ec"},
        {"vmovq [r13+0x10], xmm14", [](VectorEmitter& v, Emitter&) { v.storeLow64(vmem(R13, 0x10), 14); },
         "c4 41 79 d6 b5 10 00 00 00"},
        {"vpsllvd ymm2, ymm2, ymm13", [](VectorEmitter& v, Emitter&) { v.psllvd(2, 2, ymm(13)); }, "c4 c2 6d 47 d5"},
        {"vpminud ymm13, ymm9, ymm14", [](VectorEmitter& v, Emitter&) { v.pminud(13, 9, ymm(14)); }, "c4 42 35 3b ee"},
        {"vpgatherdd ymm13, [rcx+ymm0*1], ymm14", [](VectorEmitter& v, Emitter&) { v.gatherdd(13, RCX, 0, 14); },
         "c4 62 0d 90 2c 01"},
        {"vpgatherdd ymm2, [r13+ymm9*1+0], ymm3", [](VectorEmitter& v, Emitter&) { v.gatherdd(2, R13, 9, 3); },
         "c4 82 65 90 54 0d 00"},
        {"vpgatherdd ymm9, [r12+ymm12*1], ymm15", [](VectorEmitter& v, Emitter&) { v.gatherdd(9, R12, 12, 15); },
         "c4 02 05 90 0c 24"},
        {"vzeroupper", [](VectorEmitter& v, Emitter&) { v.zeroupper(); }, "c5 f8 77"},
        {"popcnt eax, eax", [](VectorEmitter& v, Emitter&) { v.popcnt(RAX, RAX); }, "f3 0f b8 c0"},
        {"bsr ecx, eax", [](VectorEmitter& v, Emitter&) { v.bsr(RCX, RAX); }, "0f bd c8"},
    };
    for (const Case& c : cases) EXPECT_EQ(bytesOf(c.emit), c.bytes) << c.instruction;
}

// A pool constant is read RIP-relative: the displacement counts from the
// end of the instruction, past an immediate, to the constant's 32 bytes.
TEST(X64VectorEmitter, PoolConstantsAreReadFromAfterTheCode) {
    uint8_t code[128] = {};
    Emitter e(code, sizeof code);
    VectorEmitter v(e);
    v.paddd(1, 1, poolConstant(1));          // 9 bytes, ends at 9
    v.pblendd(2, 2, poolConstant(0), 0x0F);  // 10 bytes with its immediate, ends at 19
    v.placeConstants({std::vector<int32_t>(8, 7), std::vector<int32_t>(8, -1)});
    ASSERT_EQ(e.length(), 19 + 64);
    auto displacement = [&](int at) {
        return static_cast<int32_t>(code[at] | code[at + 1] << 8 | code[at + 2] << 16 | code[at + 3] << 24);
    };
    EXPECT_EQ(code[4], 0x0D);                 // ModR/M: ymm1, [rip + disp32]
    EXPECT_EQ(9 + displacement(5), 19 + 32);  // the second constant
    EXPECT_EQ(19 + displacement(14), 19);     // the first, counted past the immediate
    EXPECT_EQ(code[18], 0x0F);
    EXPECT_EQ(code[19 + 32], 0xFF);
}

}  // namespace
}  // namespace tessel::testing
