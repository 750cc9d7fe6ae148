#include "codegen_x64.h"

#include <cstddef>
#include <string>
#include <vector>

#include "run_context.h"
#include "variable_block.h"
#include "vocabulary.h"
#include "x64_emitter.h"

namespace tessel {
namespace {

using namespace x64;

// The first values of an expression; caller-saved, so a routine call saves
// the live ones in their frame slots around it.
constexpr int kValueRegisters[] = {R8, R9, R10, RSI, RDI};
constexpr int kValueRegisterCount = 5;
constexpr int kLoopCounter = R11;  // the run context's loop counter while a section runs
// User variables kept in registers while a section runs (callee-saved, so
// routine calls keep them); routines and the run driver never touch them.
constexpr int kVariableRegisters[] = {R12, R13, R14, R15};
constexpr int kVariableRegisterCount = 4;
constexpr int kSpillSlots = 256;    // deeper values, 4 bytes each in the frame
constexpr int kMaxRoutineArguments = 10;
// RunState fields as the code reaches them from the VariableBlock (RBX).
#define TESSEL_RUN_FIELD(field) static_cast<int32_t>(offsetof(RunContext, run) + offsetof(RunState, field))
constexpr int32_t kLoopCounterOffset = TESSEL_RUN_FIELD(loopCounter);
constexpr int32_t kFilterOffset = static_cast<int32_t>(offsetof(RunContext, filter));
constexpr int32_t kSliderValuesOffset =
    static_cast<int32_t>(offsetof(FilterState, settings) + offsetof(FilterSettings, ControlValues));
constexpr int kCtlRoutine = 7;  // "ctl" in the built-in list

bool isOperatorNode(const SyntaxNode* n) { return n && n->isOperator(); }
bool isPresent(const SyntaxNode* n) { return n && !n->isEmpty(); }

// The value of an operand: a constant, a variable slot, or a computed value
// at some depth.
struct Value {
    enum Kind { Imm, Var, Temp } kind;
    int32_t v;
};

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

enum class Arith { Add, Sub, And, Or, Xor, Cmp, Mul };

// k when v is 2^k (0 to 30), else -1.
int powerOfTwo(int32_t v) {
    for (int k = 0; k <= 30; ++k)
        if (v == (int32_t{1} << k)) return k;
    return -1;
}

bool isCommutative(int op) { return op == kOpAdd || op == kOpMul || op == kOpAnd || op == kOpOr || op == kOpXor; }

bool isComparison(int op) { return op >= kOpLess && op <= kOpNotEqual; }

// True when evaluating n can change a variable: an assignment, an
// increment or a routine call (routines write R, G, B, A and "calcerr").
bool changesVariables(const SyntaxNode* n) {
    if (!n || !n->isOperator()) return false;
    if ((n->op >= kOpAssign && n->op <= kOpXorAssign) || n->op == kOpIncrement || n->op == kOpDecrement ||
        n->op >= kOpCallBase)
        return true;
    for (const SyntaxNode* child : n->child)
        if (changesVariables(child)) return true;
    return false;
}

Arith arithmeticOf(int op) {
    using A = Arith;
    switch (op) {
    case kOpAdd: case kOpAddAssign: return A::Add;
    case kOpMul: case kOpMulAssign: return A::Mul;
    case kOpAnd: case kOpAndAssign: return A::And;
    case kOpOr: case kOpOrAssign: return A::Or;
    default: return A::Xor;
    }
}

// What the sections need of a frame and a loop counter: loop checks
// (loops and gotos), routine calls, and how deep values nest (a depth below
// the value registers' count needs no frame slot).
struct ProgramShape {
    bool loopChecks = false;
    bool calls = false;
    int valueDepth = 0;
};

int measure(const SyntaxNode* n, ProgramShape& shape) {
    if (!n || !n->isOperator()) return 0;
    if (n->op == kOpWhile || n->op == kOpFor || n->op == kOpGoto) shape.loopChecks = true;
    if (n->op >= kOpCallBase) shape.calls = true;
    int deepest = 0;
    for (const SyntaxNode* child : n->child) {
        int depth = measure(child, shape);
        deepest = depth > deepest ? depth : deepest;
    }
    // Operators that compute an operand one depth further down.
    bool deeper = !(n->op == kOpSequence || n->op == kOpComma || n->op == kOpParen || n->op == kOpIf ||
                    n->op == kOpWhile || n->op == kOpFor || n->op == kOpLabel || n->op == kOpConditional ||
                    n->op == kOpNegate || n->op == kOpNot || n->op == kOpComplement || n->op == kOpAssign ||
                    n->op == kOpIncrement || n->op == kOpDecrement || n->op == kOpAndAnd || n->op == kOpOrOr);
    int depth = deepest + (deeper ? 1 : 0);
    shape.valueDepth = depth > shape.valueDepth ? depth : shape.valueDepth;
    return depth;
}

// True when some "for" has no condition: it tests what the statement before
// left in the statement register, so statement values must be kept exactly.
bool needsStatementValues(const SyntaxNode* n) {
    if (!n || !n->isOperator()) return false;
    if (n->op == kOpFor && !isPresent(n->child[1])) return true;
    for (const SyntaxNode* child : n->child)
        if (needsStatementValues(child)) return true;
    return false;
}

class NativeGenerator {
public:
    NativeGenerator(CompilerState& cs, uint8_t* code, NativeAbi abi)
        : cs_(cs), e_(code, kNativeCodeBufferSize - 1), abi_(abi) {
        spillBase_ = abi == NativeAbi::SystemV ? 8 * (kMaxRoutineArguments + 1 - 6) : 8 * (kMaxRoutineArguments + 1);
        frame_ = (spillBase_ + 4 * kSpillSlots + 15) / 16 * 16 + 8;  // entered at rsp = 8 mod 16
    }

