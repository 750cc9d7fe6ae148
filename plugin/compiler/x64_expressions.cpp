// The expressions of the x86-64 generator: a node's value at depth d, the
// operators by their groups, and conditions evaluated by jumps.
#include "compiler/x64_codegen.h"
#include "compiler/x64_generator.h"

namespace tessel::native {
namespace {

// The condition under which a comparison operator holds.
Cond comparisonCondition(int op) {
    switch (op) {
    case kOpLess: return kL;
    case kOpGreater: return kG;
    case kOpLessEqual: return kLE;
    case kOpGreaterEqual: return kGE;
    case kOpEqual: return kEQ;
    default: return kNE;
    }
}

// k when v is 2^k (0 to 30), else -1.
int powerOfTwo(int32_t v) {
    for (int k = 0; k <= 30; ++k)
        if (v == (int32_t{1} << k)) return k;
    return -1;
}

// Truncating division by a constant d (|d| of 2 or more) as a multiplication:
// x / |d| is (x * multiplier) >> shift, plus 1 for a negative x, for every
// 32-bit x, with x * multiplier in 64 bits (Granlund and Montgomery).
struct DivisionMagic {
    uint64_t multiplier;  // 1 + 2^shift / |d| rounded down: below 2^32 + 1
    int shift;            // 31 + ceil(log2 |d|)
};
DivisionMagic divisionMagic(int32_t d) {
    uint64_t divisor = d < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(d)) : static_cast<uint64_t>(d);
    int log = 0;
    while ((uint64_t{1} << log) < divisor) ++log;
    return {1 + (uint64_t{1} << (31 + log)) / divisor, 31 + log};
}

}  // namespace

void X64Generator::gen(const SyntaxNode* n, int d) {
    if (!isPresent(n) || stopped()) return;
    if (n->span.known()) place_ = n->span;
    switch (n->kind) {
    case kNodeConstant: setConstant(d, n->value); break;
    case kNodePredefined:
    case kNodeUserVariable: load(d, {Value::Var, n->value}); break;
    case kNodeOperator: genOperator(n, d); break;
    default: ReportError(cs_, "Error! Invalid Baum entry!\n", place_); break;
    }
    if (e_.overflowed() && !overflowPlace_.known()) overflowPlace_ = n->span;
}

// An operator node, handed to the function of its group; each group's
// function returns false for an operator outside the group.
void X64Generator::genOperator(const SyntaxNode* n, int d) {
    const int op = n->op;
    if (op >= kOpCallBase && op < kOpCallBase + kBuiltinCount) return genCall(op - kOpCallBase, n->child[0], d);
    if (isComparison(op)) return genComparison(n, d);
    if (op == kOpShl || op == kOpShr) return genShift(op == kOpShl, n, d);
    if (op == kOpMcx86) return ReportError(cs_, kMcx86RefusedMessage, n->span);
    if (genStatementOperator(n, d) || genGrouping(n, d) || genUnary(n, d) || genAssignment(n, d) ||
        genArithmetic(n, d) || genLogical(n, d))
        return;
    ReportError(cs_, "Internal error! Invalid tree entry!\n", n->span);
}

// The operators that only order their operands: "a, b" and "(a)".
bool X64Generator::genGrouping(const SyntaxNode* n, int d) {
    switch (n->op) {
    case kOpComma:
        gen(n->child[0], d);
        gen(n->child[1], d);
        return true;
    case kOpParen: gen(n->child[0], d); return true;
    default: return false;
    }
}

// The unary operators "-", "~" and "!", in place at depth d.
bool X64Generator::genUnary(const SyntaxNode* n, int d) {
    switch (n->op) {
    case kOpNegate:
        gen(n->child[0], d);
        e_.neg(loc(d));
        return true;
    case kOpComplement:
        gen(n->child[0], d);
        e_.bitNot(loc(d));
        return true;
    case kOpNot:
        gen(n->child[0], d);
        testZero(d);
        setFromFlags(kEQ, d);
        return true;
    default: return false;
    }
}

// "v = e", "v++" and "v--" with their value: the variable's new value.
bool X64Generator::genAssignment(const SyntaxNode* n, int d) {
    const SyntaxNode* target = n->child[0];
    switch (n->op) {
    case kOpAssign:
        gen(n->child[1], d);
        storeVariable(target->value, d);
        return true;
    case kOpIncrement:
    case kOpDecrement:
        load(d, {Value::Var, target->value});
        if (n->op == kOpIncrement)
            e_.inc(loc(d));
        else
            e_.dec(loc(d));
        storeVariable(target->value, d);
        return true;
    default: return false;
    }
}

