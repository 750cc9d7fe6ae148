// The main section in vector form: each expression's eight lanes in ymm d,
// exact to the scalar code's 32-bit wrapping semantics and order of
// evaluation; stores under a lane mask while not every lane runs; loops
// that run while any lane does, counting every lane's iterations for the
// loop check.
#include <cstddef>
#include <iterator>

#include "compiler/vocabulary.h"
#include "compiler/x64_generator.h"
#include "compiler/x64_vector_generator.h"
#include "contracts/filter_definition.h"
#include "contracts/run_state.h"

namespace tessel::native {
namespace {

// k when v is 2^k (0 to 30), else -1.
int powerOfTwo(int32_t v) {
    for (int k = 0; k <= 30; ++k)
        if (v == (int32_t{1} << k)) return k;
    return -1;
}

// True when n nowhere assigns or steps the variable at offset k.
bool leavesAlone(const SyntaxNode* n, int32_t k) {
    if (!n || !n->isOperator()) return true;
    bool changes = (n->op >= kOpAssign && n->op <= kOpXorAssign) || n->op == kOpIncrement || n->op == kOpDecrement;
    if (changes && n->child[0] && n->child[0]->value == k && n->child[0]->kind == kNodeUserVariable) return false;
    for (const SyntaxNode* child : n->child)
        if (!leavesAlone(child, k)) return false;
    return true;
}

// The iterations of "for (k = a; k < c; k++) body" (or k <= c) with a and c
// constants and a body that leaves k alone: the same in every lane. 0 for
// any other loop or one that would take its lanes past the probe at once.
int32_t uniformIterations(const SyntaxNode* n) {
    CountedLoop loop;
    if (!countedLoop(n, loop) || !leavesAlone(n->child[3], loop.variable)) return 0;
    return loop.iterations > 0 && loop.iterations * kVectorLanes <= kLoopChecksPerProbe
               ? static_cast<int32_t>(loop.iterations)
               : 0;
}

constexpr int kUniformCounters[] = {R10, R9, R8, RSI, RDI};
constexpr int kCarryClear = 3;  // jae / jnb

// The three arguments of a routine call, or false for any other count.
bool threeArguments(const SyntaxNode* arguments, const SyntaxNode* (&args)[3]) {
    if (!isOperatorNode(arguments) || arguments->op != kOpComma) return false;
    const SyntaxNode* rest = arguments->child[1];
    if (!isOperatorNode(rest) || rest->op != kOpComma) return false;
    args[0] = arguments->child[0];
    args[1] = rest->child[0];
    args[2] = rest->child[1];
    return isPresent(args[2]) && !(isOperatorNode(args[2]) && args[2]->op == kOpComma);
}

// Where slider i's range lies in the FilterState: the vector row is made
// for this build only, so its own layout holds.
int32_t sliderLimit(int i, bool high) {
    return static_cast<int32_t>(offsetof(FilterState, definition) + offsetof(FilterDefinition, controls) +
                                sizeof(ControlSlot) * static_cast<size_t>(i) +
                                (high ? offsetof(ControlSlot, hi) : offsetof(ControlSlot, lo)));
}

}  // namespace

VRm VectorRowGenerator::reg(int d) {
    if (d >= maxTemps_) fail();
    return ymm(d < maxTemps_ ? d : 0);
}

VectorVariable* VectorRowGenerator::variable(int32_t offset) {
    auto found = variables_.find(offset);
    if (found == variables_.end()) {
        fail();
        return nullptr;
    }
    return &found->second;
}

// A uniform constant, from the pool after the row's code.
VRm VectorRowGenerator::constant(int32_t v) {
    const int32_t lanes[kVectorLanes] = {v, v, v, v, v, v, v, v};
    return laneConstant(lanes);
}

VRm VectorRowGenerator::laneConstant(const int32_t (&lanes)[kVectorLanes]) {
    std::vector<int32_t> wanted(lanes, lanes + kVectorLanes);
    for (size_t k = 0; k < constants_.size(); ++k)
        if (constants_[k] == wanted) return poolConstant(static_cast<int>(k));
    constants_.push_back(wanted);
    return poolConstant(static_cast<int>(constants_.size() - 1));
}

int32_t VectorRowGenerator::maskSlot() {
    if (maskDepth_ >= frame::kMaskCount) {
        fail();
        return frame::kMasks;
    }
    return frame::kMasks + 32 * maskDepth_++;
}

// A leaf as it is (a constant's slot, a variable's place), anything else computed in ymm d.
VRm VectorRowGenerator::operand(const SyntaxNode* n, int d) {
    if (n->kind == kNodeConstant) return constant(n->value);
    if (n->isVariable()) {
        VectorVariable* v = variable(n->value);
        return v ? v->place : ymm(0);
    }
    gen(n, d);
    return reg(d);
}

void VectorRowGenerator::loadValue(int d, VRm src) {
    VRm r = reg(d);
    if (src.isReg) {
        if (src.reg != r.reg) v_.move(r.reg, src.reg);
    } else {
        v_.load(r.reg, src);
    }
}

// The variable's lanes that run take ymm d; a variable that not every pixel
// writes also records which lanes did.
void VectorRowGenerator::storeVariable(int32_t offset, int d) {
    VectorVariable* v = variable(offset);
    if (!v) return;
    VRm value = reg(d);
    if (full_) {
        if (v->place.isReg)
            v_.move(v->place.reg, value.reg);
        else
            v_.store(v->place, value.reg);
    } else if (v->place.isReg) {
        v_.pblendvb(v->place.reg, v->place.reg, value, kMaskRegister);
    } else {
        v_.load(kScratchA, v->place);
        v_.pblendvb(kScratchA, kScratchA, value, kMaskRegister);
        v_.store(v->place, kScratchA);
    }
    if (v->writtenLanes >= 0) {
        const VRm lanes = vmem(RSP, v->writtenLanes);
        if (full_) {
            v_.load(kScratchA, constant(-1));
        } else {
            v_.load(kScratchA, lanes);
            v_.por(kScratchA, kScratchA, ymm(kMaskRegister));
        }
        v_.store(lanes, kScratchA);
    }
}

void VectorRowGenerator::gen(const SyntaxNode* n, int d) {
    if (!isPresent(n) || failed_ || e_.overflowed()) return;
    switch (n->kind) {
    case kNodeConstant: loadValue(d, constant(n->value)); break;
    case kNodePredefined:
    case kNodeUserVariable: {
        VectorVariable* v = variable(n->value);
        if (v) loadValue(d, v->place);
        break;
    }
    case kNodeOperator: genOperator(n, d); break;
    default: fail(); break;
    }
}

void VectorRowGenerator::genOperator(const SyntaxNode* n, int d) {
    const int op = n->op;
    const SyntaxNode* a = n->child[0];
    const SyntaxNode* b = n->child[1];
    if (op >= kOpCallBase && op < kOpCallBase + kBuiltinCount) return genCall(op - kOpCallBase, a, d);
    switch (op) {
    case kOpSequence:
    case kOpComma:
        gen(a, d);
        gen(b, d);
        return;
    case kOpParen: return gen(a, d);
    case kOpNegate:
        gen(a, d);
        v_.pxor(kScratchA, kScratchA, ymm(kScratchA));
        v_.psubd(reg(d).reg, kScratchA, reg(d));
        return;
    case kOpComplement:
        gen(a, d);
        invert(reg(d).reg);
        return;
    case kOpNot:
    case kOpAndAnd:
    case kOpOrOr:
        genMask(n, d);
        v_.psrld(reg(d).reg, reg(d).reg, 31);
        return;
    case kOpAssign: gen(b, d); return storeVariable(a->value, d);
    case kOpIncrement:
    case kOpDecrement: {
        VectorVariable* v = variable(a->value);
        if (!v) return;
        loadValue(d, v->place);
        // x + 1 is x - (-1), x - 1 is x + (-1).
        if (op == kOpIncrement)
            v_.psubd(reg(d).reg, reg(d).reg, constant(-1));
        else
            v_.paddd(reg(d).reg, reg(d).reg, constant(-1));
        return storeVariable(a->value, d);
    }
    case kOpConditional: return genConditional(n, d);
    case kOpIf: return genIf(n, d);
    case kOpWhile: return genLoop(a, b, nullptr, d);
    case kOpFor: {
        statement(a, d);
        const int32_t iterations = uniformIterations(n);
        if (iterations > 0 && uniformDepth_ < static_cast<int>(std::size(kUniformCounters)))
            return genUniformLoop(n->child[3], n->child[2], iterations, d);
        return genLoop(b, n->child[3], n->child[2], d);
    }
    case kOpShl:
    case kOpShr: return genShift(n, d);
    case kOpDiv:
    case kOpMod:
    case kOpDivAssign: return genDivision(n, d);
    default: break;
    }
    if (isComparison(op)) {
        gen(a, d);
        comparisonMask(op, d, operand(b, d + 1));
        v_.psrld(reg(d).reg, reg(d).reg, 31);
        return;
    }
    genBinary(n, d);
}

// + * & | ^ in the scalar code's order (a computed right operand before a
// leaf left one), - left first, and their assignments.
void VectorRowGenerator::genBinary(const SyntaxNode* n, int d) {
    const int op = n->op;
    const SyntaxNode* left = n->child[0];
    const SyntaxNode* right = n->child[1];
    bool sub = op == kOpSub || op == kOpSubAssign;
    bool assigns = op == kOpAddAssign || op == kOpSubAssign || op == kOpMulAssign || op == kOpAndAssign ||
                   op == kOpOrAssign || op == kOpXorAssign;
    bool known = sub || assigns || op == kOpAdd || op == kOpMul || op == kOpAnd || op == kOpOr || op == kOpXor;
    if (!known) return fail();
    VRm src;
    if (sub || isOperatorNode(left) || !isOperatorNode(right)) {
        gen(left, d);
        src = operand(right, d + 1);
    } else {
        gen(right, d);
        src = operand(left, d + 1);
    }
    const int r = reg(d).reg;
    if (sub) {
        v_.psubd(r, r, src);
    } else {
        switch (arithmeticOf(op)) {
        case Arith::Add: v_.paddd(r, r, src); break;
        case Arith::Mul: v_.pmulld(r, r, src); break;
        case Arith::And: v_.pand(r, r, src); break;
        case Arith::Or: v_.por(r, r, src); break;
        default: v_.pxor(r, r, src); break;
        }
    }
    if (assigns) storeVariable(left->value, d);
}

// ymm d = the lanes where (ymm d) op right holds.
void VectorRowGenerator::comparisonMask(int op, int d, VRm right) {
    const int r = reg(d).reg;
    auto rightInRegister = [&]() {
        if (right.isReg) return right.reg;
        v_.load(kScratchA, right);
        return kScratchA;
    };
    switch (op) {
    case kOpGreater: v_.pcmpgtd(r, r, right); break;
    case kOpLessEqual:
        v_.pcmpgtd(r, r, right);
        invert(r);
        break;
    case kOpLess: v_.pcmpgtd(r, rightInRegister(), ymm(r)); break;
    case kOpGreaterEqual:
        v_.pcmpgtd(r, rightInRegister(), ymm(r));
        invert(r);
        break;
    case kOpEqual: v_.pcmpeqd(r, r, right); break;
    default:
        v_.pcmpeqd(r, r, right);
        invert(r);
        break;
    }
}

void VectorRowGenerator::genMask(const SyntaxNode* n, int d) {
    if (!isPresent(n) || failed_) return;
    const int r = reg(d).reg;
    if (n->kind == kNodeConstant) return loadValue(d, constant(n->value != 0 ? -1 : 0));
    if (n->isOperator()) {
        const SyntaxNode* a = n->child[0];
        const SyntaxNode* b = n->child[1];
        switch (n->op) {
        case kOpParen: return genMask(a, d);
        case kOpNot: genMask(a, d); return invert(r);
        case kOpAndAnd:
        case kOpOrOr: {
            const bool isAnd = n->op == kOpAndAnd;
            genMask(a, d);
            // The right side runs only where the left does not decide; without
            // effects it may run everywhere.
            if (changesVariables(b))
                underMask(r, !isAnd, [&] { genMask(b, d + 1); });
            else
                genMask(b, d + 1);
            if (isAnd)
                v_.pand(r, r, reg(d + 1));
            else
                v_.por(r, r, reg(d + 1));
            return;
        }
        default:
            if (isComparison(n->op)) {
                gen(a, d);
                return comparisonMask(n->op, d, operand(b, d + 1));
            }
        }
    }
    gen(n, d);
    v_.pcmpeqd(r, r, constant(0));
    invert(r);
}

// fn with only the lanes of maskReg (inverted: the others) among those running.
template <typename F>
void VectorRowGenerator::underMask(int maskReg, bool inverted, F fn) {
    const bool wasFull = full_;
    const int32_t outer = maskSlot();
    if (!wasFull) v_.store(vmem(RSP, outer), kMaskRegister);
    if (inverted)
        v_.pandn(kMaskRegister, maskReg, wasFull ? constant(-1) : ymm(kMaskRegister));
    else if (wasFull)
        v_.move(kMaskRegister, maskReg);
    else
        v_.pand(kMaskRegister, kMaskRegister, ymm(maskReg));
    full_ = false;
    fn();
    full_ = wasFull;
    if (!wasFull) v_.load(kMaskRegister, vmem(RSP, outer));
    --maskDepth_;
}

// c ? a : b: both sides in every lane when neither has effects, else each under its mask.
void VectorRowGenerator::genConditional(const SyntaxNode* n, int d) {
    const SyntaxNode* a = n->child[1];
    const SyntaxNode* b = n->child[2];
    genMask(n->child[0], d);
    if (changesVariables(a) || changesVariables(b)) {
        // The condition's mask survives in its slot while the sides run.
        const int32_t held = maskSlot();
        v_.store(vmem(RSP, held), reg(d).reg);
        underMask(reg(d).reg, false, [&] { gen(a, d + 1); });
        v_.load(reg(d).reg, vmem(RSP, held));
        underMask(reg(d).reg, true, [&] { gen(b, d + 2); });
        v_.load(reg(d).reg, vmem(RSP, held));
        --maskDepth_;
    } else {
        gen(a, d + 1);
        gen(b, d + 2);
    }
    v_.pblendvb(reg(d).reg, reg(d + 2).reg, reg(d + 1), reg(d).reg);
}

// if: each branch under its lanes, skipped when none of them runs it.
void VectorRowGenerator::genIf(const SyntaxNode* n, int d) {
    genMask(n->child[0], d);
    const int32_t held = maskSlot();
    v_.store(vmem(RSP, held), reg(d).reg);
    underMask(reg(d).reg, false, [&] {
        v_.ptest(kMaskRegister, ymm(kMaskRegister));
        int skip = e_.jumpNear(kEQ);
        statement(n->child[1], d);
        e_.patchNear(skip, e_.length());
    });
    if (n->count > 2) {
        v_.load(reg(d).reg, vmem(RSP, held));
        underMask(reg(d).reg, true, [&] {
            v_.ptest(kMaskRegister, ymm(kMaskRegister));
            int skip = e_.jumpNear(kEQ);
            statement(n->child[2], d);
            e_.patchNear(skip, e_.length());
        });
    }
    --maskDepth_;
}

// while / for: the lanes whose condition held so far run the body and the
// step; every iteration counts its running lanes as the scalar code counts
// pixels' iterations, and a count past the probe leaves the group to the
// scalar row (which calls the loop check where the scalar code would).
void VectorRowGenerator::genLoop(const SyntaxNode* condition, const SyntaxNode* body, const SyntaxNode* step, int d) {
    if (!isPresent(condition)) return fail();
    const bool wasFull = full_;
    const int32_t outer = maskSlot();
    if (wasFull)
        v_.load(kMaskRegister, constant(-1));
    else
        v_.store(vmem(RSP, outer), kMaskRegister);
    full_ = false;
    const int top = e_.length();
    genMask(condition, d);
    v_.pand(kMaskRegister, kMaskRegister, reg(d));
    v_.ptest(kMaskRegister, ymm(kMaskRegister));
    const int done = e_.jumpNear(kEQ);
    v_.movmskps(RAX, kMaskRegister);
    v_.popcnt(RAX, RAX);
    e_.alu(Alu::Add, R11, regRm(RAX));
    e_.aluRmImm(Alu::Cmp, regRm(R11), kLoopChecksPerProbe);
    bails_.push_back(e_.jumpNear(kG));
    statement(body, d);
    statement(step, d);
    e_.jumpNearTo(-1, top);
    e_.patchNear(done, e_.length());
    full_ = wasFull;
    if (!wasFull) v_.load(kMaskRegister, vmem(RSP, outer));
    --maskDepth_;
}

// A loop of the same iterations in every lane: counted in a general
// register, its lanes' iterations added to the loop count at once (the
// scalar code reaches the probe in the group exactly when the sum does).
void VectorRowGenerator::genUniformLoop(const SyntaxNode* body, const SyntaxNode* step, int32_t iterations, int d) {
    int skip = -1;
    if (full_) {
        e_.aluRmImm(Alu::Add, regRm(R11), iterations * kVectorLanes);
    } else {
        v_.ptest(kMaskRegister, ymm(kMaskRegister));
        skip = e_.jumpNear(kEQ);
        v_.movmskps(RAX, kMaskRegister);
        v_.popcnt(RAX, RAX);
        e_.imulImm(RAX, regRm(RAX), iterations);
        e_.alu(Alu::Add, R11, regRm(RAX));
    }
    e_.aluRmImm(Alu::Cmp, regRm(R11), kLoopChecksPerProbe);
    bails_.push_back(e_.jumpNear(kG));
    const int counter = kUniformCounters[uniformDepth_++];
    e_.movRegImm(counter, iterations);
    const int top = e_.length();
    statement(body, d);
    statement(step, d);
    e_.dec(regRm(counter));
    e_.jumpNearTo(kNE, top);
    --uniformDepth_;
    if (skip >= 0) e_.patchNear(skip, e_.length());
}

void VectorRowGenerator::genShift(const SyntaxNode* n, int d) {
    const bool left = n->op == kOpShl;
    const SyntaxNode* count = n->child[1];
    gen(n->child[0], d);
    const int r = reg(d).reg;
    // The processor takes the count modulo 32, as the scalar shifts do.
    if (count->kind == kNodeConstant) {
        if (count->value < 0 || count->value > 255) return fail();
        const uint8_t c = static_cast<uint8_t>(count->value & 31);
        if (c == 0) return;
        if (left)
            v_.pslld(r, r, c);
        else
            v_.psrad(r, r, c);
        return;
    }
    VRm c = operand(count, d + 1);
    if (c.isReg)
        v_.pand(kScratchA, c.reg, constant(31));
    else {
        v_.load(kScratchA, c);
        v_.pand(kScratchA, kScratchA, constant(31));
    }
    if (left)
        v_.psllvd(r, r, ymm(kScratchA));
    else
        v_.psravd(r, r, ymm(kScratchA));
}

void VectorRowGenerator::genDivision(const SyntaxNode* n, int d) {
    const SyntaxNode* divisor = n->child[1];
    if (divisor->kind == kNodeConstant && divisor->value == 0) return fail();
    const bool remainder = n->op == kOpMod;
    gen(n->child[0], d);
    if (divisor->kind == kNodeConstant)
        divideByConstant(d, divisor->value, remainder);
    else
        divideByValue(d, operand(divisor, d + 1), remainder);
    if (n->op == kOpDivAssign) storeVariable(n->child[0]->value, d);
}

// The high 32 bits of each lane times the multiplier (taken as unsigned
// 32 bits), as a signed 64-bit product's: into ymm d.
void VectorRowGenerator::mulHigh(int d, int32_t multiplier) {
    const int x = reg(d).reg;
    const int odd = reg(d + 1).reg;
    VRm m = constant(multiplier);
    v_.pmuldq(kScratchA, x, m);  // lanes 0, 2, 4, 6
    v_.psrlq(kScratchA, kScratchA, 32);
    v_.psrlq(odd, x, 32);
    v_.pmuldq(odd, odd, m);  // lanes 1, 3, 5, 7, high halves in place
    v_.pblendd(kScratchA, kScratchA, ymm(odd), 0xAA);
    // A multiplier of 2^31 or more is m - 2^32 to the signed multiply: add x back.
    if (multiplier < 0) v_.paddd(kScratchA, kScratchA, ymm(x));
}

// ymm d / v or % v for a constant v, as the scalar code computes it: by
// shifts for 2^k, negation for -1, a comparison for INT32_MIN, else the
// same multiplication (x * multiplier >> shift, plus 1 for a negative x).
void VectorRowGenerator::divideByConstant(int d, int32_t v, bool remainder) {
    const int x = reg(d).reg;
    const int q = reg(d + 1).reg;
    const int power = powerOfTwo(v);
    if (power == 0) {
        if (remainder) loadValue(d, constant(0));
        return;
    }
    if (power > 0) {
        // The dividend biased by 2^k - 1 when negative.
        v_.psrad(kScratchB, x, 31);
        v_.psrld(kScratchB, kScratchB, static_cast<uint8_t>(32 - power));
        v_.paddd(kScratchB, kScratchB, ymm(x));
        if (remainder) {
            v_.pand(kScratchB, kScratchB, constant(static_cast<int32_t>(~((1u << power) - 1))));
            v_.psubd(x, x, ymm(kScratchB));
        } else {
            v_.psrad(x, kScratchB, static_cast<uint8_t>(power));
        }
        return;
    }
    if (v == -1) {
        if (remainder) return loadValue(d, constant(0));
        v_.pxor(kScratchA, kScratchA, ymm(kScratchA));
        v_.psubd(x, kScratchA, ymm(x));
        return;
    }
    if (v == INT32_MIN) {
        // x / INT32_MIN is 1 for INT32_MIN itself, else 0; the remainder x or 0.
        v_.pcmpeqd(kScratchA, x, constant(INT32_MIN));
        if (remainder)
            v_.pandn(x, kScratchA, ymm(x));
        else
            v_.psrld(x, kScratchA, 31);
        return;
    }
    const uint64_t divisor =
        v < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
    int log = 0;
    while ((uint64_t{1} << log) < divisor) ++log;
    const uint64_t multiplier = 1 + (uint64_t{1} << (31 + log)) / divisor;
    const int shift = 31 + log;  // 33 or more: the high half shifted by shift - 32
    mulHigh(d, static_cast<int32_t>(static_cast<uint32_t>(multiplier)));
    v_.psrad(q, kScratchA, static_cast<uint8_t>(shift - 32));
    v_.psrld(kScratchA, x, 31);
    v_.paddd(q, q, ymm(kScratchA));
    if (v < 0) {
        v_.pxor(kScratchA, kScratchA, ymm(kScratchA));
        v_.psubd(q, kScratchA, ymm(q));
    }
    if (remainder) {
        v_.pmulld(q, q, constant(v));
        v_.psubd(x, x, ymm(q));
    } else {
        v_.move(x, q);
    }
}

// ymm d / divisor or % divisor lane by lane: in doubles, whose truncated
// quotient of two 32-bit integers is exact; a divisor of 0 gives 0 for both
// and -1 gives the wrapped negation (INT32_MIN / -1 converts to INT32_MIN).
void VectorRowGenerator::divideByValue(int d, VRm divisor, bool remainder) {
    const int x = reg(d).reg;
    const int y = reg(d + 1).reg;
    const int q = reg(d + 2).reg;
    if (!divisor.isReg || divisor.reg != y) loadValue(d + 1, divisor);
    v_.cvtdq2pd(kScratchA, ymm(x));
    v_.cvtdq2pd(kScratchB, ymm(y));
    v_.divpd(kScratchA, kScratchA, ymm(kScratchB));
    v_.cvttpd2dq(q, kScratchA);
    v_.extract128(kScratchA, x, 1);
    v_.cvtdq2pd(kScratchA, ymm(kScratchA));
    v_.extract128(kScratchB, y, 1);
    v_.cvtdq2pd(kScratchB, ymm(kScratchB));
    v_.divpd(kScratchA, kScratchA, ymm(kScratchB));
    v_.cvttpd2dq(kScratchA, kScratchA);
    v_.insert128(q, q, ymm(kScratchA), 1);
    if (remainder) {
        v_.pmulld(q, q, ymm(y));
        v_.psubd(q, x, ymm(q));
    }
    v_.pcmpeqd(kScratchA, y, constant(0));
    v_.pandn(x, kScratchA, ymm(q));
}

// ctl of a constant slider (the slider's value in every lane), min, max and
// abs; any other routine has no vector form.
void VectorRowGenerator::genCall(int function, const SyntaxNode* arguments, int d) {
    if (readsSliderInline(function, arguments)) {
        e_.movReg64Rm(RAX, mem(RBX, layout_.filter));
        v_.broadcastd(reg(d).reg, vmem(RAX, layout_.sliderValues + 4 * arguments->value));
        return;
    }
    if (function == kBuiltin_src || function == kBuiltin_val) {
        const SyntaxNode* args[3];
        if (!threeArguments(arguments, args)) return fail();
        return function == kBuiltin_src ? genSource(args, d) : genSliderValue(args, d);
    }
    if (function >= kBuiltin_cnv_r && function <= kBuiltin_cnv_b)
        return genConvolution(function - kBuiltin_cnv_r, arguments, d);
    const int r = reg(d).reg;
    if (function == kBuiltin_abs) {
        gen(arguments, d);
        v_.pabsd(r, ymm(r));
        return;
    }
    if (function != kBuiltin_min && function != kBuiltin_max) return fail();
    if (!isOperatorNode(arguments) || arguments->op != kOpComma) return fail();
    const SyntaxNode* second = arguments->child[1];
    if (isOperatorNode(second) && second->op == kOpComma) return fail();
    // Left to right, as the routine's arguments are computed.
    gen(arguments->child[0], d);
    VRm b = operand(second, d + 1);
    if (function == kBuiltin_min)
        v_.pminsd(r, r, b);
    else
        v_.pmaxsd(r, r, b);
}

// src(x, y, z) of a constant plane 0-3: in the final run (at scale 1),
// with every running lane's pixel inside the input band, the eight bytes
// gathered from the band; any other group goes to the scalar row, whose
// routine replicates the edges. Each lane reads the four bytes that end at
// its byte, so nothing past the band is touched; a byte among the band's
// first three leaves the group to the scalar row too.
void VectorRowGenerator::genSource(const SyntaxNode* const* args, int d) {
    const SyntaxNode* plane = args[2];
    if (plane->kind != kNodeConstant || plane->value < 0 || plane->value > 3) return fail();
    const int z = plane->value;
    gen(args[0], d);
    gen(args[1], d + 1);
    const int x = reg(d).reg;
    const int y = reg(d + 1).reg;
    reg(d + 3);
    int gathered = -1;
    if (z == 3) {
        // The fourth plane of a three-plane image reads 255 anywhere.
        e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 3);
        const int fourPlanes = e_.jumpNear(kNE);
        loadValue(d, constant(255));
        gathered = e_.jumpNear(-1);
        e_.patchNear(fourPlanes, e_.length());
    }
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.clock), 0);
    bails_.push_back(e_.jumpNear(kNE));
    // Column and row within the band, and the lanes where both lie inside it.
    laneInsideAxis(d, layout_.originX, layout_.inputLeft, layout_.inputRight);
    v_.move(kScratchB, kScratchA);
    laneInsideAxis(d + 1, layout_.originY, layout_.inputTop, layout_.inputBottom);
    v_.pand(kScratchB, kScratchB, ymm(kScratchA));
    // Each lane's byte offset from the band's start, less three.
    v_.broadcastd(kScratchA, vmem(RBX, layout_.inputRowBytes));
    v_.pmulld(y, y, ymm(kScratchA));
    v_.broadcastd(kScratchA, vmem(RBX, layout_.planes));
    v_.pmulld(x, x, ymm(kScratchA));
    v_.paddd(x, x, ymm(y));
    v_.paddd(x, x, constant(z - 3));
    v_.pcmpgtd(kScratchA, x, constant(-1));
    v_.pand(kScratchB, kScratchB, ymm(kScratchA));
    // Carry clear: a running lane outside.
    v_.ptest(kScratchB, full_ ? constant(-1) : ymm(kMaskRegister));
    bails_.push_back(e_.jumpNear(kCarryClear));
    // The band's start: the group's first input pixel less its offset.
    e_.movRegRm(RAX, mem(RBX, layout_.cy));
    e_.alu(Alu::Add, RAX, mem(RBX, layout_.originY));
    e_.alu(Alu::Sub, RAX, mem(RBX, layout_.inputTop));
    e_.imulRm(RAX, mem(RBX, layout_.inputRowBytes));
    e_.movRegRm(RCX, regRm(R15));
    e_.alu(Alu::Add, RCX, mem(RBX, layout_.originX));
    e_.alu(Alu::Sub, RCX, mem(RBX, layout_.inputLeft));
    e_.imulRm(RCX, mem(RBX, layout_.planes));
    e_.alu(Alu::Add, RAX, regRm(RCX));
    e_.movsxdRegRm(RAX, regRm(RAX));
    e_.neg64(regRm(RAX));
    e_.movReg64(RCX, R12);
    e_.addRm64Reg(regRm(RCX), RAX);
    if (full_)
        v_.pcmpeqd(kScratchA, kScratchA, ymm(kScratchA));
    else
        v_.move(kScratchA, kMaskRegister);
    v_.pxor(kScratchB, kScratchB, ymm(kScratchB));
    v_.gatherdd(kScratchB, RCX, x, kScratchA);
    v_.psrld(x, kScratchB, 24);
    if (gathered >= 0) e_.patchNear(gathered, e_.length());
}