    bool generate(NativeCode& out);

private:
    bool stopped() const { return cs_.errorCount > 0 || e_.overflowed(); }

    // The frame slot of the value at depth d: where it lives beyond the
    // registers, and where a register keeps it during a routine call.
    Rm home(int d) {
        if (!framed_) {
            // The program was measured to need no frame; a frame slot now would be past the stack.
            ReportError(cs_, "Internal error! Invalid tree entry!\n");
            return mem(RSP, 0);
        }
        if (d >= kSpillSlots) {
            if (!depthReported_)
                ReportError(cs_, "Expression nests too deeply for the 64-bit code (more than " +
                                     std::to_string(kSpillSlots) + " values at once)!");
            depthReported_ = true;
            return mem(RSP, spillBase_);
        }
        return mem(RSP, spillBase_ + 4 * d);
    }
    // Where the value at depth d lives.
    Rm loc(int d) { return d < kValueRegisterCount ? regRm(kValueRegisters[d]) : home(d); }
    // A variable's slot, or the register that holds it while the section runs.
    Rm variable(int32_t offset) {
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] == offset) return regRm(kVariableRegisters[k]);
        return mem(RBX, offset);
    }
    Rm rmOf(const Value& v) { return v.kind == Value::Var ? variable(v.v) : loc(v.v); }
    // Around a routine call: the values below depth d in their frame slots,
    // the loop counter in the run context (where the loop check counts).
    void saveAround(int d) {
        for (int k = 0; k < d && k < kValueRegisterCount; ++k) e_.movRmReg(home(k), kValueRegisters[k]);
        if (counted_) e_.movRmReg(mem(RBX, kLoopCounterOffset), kLoopCounter);
    }
    void restoreAround(int d) {
        if (counted_) e_.movRegRm(kLoopCounter, mem(RBX, kLoopCounterOffset));
        for (int k = 0; k < d && k < kValueRegisterCount; ++k) e_.movRegRm(kValueRegisters[k], home(k));
    }
    void chooseCachedVariables();
    bool mainRowFits() const;
    void emitMainRow(int mainEntry);
    void clampAndStore(int32_t slot, int byteOffset);

    // A leaf operand as it is, anything else computed at depth d.
    Value operand(const SyntaxNode* n, int d) {
        if (n->kind == kNodeConstant) return {Value::Imm, n->value};
        if (n->isVariable()) return {Value::Var, n->value};
        gen(n, d);
        return {Value::Temp, d};
    }

    void setConstant(int d, int32_t v) {
        Rm l = loc(d);
        if (l.isReg) e_.movRegImm(l.reg, v);
        else e_.movRmImm(l, v);
    }
    void load(int d, const Value& src) {
        Rm l = loc(d);
        if (src.kind == Value::Imm) return setConstant(d, src.v);
        Rm s = rmOf(src);
        if (l.isReg) {
            e_.movRegRm(l.reg, s);
        } else if (s.isReg) {
            e_.movRmReg(l, s.reg);
        } else {
            e_.movRegRm(RAX, s);
            e_.movRmReg(l, RAX);
        }
    }
    void storeFromRegister(int d, int r) {
        Rm l = loc(d);
        if (l.isReg) e_.movRegRm(l.reg, regRm(r));
        else e_.movRmReg(l, r);
    }
    void storeVariable(int32_t offset, int d) {
        Rm l = loc(d);
        Rm target = variable(offset);
        if (target.isReg) return e_.movRegRm(target.reg, l);
        if (!l.isReg) {
            e_.movRegRm(RAX, l);
            l = regRm(RAX);
        }
        e_.movRmReg(target, l.reg);
    }

    // value(d) = value(d) op src (Cmp only sets the flags).
    void apply(Arith op, int d, const Value& src) {
        Rm dst = loc(d);
        int r = dst.isReg ? dst.reg : RAX;
        if (!dst.isReg) e_.movRegRm(RAX, dst);
        if (op == Arith::Mul) {
            if (src.kind == Value::Imm) e_.imulImm(r, regRm(r), src.v);
            else e_.imulRm(r, rmOf(src));
        } else {
            static const Alu kAlu[] = {Alu::Add, Alu::Sub, Alu::And, Alu::Or, Alu::Xor, Alu::Cmp};
            Alu a = kAlu[static_cast<int>(op)];
            if (src.kind == Value::Imm) e_.aluRmImm(a, regRm(r), src.v);
            else e_.alu(a, r, rmOf(src));
        }
        if (!dst.isReg && op != Arith::Cmp) e_.movRmReg(dst, RAX);
    }
    void applyWith(Arith op, int d, const SyntaxNode* right) { apply(op, d, operand(right, d + 1)); }
    // register r = r op src.
    void combine(Arith op, int r, Rm src) {
        static const Alu kAlu[] = {Alu::Add, Alu::Sub, Alu::And, Alu::Or, Alu::Xor, Alu::Cmp};
        if (op == Arith::Mul) e_.imulRm(r, src);
        else e_.alu(kAlu[static_cast<int>(op)], r, src);
    }
    void combineImm(Arith op, int r, int32_t v) {
        static const Alu kAlu[] = {Alu::Add, Alu::Sub, Alu::And, Alu::Or, Alu::Xor, Alu::Cmp};
        if (op == Arith::Mul) e_.imulImm(r, regRm(r), v);
        else e_.aluRmImm(kAlu[static_cast<int>(op)], regRm(r), v);
    }
    void testZero(int d) {
        Rm l = loc(d);
        if (l.isReg) e_.test(l.reg, l.reg);
        else e_.aluRmImm(Alu::Cmp, l, 0);
    }