// The arithmetic operators and their assignments: "+ * & | ^" in either
// order, "-" left first, "/" and "%" without faulting.
bool X64Generator::genArithmetic(const SyntaxNode* n, int d) {
    const SyntaxNode* left = n->child[0];
    const SyntaxNode* right = n->child[1];
    switch (n->op) {
    case kOpAdd:
    case kOpMul:
    case kOpAnd:
    case kOpOr:
    case kOpXor: genCommutative(arithmeticOf(n->op), left, right, d); return true;
    case kOpAddAssign:
    case kOpMulAssign:
    case kOpAndAssign:
    case kOpOrAssign:
    case kOpXorAssign:
        genCommutative(arithmeticOf(n->op), left, right, d);
        storeVariable(left->value, d);
        return true;
    case kOpSub:
    case kOpSubAssign:
        gen(left, d);
        applyWith(Arith::Sub, d, right);
        if (n->op == kOpSubAssign) storeVariable(left->value, d);
        return true;
    case kOpDiv:
    case kOpMod:
    case kOpDivAssign: genDivision(n, d); return true;
    default: return false;
    }
}

// A comparison as a value: 1 when it holds, else 0.
void X64Generator::genComparison(const SyntaxNode* n, int d) {
    gen(n->child[0], d);
    applyWith(Arith::Cmp, d, n->child[1]);
    setFromFlags(comparisonCondition(n->op), d);
}

// "&&", "||" and "?:": the operators whose operands are conditions.
bool X64Generator::genLogical(const SyntaxNode* n, int d) {
    switch (n->op) {
    case kOpAndAnd:
    case kOpOrOr: genByBranch(n, d); return true;
    case kOpConditional: genConditional(n, d); return true;
    default: return false;
    }
}

// value(d) = 1 when the flags meet c, else 0: the 0/1 of "!" and the comparisons.
void X64Generator::setFromFlags(Cond c, int d) {
    e_.setcc(c, RAX);
    Rm l = loc(d);
    e_.movzxByte(l.isReg ? l.reg : RAX, RAX);
    if (!l.isReg) e_.movRmReg(l, RAX);
}

void X64Generator::genCommutative(Arith op, const SyntaxNode* left, const SyntaxNode* right, int d) {
    // A register variable plus a constant: one lea into the value's register
    // (or through EAX into its frame slot).
    if (op == Arith::Add) {
        const SyntaxNode* var = left->isVariable() ? left : right->isVariable() ? right : nullptr;
        const SyntaxNode* constant = left->kind == kNodeConstant    ? left
                                     : right->kind == kNodeConstant ? right
                                                                    : nullptr;
        Rm source = var && constant ? variable(var->value) : Rm{};
        if (var && constant && source.isReg) {
            Rm l = loc(d);
            e_.lea(l.isReg ? l.reg : RAX, mem(source.reg, constant->value));
            if (!l.isReg) e_.movRmReg(l, RAX);
            return;
        }
    }
    // The 32-bit order of evaluation: a computed right operand before a leaf left one.
    if (isOperatorNode(left) || !isOperatorNode(right)) {
        gen(left, d);
        applyWith(op, d, right);
    } else {
        gen(right, d);
        applyWith(op, d, left);
    }
}

// Dividend, then divisor; a divisor of 0 gives 0 and -1 negates (wrapping),
// both without IDIV, which would fault on them.
void X64Generator::genDivision(const SyntaxNode* n, int d) {
    const SyntaxNode* divisor = n->child[1];
    if (divisor->kind == kNodeConstant && divisor->value == 0) {
        ReportError(cs_, "Division by constant 0 not allowed!", n->span);
        return;
    }
    bool remainder = n->op == kOpMod;
    gen(n->child[0], d);
    Value dv = operand(divisor, d + 1);
    divide(d, dv, remainder);
    if (n->op == kOpDivAssign) storeVariable(n->child[0]->value, d);
}