// ymm d (a coordinate of the area) becomes the band's column or row
// (coordinate + origin - first); ymm A the lanes where that lies in
// 0 .. end - first - 1. With origin and first not negative and the band's
// end no wider than 32 bits, the wrapping difference is exact for this test;
// other bands, and empty ones, leave the group to the scalar row.
void VectorRowGenerator::laneInsideAxis(int d, int32_t origin, int32_t first, int32_t end) {
    const int r = reg(d).reg;
    e_.movRegRm(RAX, mem(RBX, origin));
    e_.alu(Alu::Or, RAX, mem(RBX, first));
    bails_.push_back(e_.jumpNear(kS));
    e_.movRegRm(RAX, mem(RBX, first));
    e_.alu(Alu::Sub, RAX, mem(RBX, origin));
    v_.movdFromGpr(kScratchA, RAX);
    v_.broadcastd(kScratchA, ymm(kScratchA));
    v_.psubd(r, r, ymm(kScratchA));
    e_.movRegRm(RAX, mem(RBX, end));
    e_.alu(Alu::Sub, RAX, mem(RBX, first));
    e_.aluRmImm(Alu::Sub, regRm(RAX), 1);
    bails_.push_back(e_.jumpNear(kS));
    v_.movdFromGpr(kScratchA, RAX);
    v_.broadcastd(kScratchA, ymm(kScratchA));
    v_.pminud(kScratchA, r, ymm(kScratchA));
    v_.pcmpeqd(kScratchA, kScratchA, ymm(r));
}