    void gen(const SyntaxNode* n, int d);
    // A statement: where no "for" without a condition looks at statement
    // values, one whose value nobody reads is made without it.
    void statement(const SyntaxNode* n, int d) {
        if (exact_ || !genWithoutValue(n, d)) gen(n, d);
    }
    bool genWithoutValue(const SyntaxNode* n, int d);
    void genOperator(const SyntaxNode* n, int d);
    void genCommutative(Arith op, const SyntaxNode* left, const SyntaxNode* right, int d);
    void genDivision(const SyntaxNode* n, int d);
    void genShift(bool left, const SyntaxNode* n, int d);
    void genByBranch(const SyntaxNode* n, int d);
    void genCall(int function, const SyntaxNode* arguments, int d);
    void genIf(const SyntaxNode* n, int d);
    void genWhile(const SyntaxNode* n, int d);
    void genFor(const SyntaxNode* n, int d);
    // Jumps (collected in jumps) when n's truth equals jumpIf; falls through otherwise.
    void branch(const SyntaxNode* n, int d, bool jumpIf, std::vector<int>& jumps);
    // The condition of a statement: fused with its comparison, or as the
    // 32-bit code leaves it in the statement register when that matters.
    void statementCondition(const SyntaxNode* c, int d, std::vector<int>& falseJumps);
    void patchAll(const std::vector<int>& jumps, int target) {
        for (int p : jumps) e_.patchNear(p, target);
    }
    void loopCheck(int d);
    // Section entry and every return: the frame, and the loop counter
    // between its register and the run context.
    // the cached variables and the loop counter between their registers and
    // the block and run context.
    // A program without loops and gotos has no loop counter to keep, and
    // one without calls or deep values no frame.
    void prologue() {
        if (framed_) e_.adjustStack(-frame_);
        if (counted_) e_.movRegRm(kLoopCounter, mem(RBX, kLoopCounterOffset));
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] >= 0) e_.movRegRm(kVariableRegisters[k], mem(RBX, cached_[k]));
    }
    void epilogue() {
        if (counted_) e_.movRmReg(mem(RBX, kLoopCounterOffset), kLoopCounter);
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] >= 0) e_.movRmReg(mem(RBX, cached_[k]), kVariableRegisters[k]);
        if (framed_) e_.adjustStack(frame_);
        e_.ret();
    }
    void patchLoop(size_t breakBase, size_t continueBase, int end, int next);

    CompilerState& cs_;
    Emitter e_;
    NativeAbi abi_;
    int spillBase_;
    int frame_;
    bool exact_ = false;
    bool depthReported_ = false;
    bool mainHasCode_ = false;
    bool counted_ = true;  // the program has loop checks
    bool calls_ = true;    // the program calls routines
    bool framed_ = true;   // the program calls routines or computes deeper than the value registers
    int32_t cached_[kVariableRegisterCount] = {-1, -1, -1, -1};  // slot offsets, -1 unused
    int labelPosition_[kMaxLabels] = {};
    bool labelDefined_[kMaxLabels] = {};
    std::vector<GotoEntry> gotos_;
    std::vector<int> breaks_, continues_;
};

// The statements filters are made of, without their value: increments in
// place, assignments of a constant or a variable, and a variable combined
// with a value in the variable's register. The 32-bit order of evaluation
// holds: "v = v + e" and "v += e" read v after e (the 32-bit code computes
// e first), "v -= e" reads v first, so e must not change variables there.
bool NativeGenerator::genWithoutValue(const SyntaxNode* n, int d) {
    if (!isPresent(n) || !n->isOperator() || stopped()) return false;
    const SyntaxNode* target = n->child[0];
    if (n->op == kOpIncrement || n->op == kOpDecrement) {
        Rm v = variable(target->value);
        if (n->op == kOpIncrement) e_.inc(v);
        else e_.dec(v);
        return true;
    }
    bool assigns = n->op == kOpAssign || n->op == kOpAddAssign || n->op == kOpSubAssign || n->op == kOpMulAssign ||
                   n->op == kOpAndAssign || n->op == kOpOrAssign || n->op == kOpXorAssign;
    if (!assigns) return false;
    Rm v = variable(target->value);
    const SyntaxNode* value = n->child[1];
    if (n->op == kOpAssign) {
        if (value->kind == kNodeConstant) {
            if (v.isReg) e_.movRegImm(v.reg, value->value);
            else e_.movRmImm(v, value->value);
            return true;
        }
        if (value->isVariable() && v.isReg) {
            e_.movRegRm(v.reg, variable(value->value));
            return true;
        }
        // v = v op e, v = e op v with e computed: the 32-bit code reads v after e.
        if (!v.isReg || !value->isOperator() || !isCommutative(value->op)) return false;
        const SyntaxNode* l = value->child[0];
        const SyntaxNode* r = value->child[1];
        const SyntaxNode* other = nullptr;
        if (l->kind == kNodeUserVariable && l->value == target->value && isOperatorNode(r)) other = r;
        else if (r->kind == kNodeUserVariable && r->value == target->value && isOperatorNode(l) && !isOperatorNode(r))
            other = l;
        if (!other) return false;
        gen(other, d);
        combine(arithmeticOf(value->op), v.reg, loc(d));
        return true;
    }
    if (!v.isReg) return false;
    Arith op = n->op == kOpSubAssign ? Arith::Sub : arithmeticOf(n->op);
    if (value->kind == kNodeConstant || value->isVariable()) {
        // v op= leaf: v first, then the leaf, as in the 32-bit code.
        if (value->kind == kNodeConstant) combineImm(op, v.reg, value->value);
        else combine(op, v.reg, variable(value->value));
        return true;
    }
    if (op == Arith::Sub && changesVariables(value)) return false;
    gen(value, d);
    combine(op, v.reg, loc(d));
    return true;
}