// value(d) = value(d) / dv or % dv, truncated, wrapping, 0 for a divisor of 0.
void X64Generator::divide(int d, const Value& dv, bool remainder) {
    e_.movRegRm(RAX, loc(d));
    int power = dv.kind == Value::Imm ? powerOfTwo(dv.v) : -1;
    if (power >= 0)
        divideByPowerOfTwo(power, remainder);
    else if (dv.kind == Value::Imm)
        divideByConstant(d, dv.v, remainder);
    else
        divideByValue(dv, remainder);
    storeFromRegister(d, remainder ? RDX : RAX);
}

// EAX / 2^power into EAX, or the remainder into EDX, by shifts.
void X64Generator::divideByPowerOfTwo(int power, bool remainder) {
    if (power == 0) {
        if (remainder) e_.movRegImm(RDX, 0);  // x / 1 is x, x % 1 is 0
        return;
    }
    // Truncating division by 2^k: the dividend biased by 2^k - 1 when negative.
    e_.movRegRm(RDX, regRm(RAX));
    e_.shiftImm(false, regRm(RDX), 31);
    e_.shrImm(regRm(RDX), static_cast<uint8_t>(32 - power));
    if (remainder) {
        e_.alu(Alu::Add, RDX, regRm(RAX));
        e_.aluRmImm(Alu::And, regRm(RDX), static_cast<int32_t>(~((1u << power) - 1)));
        e_.alu(Alu::Sub, RAX, regRm(RDX));
        e_.movRegRm(RDX, regRm(RAX));
    } else {
        e_.alu(Alu::Add, RAX, regRm(RDX));
        e_.shiftImm(false, regRm(RAX), static_cast<uint8_t>(power));
    }
}

// EAX (value(d)) / v into EAX, or the remainder into EDX, for any other
// constant v: -1 negates, INT32_MIN divides, the rest multiply.
void X64Generator::divideByConstant(int d, int32_t v, bool remainder) {
    if (v == -1) {
        if (remainder)
            e_.movRegImm(RDX, 0);
        else
            e_.neg(regRm(RAX));
    } else if (v != INT32_MIN) {
        // The quotient by multiplying (no IDIV): edx = x * magic >> shift, + 1 when x < 0.
        multiplyHigh(d, v);
        e_.shrImm(regRm(RAX), 31);
        e_.alu(Alu::Add, RDX, regRm(RAX));
        if (v < 0) e_.neg(regRm(RDX));
        if (remainder) {
            e_.imulImm(RDX, regRm(RDX), v);  // x - (x / d) * d
            e_.movRegRm(RAX, loc(d));
            e_.alu(Alu::Sub, RAX, regRm(RDX));
            e_.movRegRm(RDX, regRm(RAX));
        } else {
            e_.movRegRm(RAX, regRm(RDX));
        }
    } else {
        e_.movRegImm(RCX, v);
        e_.cdq();
        e_.idiv(regRm(RCX));
    }
}

// EDX = x * magic >> shift for x = EAX = value(d); EAX keeps x. x86-64
// multiplies in 64 bits; i386 multiplies by magic - 2^32 (the magic lies
// between 2^31 and 2^32) into EDX:EAX, adds x to the high half, which is
// then x * magic >> 32 exactly, and shifts the rest.
void X64Generator::multiplyHigh(int d, int32_t v) {
    DivisionMagic magic = divisionMagic(v);
    if (!e_.i386()) {
        e_.movsxdRegRm(RDX, regRm(RAX));
        e_.movReg64Imm(RCX, magic.multiplier);
        e_.imul64(RDX, regRm(RCX));
        e_.sar64Imm(regRm(RDX), static_cast<uint8_t>(magic.shift));
        return;
    }
    e_.movRegImm(RCX, static_cast<int32_t>(static_cast<uint32_t>(magic.multiplier)));
    e_.imulWide(regRm(RCX));
    e_.alu(Alu::Add, RDX, loc(d));
    if (magic.shift > 32) e_.shiftImm(false, regRm(RDX), static_cast<uint8_t>(magic.shift - 32));
    e_.movRegRm(RAX, loc(d));
}

// EAX / dv into EAX, or the remainder into EDX, for a divisor known only at
// run time: IDIV except for 0 and -1, on which it would fault.
void X64Generator::divideByValue(const Value& dv, bool remainder) {
    e_.movRegRm(RCX, rmOf(dv));
    e_.leaRegPlusOne(RDX, RCX);  // 0 or 1 for a divisor of -1 or 0
    e_.aluRmImm(Alu::Cmp, regRm(RDX), 1);
    int toDivide = e_.jumpShort(kA);
    if (remainder)
        e_.movRegImm(RDX, 0);
    else
        e_.imulRm(RAX, regRm(RCX));  // x * 0 = 0, x * -1 = -x wrapped
    int toEnd = e_.jumpShort(-1);
    e_.patchShort(toDivide, e_.length());
    e_.cdq();
    e_.idiv(regRm(RCX));
    e_.patchShort(toEnd, e_.length());
}