// val(i, a, b) of a constant slider i: a + (ctl(i) - lo) * (b - a) / (hi -
// lo) in wrapping arithmetic, the division as the scalar code divides. A
// slider of no range (the routine's domain error) leaves the group to the
// scalar row.
void VectorRowGenerator::genSliderValue(const SyntaxNode* const* args, int d) {
    const SyntaxNode* slider = args[0];
    if (slider->kind != kNodeConstant || slider->value < 0 || slider->value >= kSliderCount) return fail();
    const int i = slider->value;
    gen(args[1], d);
    gen(args[2], d + 1);
    const int a = reg(d).reg;
    const int product = reg(d + 1).reg;
    const int span = reg(d + 2).reg;
    reg(d + 3);
    v_.psubd(product, product, ymm(a));
    e_.movReg64Rm(RAX, mem(RBX, layout_.filter));
    e_.movRegRm(RCX, mem(RAX, sliderLimit(i, true)));
    e_.alu(Alu::Sub, RCX, mem(RAX, sliderLimit(i, false)));
    bails_.push_back(e_.jumpNear(kEQ));
    v_.movdFromGpr(span, RCX);
    v_.broadcastd(span, ymm(span));
    e_.movRegRm(RCX, mem(RAX, layout_.sliderValues + 4 * i));
    e_.alu(Alu::Sub, RCX, mem(RAX, sliderLimit(i, false)));
    v_.movdFromGpr(kScratchA, RCX);
    v_.broadcastd(kScratchA, ymm(kScratchA));
    v_.pmulld(product, product, ymm(kScratchA));
    divideByValue(d + 1, ymm(span), false);
    v_.paddd(a, a, ymm(product));
}