void NativeGenerator::gen(const SyntaxNode* n, int d) {
    if (!isPresent(n) || stopped()) return;
    switch (n->kind) {
    case kNodeConstant:
        setConstant(d, n->value);
        break;
    case kNodePredefined:
    case kNodeUserVariable:
        load(d, {Value::Var, n->value});
        break;
    case kNodeOperator:
        genOperator(n, d);
        break;
    default:
        ReportError(cs_, "Error! Invalid Baum entry!\n");
        break;
    }
}

void NativeGenerator::genCommutative(Arith op, const SyntaxNode* left, const SyntaxNode* right, int d) {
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
void NativeGenerator::genDivision(const SyntaxNode* n, int d) {
    const SyntaxNode* divisor = n->child[1];
    if (divisor->kind == kNodeConstant && divisor->value == 0) {
        ReportError(cs_, "Division by constant 0 not allowed!");
        return;
    }
    bool remainder = n->op == kOpMod;
    gen(n->child[0], d);
    Value dv = operand(divisor, d + 1);
    e_.movRegRm(RAX, loc(d));
    int power = dv.kind == Value::Imm ? powerOfTwo(dv.v) : -1;
    if (power == 0) {
        if (remainder) e_.movRegImm(RDX, 0);  // x / 1 is x, x % 1 is 0
    } else if (power > 0) {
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
    } else if (dv.kind == Value::Imm) {
        if (dv.v == -1) {
            if (remainder) e_.movRegImm(RDX, 0);
            else e_.neg(regRm(RAX));
        } else {
            e_.movRegImm(RCX, dv.v);
            e_.cdq();
            e_.idiv(regRm(RCX));
        }
    } else {
        e_.movRegRm(RCX, rmOf(dv));
        e_.leaRegPlusOne(RDX, RCX);                 // 0 or 1 for a divisor of -1 or 0
        e_.aluRmImm(Alu::Cmp, regRm(RDX), 1);
        int toDivide = e_.jumpShort(kA);
        if (remainder) e_.movRegImm(RDX, 0);
        else e_.imulRm(RAX, regRm(RCX));            // x * 0 = 0, x * -1 = -x wrapped
        int toEnd = e_.jumpShort(-1);
        e_.patchShort(toDivide, e_.length());
        e_.cdq();
        e_.idiv(regRm(RCX));
        e_.patchShort(toEnd, e_.length());
    }
    storeFromRegister(d, remainder ? RDX : RAX);
    if (n->op == kOpDivAssign) storeVariable(n->child[0]->value, d);
}

void NativeGenerator::genShift(bool left, const SyntaxNode* n, int d) {
    const SyntaxNode* count = n->child[1];
    if (count->kind == kNodeConstant) {
        if (count->value < 0 || count->value > 255) {
            ReportError(cs_, "shift value too exceeds range!");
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
void NativeGenerator::genByBranch(const SyntaxNode* n, int d) {
    std::vector<int> whenFalse;
    branch(n, d, false, whenFalse);
    setConstant(d, 1);
    int toEnd = e_.jumpNear(-1);
    patchAll(whenFalse, e_.length());
    setConstant(d, 0);
    e_.patchNear(toEnd, e_.length());
}

void NativeGenerator::branch(const SyntaxNode* n, int d, bool jumpIf, std::vector<int>& jumps) {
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
        case kOpParen:
            return branch(n->child[0], d, jumpIf, jumps);
        case kOpNot:
            return branch(n->child[0], d, !jumpIf, jumps);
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
                    if (r->kind == kNodeConstant) e_.aluRmImm(Alu::Cmp, lv, r->value);
                    else e_.alu(Alu::Cmp, lv.reg, variable(r->value));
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

void NativeGenerator::statementCondition(const SyntaxNode* c, int d, std::vector<int>& falseJumps) {
    if (exact_) {
        gen(c, d);
        testZero(d);
        falseJumps.push_back(e_.jumpNear(kEQ));
    } else {
        branch(c, d, false, falseJumps);
    }
}

// Arguments left to right, then into the platform's argument registers and
// stack slots; the VariableBlock is the first argument. A constant goes
// straight to its place, and so does a variable that no later argument can
// change; the others are computed into consecutive depths first.
void NativeGenerator::genCall(int function, const SyntaxNode* arguments, int d) {
    // ctl of a constant slider number reads the slider value itself, as the
    // routine does for 0 to 7 (others set calcerr: left to the routine).
    if (function == kCtlRoutine && arguments && arguments->kind == kNodeConstant && arguments->value >= 0 &&
        arguments->value < kSliderCount) {
        e_.movReg64Rm(RAX, mem(RBX, kFilterOffset));
        Rm l = loc(d);
        Rm slider = mem(RAX, kSliderValuesOffset + 4 * arguments->value);
        if (l.isReg) {
            e_.movRegRm(l.reg, slider);
        } else {
            e_.movRegRm(RAX, slider);
            e_.movRmReg(l, RAX);
        }
        return;
    }
    const SyntaxNode* args[kMaxRoutineArguments + 1];
    int count = 0;
    const SyntaxNode* rest = arguments;
    while (rest && rest->isOperator() && rest->op == kOpComma && count < kMaxRoutineArguments) {
        args[count++] = rest->child[0];
        rest = rest->child[1];
    }
    if (isPresent(rest)) args[count++] = rest;
    const BuiltinFunction& f = kBuiltins[function];
    if (count != f.arguments || (rest && rest->isOperator() && rest->op == kOpComma)) {
        ReportError(cs_, std::string("Wrong number of arguments:\n") + f.name + ": " + std::to_string(count) +
                             " instead of " + std::to_string(f.arguments) + "!\n");
        return;
    }
    Value values[kMaxRoutineArguments];
    bool laterChanges = false;
    bool deferred[kMaxRoutineArguments] = {};
    for (int k = count - 1; k >= 0; --k) {
        const SyntaxNode* a = args[k];
        deferred[k] = a->kind == kNodeConstant || (a->isVariable() && !laterChanges);
        laterChanges = laterChanges || changesVariables(a);
    }
    int depth = d;
    for (int k = 0; k < count; ++k) {
        if (deferred[k]) {
            values[k] = args[k]->kind == kNodeConstant ? Value{Value::Imm, args[k]->value} : Value{Value::Var, args[k]->value};
        } else {
            gen(args[k], depth);
            values[k] = {Value::Temp, depth++};
        }
    }
    static const int kSystemV[] = {RDI, RSI, RDX, RCX, R8, R9};
    static const int kMicrosoft[] = {RCX, RDX, R8, R9};
    const bool systemV = abi_ == NativeAbi::SystemV;
    const int* registers = systemV ? kSystemV : kMicrosoft;
    const int inRegisters = systemV ? 6 : 4;
    // The live values and the computed arguments go to their frame slots
    // first: the argument registers are value registers too.
    saveAround(d);
    for (int k = 0; k < count; ++k)
        if (values[k].kind == Value::Temp && values[k].v < kValueRegisterCount)
            e_.movRmReg(home(values[k].v), kValueRegisters[values[k].v]);
    for (int k = 0; k < count; ++k) {
        int parameter = k + 1;
        const Value& v = values[k];
        if (parameter < inRegisters) {
            if (v.kind == Value::Imm) e_.movRegImm(registers[parameter], v.v);
            else e_.movRegRm(registers[parameter], v.kind == Value::Temp ? home(v.v) : rmOf(v));
            continue;
        }
        // Microsoft x64 keeps 32 bytes of home space below the stack arguments.
        Rm slot = mem(RSP, systemV ? 8 * (parameter - inRegisters) : 8 * parameter);
        if (v.kind == Value::Imm) {
            e_.movRmImm(slot, v.v);
            continue;
        }
        Rm source = v.kind == Value::Temp ? home(v.v) : rmOf(v);
        if (source.isReg) {
            e_.movRmReg(slot, source.reg);
        } else {
            e_.movRegRm(RAX, source);
            e_.movRmReg(slot, RAX);
        }
    }
    e_.movReg64(registers[0], RBX);
    e_.callTable(function);
    restoreAround(d);
    storeFromRegister(d, RAX);
}

// Counts in the loop counter's register and calls the loop check only when
// the count passes the probe interval, as often as calling it every time
// would make it look; a non-zero result returns from the section.
void NativeGenerator::loopCheck(int d) {
    e_.inc(regRm(kLoopCounter));
    e_.aluRmImm(Alu::Cmp, regRm(kLoopCounter), kLoopChecksPerProbe);
    int toSkip = e_.jumpShort(kLE);
    saveAround(d);
    e_.movReg64(abi_ == NativeAbi::SystemV ? RDI : RCX, RBX);
    e_.callTable(kLoopCheckRoutine);
    restoreAround(d);
    e_.test(RAX, RAX);
    int toContinue = e_.jumpShort(kEQ);
    epilogue();
    e_.patchShort(toContinue, e_.length());
    e_.patchShort(toSkip, e_.length());
    // The 32-bit code leaves the check's 0 in its statement register.
    if (exact_) setConstant(d, 0);
}

void NativeGenerator::patchLoop(size_t breakBase, size_t continueBase, int end, int next) {
    for (size_t k = breakBase; k < breaks_.size(); ++k) e_.patchNear(breaks_[k], end);
    for (size_t k = continueBase; k < continues_.size(); ++k) e_.patchNear(continues_[k], next);
    breaks_.resize(breakBase);
    continues_.resize(continueBase);
}

void NativeGenerator::genIf(const SyntaxNode* n, int d) {
    std::vector<int> toElse;
    statementCondition(n->child[0], d, toElse);
    statement(n->child[1], d);
    if (n->count < 3) {
        patchAll(toElse, e_.length());
        return;
    }
    int toEnd = e_.jumpNear(-1);
    patchAll(toElse, e_.length());
    statement(n->child[2], d);
    e_.patchNear(toEnd, e_.length());
}

void NativeGenerator::genWhile(const SyntaxNode* n, int d) {
    size_t breakBase = breaks_.size(), continueBase = continues_.size();
    if (exact_) {
        int start = e_.length();
        std::vector<int> toEnd;
        statementCondition(n->child[0], d, toEnd);
        loopCheck(d);
        gen(n->child[1], d);
        e_.jumpNearTo(-1, start);
        patchAll(toEnd, e_.length());
        patchLoop(breakBase, continueBase, e_.length(), start);
        return;
    }
    // Condition at the bottom: one jump per iteration.
    int toCondition = e_.jumpNear(-1);
    int body = e_.length();
    loopCheck(d);
    statement(n->child[1], d);
    int condition = e_.length();
    e_.patchNear(toCondition, condition);
    std::vector<int> again;
    branch(n->child[0], d, true, again);
    patchAll(again, body);
    patchLoop(breakBase, continueBase, e_.length(), condition);
}

void NativeGenerator::genFor(const SyntaxNode* n, int d) {
    size_t breakBase = breaks_.size(), continueBase = continues_.size();
    statement(n->child[0], d);
    if (exact_) {
        int start = e_.length();
        gen(n->child[1], d);  // an omitted condition tests what the code before left
        testZero(d);
        int toEnd = e_.jumpNear(kEQ);
        loopCheck(d);
        gen(n->child[3], d);
        int step = e_.length();
        gen(n->child[2], d);
        e_.jumpNearTo(-1, start);
        e_.patchNear(toEnd, e_.length());
        patchLoop(breakBase, continueBase, e_.length(), step);
        return;
    }
    int toCondition = e_.jumpNear(-1);
    int body = e_.length();
    loopCheck(d);
    statement(n->child[3], d);
    int step = e_.length();
    statement(n->child[2], d);
    e_.patchNear(toCondition, e_.length());
    std::vector<int> again;
    branch(n->child[1], d, true, again);
    patchAll(again, body);
    patchLoop(breakBase, continueBase, e_.length(), step);
}

void NativeGenerator::genOperator(const SyntaxNode* n, int d) {
    const SyntaxNode* left = n->child[0];
    const SyntaxNode* right = n->child[1];
    switch (n->op) {
    case kOpSequence:
        statement(left, d);
        statement(right, d);
        break;
    case kOpComma:
        gen(left, d);
        gen(right, d);
        break;
    case kOpParen:
        gen(left, d);
        break;
    case kOpNegate:
        gen(left, d);
        e_.neg(loc(d));
        break;
    case kOpComplement:
        gen(left, d);
        e_.bitNot(loc(d));
        break;
    case kOpNot: {
        gen(left, d);
        testZero(d);
        e_.setcc(kEQ, RAX);
        Rm l = loc(d);
        e_.movzxByte(l.isReg ? l.reg : RAX, RAX);
        if (!l.isReg) e_.movRmReg(l, RAX);
        break;
    }
    case kOpAssign:
        gen(right, d);
        storeVariable(left->value, d);
        break;
    case kOpIncrement:
    case kOpDecrement:
        load(d, {Value::Var, left->value});
        if (n->op == kOpIncrement) e_.inc(loc(d));
        else e_.dec(loc(d));
        storeVariable(left->value, d);
        break;
    case kOpMcx86:
        ReportError(cs_, kMcx86RefusedMessage);
        break;
    case kOpAdd: case kOpMul: case kOpAnd: case kOpOr: case kOpXor:
        genCommutative(arithmeticOf(n->op), left, right, d);
        break;
    case kOpAddAssign: case kOpMulAssign: case kOpAndAssign: case kOpOrAssign: case kOpXorAssign:
        genCommutative(arithmeticOf(n->op), left, right, d);
        storeVariable(left->value, d);
        break;
    case kOpSub:
    case kOpSubAssign:
        gen(left, d);
        applyWith(Arith::Sub, d, right);
        if (n->op == kOpSubAssign) storeVariable(left->value, d);
        break;
    case kOpDiv:
    case kOpMod:
    case kOpDivAssign:
        genDivision(n, d);
        break;
    case kOpLess: case kOpGreater: case kOpLessEqual: case kOpGreaterEqual: case kOpEqual: case kOpNotEqual: {
        gen(left, d);
        applyWith(Arith::Cmp, d, right);
        e_.setcc(comparisonCondition(n->op), RAX);
        Rm l = loc(d);
        e_.movzxByte(l.isReg ? l.reg : RAX, RAX);
        if (!l.isReg) e_.movRmReg(l, RAX);
        break;
    }
    case kOpShl: genShift(true, n, d); break;
    case kOpShr: genShift(false, n, d); break;
    case kOpAndAnd:
    case kOpOrOr:
        genByBranch(n, d);
        break;
    case kOpConditional: {
        std::vector<int> toElse;
        branch(n->child[0], d, false, toElse);
        gen(n->child[1], d);
        int toEnd = e_.jumpNear(-1);
        patchAll(toElse, e_.length());
        gen(n->child[2], d);
        e_.patchNear(toEnd, e_.length());
        break;
    }
    case kOpIf: genIf(n, d); break;
    case kOpWhile: genWhile(n, d); break;
    case kOpFor: genFor(n, d); break;
    case kOpBreak: breaks_.push_back(e_.jumpNear(-1)); break;
    case kOpContinue: continues_.push_back(e_.jumpNear(-1)); break;
    case kOpGoto:
        loopCheck(d);
        gotos_.push_back({n->value, e_.jumpNear(-1)});
        break;
    case kOpLabel:
        labelPosition_[n->value] = e_.length();
        labelDefined_[n->value] = true;
        statement(left, d);
        break;
    default:
        if (n->op >= kOpCallBase && n->op < kOpCallBase + kBuiltinCount)
            genCall(n->op - kOpCallBase, left, d);
        else
            ReportError(cs_, "Internal error! Invalid tree entry!\n");
        break;
    }
}

// The row code fills what the run driver fills for every pixel; a main
// section that names more is run pixel by pixel by the driver itself.
bool NativeGenerator::mainRowFits() const {
    static const int kFilled[] = {kSlotR, kSlotG, kSlotB, kSlotA, kSlotr, kSlotg, kSlotb, kSlota, kSlotx, kSloty};
    const uint8_t* use = cs_.filter->definition.variableUse[kSectionMain];
    for (int slot = 0; slot < kPredefinedSlots; ++slot) {
        bool filled = false;
        for (int f : kFilled) filled = filled || f == slot;
        if (use[slot] && !filled) return false;
    }
    return true;
}

// The variable at slot clamped to 0..255, as a byte of the output pixel
// (RCX): a value outside (unsigned above 255) becomes 0 when negative, else
// 255, which is the low byte of ~v >> 31.
void NativeGenerator::clampAndStore(int32_t slot, int byteOffset) {
    e_.movRegRm(RAX, mem(RBX, slotOffset(slot)));
    e_.aluRmImm(Alu::Cmp, regRm(RAX), 255);
    int inRange = e_.jumpShort(kBE);
    e_.bitNot(regRm(RAX));
    e_.shiftImm(false, regRm(RAX), 31);
    e_.patchShort(inRange, e_.length());
    e_.movByteRmReg(mem(RCX, byteOffset), RAX);
}

// For each pixel as the run driver's band loop does it: the position and
// the pixel addresses in RunState, the progress count, r, g, b, a and R, G,
// B, A from the input, x and y, the main section, the clamped output; the
// loop ends early when the loop check stopped the preview (clock -1).
void NativeGenerator::emitMainRow(int mainEntry) {
    const int32_t in = TESSEL_RUN_FIELD(inPixel), out = TESSEL_RUN_FIELD(outPixel), cx = TESSEL_RUN_FIELD(cx),
                  cy = TESSEL_RUN_FIELD(cy), planes = TESSEL_RUN_FIELD(planes), count = TESSEL_RUN_FIELD(pixelCount),
                  clock = TESSEL_RUN_FIELD(clock), pixels = TESSEL_RUN_FIELD(rowPixels);
    // A main section without loop checks (so without an early return) is
    // made a second time right here, its variable registers loaded once a
    // row; otherwise the row calls it. The frame: the section's own when it
    // is made here, then the input and output addresses, the column and the
    // pixels left; entered at 8 mod 16, it keeps calls at 0 mod 16.
    const bool inlined = !counted_;
    const int32_t base = inlined && framed_ ? frame_ : 0;
    const int32_t rowFrame = inlined && framed_ ? frame_ + 32 : 40;
    const Rm inAt = mem(RSP, base), outAt = mem(RSP, base + 8), cxAt = mem(RSP, base + 16),
             leftAt = mem(RSP, base + 20);
    e_.adjustStack(-rowFrame);
    if (inlined)
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] >= 0) e_.movRegRm(kVariableRegisters[k], mem(RBX, cached_[k]));
    e_.movReg64Rm(RAX, mem(RBX, in));
    e_.movRm64Reg(inAt, RAX);
    e_.movReg64Rm(RAX, mem(RBX, out));
    e_.movRm64Reg(outAt, RAX);
    e_.movRegRm(RAX, mem(RBX, cx));
    e_.movRmReg(cxAt, RAX);
    e_.movRegRm(RAX, mem(RBX, pixels));
    e_.movRmReg(leftAt, RAX);
    int loop = e_.length();
    e_.aluRmImm(Alu::Cmp, leftAt, 0);
    int toDone = e_.jumpNear(kLE);
    e_.movReg64Rm(RCX, inAt);
    if (calls_) {
        // Only routines read the pixel addresses.
        e_.movRm64Reg(mem(RBX, in), RCX);
        e_.movReg64Rm(RDX, outAt);
        e_.movRm64Reg(mem(RBX, out), RDX);
    }
    e_.movRegRm(RAX, cxAt);
    e_.movRmReg(mem(RBX, cx), RAX);
    e_.movRmReg(mem(RBX, slotOffset(kSlotx)), RAX);
    e_.movRegRm(RAX, mem(RBX, cy));
    e_.movRmReg(mem(RBX, slotOffset(kSloty)), RAX);
    e_.inc(mem(RBX, count));
    static const int kChannels[3][2] = {{kSlotr, kSlotR}, {kSlotg, kSlotG}, {kSlotb, kSlotB}};
    for (int k = 0; k < 3; ++k) {
        e_.movzxByteRm(RAX, mem(RCX, k));
        e_.movRmReg(mem(RBX, slotOffset(kChannels[k][0])), RAX);
        e_.movRmReg(mem(RBX, slotOffset(kChannels[k][1])), RAX);
    }
    e_.movRegImm(RAX, 255);
    e_.aluRmImm(Alu::Cmp, mem(RBX, planes), 4);
    int noAlpha = e_.jumpShort(kL);
    e_.movzxByteRm(RAX, mem(RCX, 3));
    e_.patchShort(noAlpha, e_.length());
    e_.movRmReg(mem(RBX, slotOffset(kSlota)), RAX);
    e_.movRmReg(mem(RBX, slotOffset(kSlotA)), RAX);
    if (inlined) {
        statement(&cs_.roots[kEntryMain], 0);
    } else {
        // A statement register of 0, as every section call starts with.
        if (exact_) e_.movRegImm(kValueRegisters[0], 0);
        e_.callNear(mainEntry);
    }
    e_.movReg64Rm(RCX, outAt);
    clampAndStore(kSlotR, 0);
    clampAndStore(kSlotG, 1);
    clampAndStore(kSlotB, 2);
    e_.aluRmImm(Alu::Cmp, mem(RBX, planes), 4);
    int noAlphaOut = e_.jumpNear(kL);
    clampAndStore(kSlotA, 3);
    e_.patchNear(noAlphaOut, e_.length());
    e_.aluRmImm(Alu::Cmp, mem(RBX, clock), -1);
    int stopped = e_.jumpNear(kEQ);
    e_.movsxdRegRm(RAX, mem(RBX, planes));
    e_.addRm64Reg(inAt, RAX);
    e_.addRm64Reg(outAt, RAX);
    e_.inc(cxAt);
    e_.dec(leftAt);
    e_.jumpNearTo(-1, loop);
    e_.patchNear(toDone, e_.length());
    e_.patchNear(stopped, e_.length());
    if (inlined)
        for (int k = 0; k < kVariableRegisterCount; ++k)
            if (cached_[k] >= 0) e_.movRmReg(mem(RBX, cached_[k]), kVariableRegisters[k]);
    e_.adjustStack(rowFrame);
    e_.ret();
}

// Uses of each user variable, those inside loops counting more.
void countUses(const SyntaxNode* n, int weight, int64_t (&uses)[kUserVariableCount]) {
    if (!n) return;
    if (n->kind == kNodeUserVariable) {
        int k = (n->value - kUserVariableOffset) / 4;
        if (k >= 0 && k < kUserVariableCount) uses[k] += weight;
        return;
    }
    if (!n->isOperator()) return;
    int inner = (n->op == kOpWhile || n->op == kOpFor) && weight < (1 << 20) ? weight * 8 : weight;
    for (const SyntaxNode* child : n->child) countUses(child, inner, uses);
}

// The most used user variables get the variable registers.
void NativeGenerator::chooseCachedVariables() {
    int64_t uses[kUserVariableCount] = {};
    for (const SyntaxNode& root : cs_.roots) countUses(&root, 1, uses);
    for (int r = 0; r < kVariableRegisterCount; ++r) {
        int best = -1;
        for (int k = 0; k < kUserVariableCount; ++k)
            if (uses[k] > 0 && (best < 0 || uses[k] > uses[best])) best = k;
        if (best < 0) break;
        cached_[r] = kUserVariableOffset + 4 * best;
        uses[best] = 0;
    }
}

bool NativeGenerator::generate(NativeCode& out) {
    for (const SyntaxNode& root : cs_.roots) exact_ = exact_ || needsStatementValues(&root);
    chooseCachedVariables();
    ProgramShape shape;
    for (const SyntaxNode& root : cs_.roots) measure(&root, shape);
    counted_ = shape.loopChecks;
    calls_ = shape.calls || shape.loopChecks;
    framed_ = shape.loopChecks || shape.calls || shape.valueDepth >= kValueRegisterCount;
    static const int kOrder[] = {kEntryMain, kEntryInit, kEntryPass1, kEntryInit1};
    for (int section : kOrder) {
        int start = e_.length();
        out.entryOffsets[section] = start;
        const SyntaxNode* root = &cs_.roots[section];
        if (!isPresent(root)) {
            e_.ret();
            continue;
        }
        prologue();
        int body = e_.length();
        gen(root, 0);
        if (stopped()) break;
        if (e_.length() > body) {
            epilogue();
            if (section == kEntryMain) mainHasCode_ = true;
            continue;
        }
        // No code: the section is empty to the run driver (a lone near
        // return), and a label in it leads to a return that frees the frame.
        e_.rewind(start);
        e_.ret();
        bool labelled = false;
        for (int k = 0; k < kMaxLabels; ++k)
            if (labelDefined_[k] && labelPosition_[k] == body) {
                labelPosition_[k] = e_.length();
                labelled = true;
            }
        if (labelled) epilogue();
    }
    if (cs_.errorCount > 0) return false;
    if (e_.overflowed()) {
        ReportError(cs_, "Generated 64-bit code exceeds limit!");
        return false;
    }
    for (const GotoEntry& g : gotos_)
        if (labelDefined_[g.label]) e_.patchNear(g.position, labelPosition_[g.label]);
    out.mainRowEntry = -1;
    int mainEntry = out.entryOffsets[kEntryMain];
    if (mainHasCode_ && mainRowFits()) {
        out.mainRowEntry = e_.length();
        emitMainRow(mainEntry);
    }
    if (e_.overflowed()) {
        ReportError(cs_, "Generated 64-bit code exceeds limit!");
        return false;
    }
    out.length = e_.length();
    return true;
}

}  // namespace

bool GenerateNativeSections(CompilerState& cs, NativeCode& code, NativeAbi abi) {
    code.length = 0;
    CodeWriteAccess access(code.buffer);
    if (!access.granted()) {
        ReportError(cs, "Cannot prepare the code buffer (internal error)!");
        return false;
    }
    NativeGenerator generator(cs, access.data(), abi);
    return generator.generate(code);
}

}  // namespace tessel