void X64Generator::genShift(bool left, const SyntaxNode* n, int d) {
    const SyntaxNode* count = n->child[1];
    if (count->kind == kNodeConstant) {
        if (count->value < 0 || count->value > 255) {
            ReportError(cs_, "shift value too exceeds range!", n->span);
            return;
        }
        gen(n->child[0], d);
        e_.shiftImm(left, loc(d), static_cast<uint8_t>(count->value));
        return;
    }
    gen(n->child[0], d);
    Value c = operand(count, d + 1);
    e_.movRegRm(RCX, rmOf(c));
    e_.shiftCl(left, loc(d));
}

// 0 or 1 from a condition evaluated by jumps (&&, ||).
void X64Generator::genByBranch(const SyntaxNode* n, int d) {
    std::vector<int> whenFalse;
    branch(n, d, false, whenFalse);
    setConstant(d, 1);
    int toEnd = e_.jumpNear(-1);
    patchAll(whenFalse, e_.length());
    setConstant(d, 0);
    e_.patchNear(toEnd, e_.length());
}

// "c ? a : b": the condition by jumps, then one of the two values at depth d.
void X64Generator::genConditional(const SyntaxNode* n, int d) {
    std::vector<int> toElse;
    branch(n->child[0], d, false, toElse);
    gen(n->child[1], d);
    int toEnd = e_.jumpNear(-1);
    patchAll(toElse, e_.length());
    gen(n->child[2], d);
    e_.patchNear(toEnd, e_.length());
}

void X64Generator::branch(const SyntaxNode* n, int d, bool jumpIf, std::vector<int>& jumps) {
    if (!isPresent(n) || stopped()) return;
    if (n->kind == kNodeConstant) {
        if ((n->value != 0) == jumpIf) jumps.push_back(e_.jumpNear(-1));
        return;
    }
    if (n->isVariable()) {
        e_.aluRmImm(Alu::Cmp, variable(n->value), 0);
        jumps.push_back(e_.jumpNear(jumpIf ? kNE : kEQ));
        return;
    }
    if (n->isOperator()) {
        switch (n->op) {
        case kOpParen: return branch(n->child[0], d, jumpIf, jumps);
        case kOpNot: return branch(n->child[0], d, !jumpIf, jumps);
        case kOpAndAnd:
        case kOpOrOr: {
            bool isAnd = n->op == kOpAndAnd;
            // The left operand decides alone when it is false for "&&", true for "||".
            if (jumpIf != isAnd) {
                branch(n->child[0], d, jumpIf, jumps);
                branch(n->child[1], d, jumpIf, jumps);
            } else {
                std::vector<int> decided;
                branch(n->child[0], d, !jumpIf, decided);
                branch(n->child[1], d, jumpIf, jumps);
                patchAll(decided, e_.length());
            }
            return;
        }
        default:
            if (isComparison(n->op)) {
                Cond c = comparisonCondition(n->op);
                const SyntaxNode* l = n->child[0];
                const SyntaxNode* r = n->child[1];
                Rm lv = l->isVariable() ? variable(l->value) : Rm{};
                // A variable against a leaf: compared where it is (the right
                // operand has nothing to evaluate that could change it).
                if (l->isVariable() && (r->kind == kNodeConstant || (r->isVariable() && lv.isReg))) {
                    if (r->kind == kNodeConstant)
                        e_.aluRmImm(Alu::Cmp, lv, r->value);
                    else
                        e_.alu(Alu::Cmp, lv.reg, variable(r->value));
                    jumps.push_back(e_.jumpNear(jumpIf ? c : negate(c)));
                    return;
                }
                gen(l, d);
                applyWith(Arith::Cmp, d, r);
                jumps.push_back(e_.jumpNear(jumpIf ? c : negate(c)));
                return;
            }
        }
    }
    gen(n, d);
    testZero(d);
    jumps.push_back(e_.jumpNear(jumpIf ? kNE : kEQ));
}

}  // namespace tessel::native