// cnv_r, cnv_g and cnv_b of constant weights and a divisor other than 0: in
// the final run, where every pixel of the group has its eight neighbours in
// the band, the weighted bytes summed in wrapping arithmetic and divided as
// the routine divides; other groups go to the scalar row, whose routine
// replicates the edges.
void VectorRowGenerator::genConvolution(int z, const SyntaxNode* arguments, int d) {
    const SyntaxNode* args[10];
    const SyntaxNode* rest = arguments;
    for (int k = 0; k < 9; ++k) {
        if (!isOperatorNode(rest) || rest->op != kOpComma) return fail();
        args[k] = rest->child[0];
        rest = rest->child[1];
    }
    args[9] = rest;
    if (!isPresent(rest) || (isOperatorNode(rest) && rest->op == kOpComma)) return fail();
    for (const SyntaxNode* a : args)
        if (a->kind != kNodeConstant) return fail();
    if (args[9]->value == 0) return fail();  // the routine's range error
    const int sum = reg(d).reg;
    reg(d + 1);
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.clock), 0);
    bails_.push_back(e_.jumpNear(kNE));
    // Inside: left < the first column, the last column + 1 < right; the same down.
    e_.movRegRm(RAX, regRm(R15));
    e_.alu(Alu::Add, RAX, mem(RBX, layout_.originX));
    e_.alu(Alu::Cmp, RAX, mem(RBX, layout_.inputLeft));
    bails_.push_back(e_.jumpNear(kLE));
    e_.aluRmImm(Alu::Add, regRm(RAX), kVectorLanes);
    e_.alu(Alu::Cmp, RAX, mem(RBX, layout_.inputRight));
    bails_.push_back(e_.jumpNear(kGE));
    e_.movRegRm(RAX, mem(RBX, layout_.cy));
    e_.alu(Alu::Add, RAX, mem(RBX, layout_.originY));
    e_.alu(Alu::Cmp, RAX, mem(RBX, layout_.inputTop));
    bails_.push_back(e_.jumpNear(kLE));
    e_.inc(regRm(RAX));
    e_.alu(Alu::Cmp, RAX, mem(RBX, layout_.inputBottom));
    bails_.push_back(e_.jumpNear(kGE));
    // The rows above and below in RAX and RCX.
    e_.movsxdRegRm(RDX, mem(RBX, layout_.inputRowBytes));
    e_.movReg64(RCX, R12);
    e_.addRm64Reg(regRm(RCX), RDX);
    e_.neg64(regRm(RDX));
    e_.movReg64(RAX, R12);
    e_.addRm64Reg(regRm(RAX), RDX);
    const int rows[3] = {RAX, R12, RCX};
    std::vector<int> summed;
    int threePlanes = -1;
    for (int planes : {4, 3}) {
        if (planes == 4) {
            e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.planes), 4);
            threePlanes = e_.jumpNear(kNE);
        } else {
            e_.patchNear(threePlanes, e_.length());
        }
        v_.pxor(sum, sum, ymm(sum));
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                const int32_t weight = args[3 * j + i]->value;
                if (weight == 0) continue;
                loadEightPixels(kScratchB, rows[j], (i - 1) * planes, planes);
                if (z > 0) v_.psrld(kScratchB, kScratchB, static_cast<uint8_t>(8 * z));
                v_.pand(kScratchB, kScratchB, constant(255));
                if (weight != 1) v_.pmulld(kScratchB, kScratchB, constant(weight));
                v_.paddd(sum, sum, ymm(kScratchB));
            }
        if (planes == 4) summed.push_back(e_.jumpNear(-1));
    }
    for (int jump : summed) e_.patchNear(jump, e_.length());
    divideByConstant(d, args[9]->value, false);
}

}  // namespace tessel::native
