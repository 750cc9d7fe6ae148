// The x86-64 code generator's own parts, shared by its files: the register
// plan, what it reads of the run context, and the generator itself. Its
// files, one job each: the sections and their driving in x64_codegen.cpp,
// expressions in x64_expressions.cpp, statements and loop checks in
// x64_statements.cpp, routine calls and the routines made inline in
// x64_routine_calls.cpp, the row code in x64_row_code.cpp. Nothing outside
// the generator includes this.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compiler/compiler_state.h"
#include "compiler/vocabulary.h"
#include "compiler/x64_emitter.h"
#include "contracts/run_context.h"
#include "contracts/variable_block.h"
#include "contracts/x64_code.h"

namespace tessel::native {

using namespace x64;

// Where the code keeps its values, for each target. On both, RBX (EBX) is
// the VariableBlock; on x86-64 RBP is the RoutineTable, on i386 the table
// lies in a frame slot and EBP holds a variable.
struct RegisterPlan {
    // The first values of an expression; on x86-64 a routine call saves the
    // live ones in their frame slots around it.
    int values[5];
    int valueCount;
    int loopCounter;  // the run context's loop counter while a section runs; -1: counted in the run context
    // User variables kept in registers while a section runs (callee-saved,
    // so routine calls keep them); routines and the run driver never touch them.
    int variables[4];
    int variableCount;
};
// x86-64: caller-saved value registers, callee-saved variable registers.
constexpr RegisterPlan kX64Registers{{R8, R9, R10, RSI, RDI}, 5, R11, {R12, R13, R14, R15}, 4};
// i386 has eight registers: EAX, ECX and EDX are the generator's scratch,
// ESP the stack; two values and the most used variable in registers (all
// callee-saved in cdecl, so routine calls keep them), the loop counter in
// the run context.
constexpr RegisterPlan kI386Registers{{RSI, RDI}, 2, -1, {RBP}, 1};
// i386 for a program whose second variable is used more than values nest:
// EDI holds that variable instead.
constexpr RegisterPlan kI386VariableRegisters{{RSI}, 1, -1, {RBP, RDI}, 2};
constexpr int kValueRegisterCount = 5;     // at most, on any target
constexpr int kVariableRegisterCount = 4;  // at most, on any target
constexpr int kSpillSlots = 256;           // deeper values, 4 bytes each in the frame
constexpr int kMaxRoutineArguments = 10;

// ctl of a constant slider number is read inline, as the routine does for
// 0 to 7 (others set calcerr: left to the routine).
inline bool readsSliderInline(int function, const SyntaxNode* argument) {
    return function >= 0 && function < kBuiltinCount && kBuiltins[function].native == X64Inline::SliderRead &&
           argument && argument->kind == kNodeConstant && argument->value >= 0 && argument->value < kSliderCount;
}

inline bool isOperatorNode(const SyntaxNode* n) { return n && n->isOperator(); }
inline bool isPresent(const SyntaxNode* n) { return n && !n->isEmpty(); }

// The value of an operand: a constant, a variable slot, or a computed value
// at some depth.
struct Value {
    enum Kind { Imm, Var, Temp } kind;
    int32_t v;
};

enum class Arith { Add, Sub, And, Or, Xor, Cmp, Mul };

inline bool isCommutative(int op) {
    return op == kOpAdd || op == kOpMul || op == kOpAnd || op == kOpOr || op == kOpXor;
}

inline bool isComparison(int op) { return op >= kOpLess && op <= kOpNotEqual; }

// True when evaluating n can change a variable: an assignment, an
// increment or a routine call (routines write R, G, B, A and "calcerr").
inline bool changesVariables(const SyntaxNode* n) {
    if (!n || !n->isOperator()) return false;
    if ((n->op >= kOpAssign && n->op <= kOpXorAssign) || n->op == kOpIncrement || n->op == kOpDecrement ||
        n->op >= kOpCallBase)
        return true;
    for (const SyntaxNode* child : n->child)
        if (changesVariables(child)) return true;
    return false;
}

// "for (k = a; k < c; k++)" (or k <= c) with a and c constants: the loop
// variable's slot and the trip count (0 or less: none). False for any other
// shape; the body is not looked at.
struct CountedLoop {
    int32_t variable;
    int64_t iterations;
};
inline bool countedLoop(const SyntaxNode* n, CountedLoop& loop) {
    const SyntaxNode* init = n->child[0];
    const SyntaxNode* condition = n->child[1];
    const SyntaxNode* step = n->child[2];
    if (!isOperatorNode(init) || init->op != kOpAssign || init->child[0]->kind != kNodeUserVariable ||
        init->child[1]->kind != kNodeConstant)
        return false;
    const int32_t k = init->child[0]->value;
    if (!isOperatorNode(condition) || (condition->op != kOpLess && condition->op != kOpLessEqual) ||
        condition->child[0]->kind != kNodeUserVariable || condition->child[0]->value != k ||
        condition->child[1]->kind != kNodeConstant)
        return false;
    if (!isOperatorNode(step) || step->op != kOpIncrement || step->child[0]->kind != kNodeUserVariable ||
        step->child[0]->value != k)
        return false;
    int64_t last = condition->child[1]->value;
    if (condition->op == kOpLessEqual) {
        if (last == INT32_MAX) return false;  // k <= INT32_MAX holds for ever
        ++last;
    }
    loop = {k, last - init->child[1]->value};
    return true;
}

inline Arith arithmeticOf(int op) {
    using A = Arith;
    switch (op) {
    case kOpAdd:
    case kOpAddAssign: return A::Add;
    case kOpMul:
    case kOpMulAssign: return A::Mul;
    case kOpAnd:
    case kOpAndAssign: return A::And;
    case kOpOr:
    case kOpOrAssign: return A::Or;
    default: return A::Xor;
    }
}

class X64Generator {
public:
    // compact: without the copies of code made for speed.
    X64Generator(CompilerState& cs, uint8_t* code, X64Abi abi, const X64Layout& layout, bool compact)
        : cs_(cs),
          e_(code, kX64CodeBufferSize - 1, abi == X64Abi::I386),
          abi_(abi),
          layout_(layout),
          compact_(compact),
          regs_(abi == X64Abi::I386 ? kI386Registers : kX64Registers) {
        // The outgoing arguments below the deeper values: System V passes six
        // in registers, Microsoft x64 four with their home space, i386 none.
        spillBase_ = abi == X64Abi::SystemV ? 8 * (kMaxRoutineArguments + 1 - 6)
                     : abi == X64Abi::I386  ? 4 * (kMaxRoutineArguments + 1)
                                            : 8 * (kMaxRoutineArguments + 1);
        // Entered by a call from a 16-byte aligned stack, at rsp = 8 mod 16
        // (esp = 12 mod 16): the frame keeps every call at 0 mod 16.
        // i386 keeps the RoutineTable in a slot past the deeper values.
        tableSlot_ = spillBase_ + 4 * kSpillSlots;
        const int used = tableSlot_ + (abi == X64Abi::I386 ? 4 : 0);
        frame_ = (used + 15) / 16 * 16 + entryResidue();
        valueDepth_ = regs_.valueCount;
    }

    bool generate(X64Code& out);
    // The stack pointer mod 16 when a section is entered: a call's return address below a 16-byte boundary.
    int entryResidue() const { return 16 - e_.pointerBytes(); }
    // generate stopped because the fast form of the code does not fit.
    bool tooLong() const { return tooLong_; }

private:
    bool stopped() const { return cs_.errorCount > 0 || e_.overflowed(); }

    // Values and where they live, for every file of the generator.
    // The frame slot of the value at depth d: where it lives beyond the
    // registers, and where a register keeps it during a routine call.
    Rm home(int d) {
        if (!framed_) {
            // The program was measured to need no frame; a frame slot now would be past the stack.
            ReportError(cs_, "Internal error! Invalid tree entry!\n", place_);
            return mem(RSP, 0);
        }
        if (d >= kSpillSlots) {
            if (!depthReported_)
                ReportError(cs_,
                            "Expression nests too deeply for the 64-bit code (more than " +
                                std::to_string(kSpillSlots) + " values at once)!",
                            place_);
            depthReported_ = true;
            return mem(RSP, spillBase_);
        }
        return mem(RSP, spillBase_ + 4 * d);
    }
    // Where the value at depth d lives.
    Rm loc(int d) { return d < regs_.valueCount ? regRm(regs_.values[d]) : home(d); }
    // A variable's slot, or the register that holds it while the section
    // (or the row code, for the variables it fills) runs.
    Rm variable(int32_t offset) {
        for (int k = 0; k < regs_.variableCount; ++k)
            if (cached_[k] == offset) return regRm(regs_.variables[k]);
        if (rowMode_ && offset >= 0 && offset % 4 == 0 && offset / 4 < kPredefinedSlots &&
            rowSlotRegister_[offset / 4] >= 0)
            return regRm(rowSlotRegister_[offset / 4]);
        return mem(RBX, offset);
    }
    Rm rmOf(const Value& v) { return v.kind == Value::Var ? variable(v.v) : loc(v.v); }
    // The loop counter: its register, or the run context's field itself.
    bool counterInRegister() const { return regs_.loopCounter >= 0; }
    Rm loopCounter() { return counterInRegister() ? regRm(regs_.loopCounter) : mem(RBX, layout_.loopCounter); }
    // Between the loop counter's register and the run context (where the loop check counts).
    void storeLoopCounter() {
        if (counted_ && counterInRegister()) e_.movRmReg(mem(RBX, layout_.loopCounter), regs_.loopCounter);
    }
    void loadLoopCounter() {
        if (counted_ && counterInRegister()) e_.movRegRm(regs_.loopCounter, mem(RBX, layout_.loopCounter));
    }
    // i386's value registers are callee-saved: the routines keep them.
    bool callsKeepValues() const { return e_.i386(); }
    // Around a routine call: the values below depth d in their frame slots
    // (x86-64), the loop counter in the run context.
    void saveAround(int d) {
        if (!callsKeepValues())
            for (int k = 0; k < d && k < regs_.valueCount; ++k) e_.movRmReg(home(k), regs_.values[k]);
        storeLoopCounter();
    }
    void restoreAround(int d) {
        loadLoopCounter();
        if (!callsKeepValues())
            for (int k = 0; k < d && k < regs_.valueCount; ++k) e_.movRegRm(regs_.values[k], home(k));
    }
    // Routine k through the RoutineTable: RBP on x86-64; on i386 the table's
    // frame slot (EAX is free once the arguments are in place).
    void callRoutine(int k) {
        if (!e_.i386()) return e_.callTable(k);
        e_.movRegRm(RAX, mem(RSP, tableSlot_));
        e_.callTableAt(RAX, k);
    }
    // On i386 EBP holds the table at section entry: into its slot, and back
    // at every return (the row code calls its main section with it).
    void keepTable() {
        if (e_.i386() && framed_) e_.movRmReg(mem(RSP, tableSlot_), RBP);
    }
    void restoreTable() {
        if (e_.i386() && framed_) e_.movRegRm(RBP, mem(RSP, tableSlot_));
    }
    // A leaf operand as it is, anything else computed at depth d.
    Value operand(const SyntaxNode* n, int d) {
        if (n->kind == kNodeConstant) return {Value::Imm, n->value};
        if (n->isVariable()) return {Value::Var, n->value};
        gen(n, d);
        return {Value::Temp, d};
    }

    void setConstant(int d, int32_t v) {
        Rm l = loc(d);
        if (l.isReg)
            e_.movRegImm(l.reg, v);
        else
            e_.movRmImm(l, v);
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
        if (l.isReg)
            e_.movRegRm(l.reg, regRm(r));
        else
            e_.movRmReg(l, r);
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
            if (src.kind == Value::Imm)
                e_.imulImm(r, regRm(r), src.v);
            else
                e_.imulRm(r, rmOf(src));
        } else {
            static const Alu kAlu[] = {Alu::Add, Alu::Sub, Alu::And, Alu::Or, Alu::Xor, Alu::Cmp};
            Alu a = kAlu[static_cast<int>(op)];
            if (src.kind == Value::Imm)
                e_.aluRmImm(a, regRm(r), src.v);
            else
                e_.alu(a, r, rmOf(src));
        }
        if (!dst.isReg && op != Arith::Cmp) e_.movRmReg(dst, RAX);
    }
    void applyWith(Arith op, int d, const SyntaxNode* right) {
        // A register variable plus a constant, where the next depth lies in
        // the frame: made by lea in EAX, not through the frame slot.
        const Rm l = loc(d);
        int base = -1;
        int32_t constant = 0;
        if (l.isReg && !loc(d + 1).isReg && registerPlusConstant(right, base, constant)) {
            e_.lea(RAX, mem(base, constant));
            return combine(op, l.reg, regRm(RAX));
        }
        apply(op, d, operand(right, d + 1));
    }
    // n (in parentheses or not) is a variable in a register plus a constant.
    bool registerPlusConstant(const SyntaxNode* n, int& base, int32_t& constant) {
        while (isOperatorNode(n) && n->op == kOpParen) n = n->child[0];
        if (!isOperatorNode(n) || n->op != kOpAdd) return false;
        const SyntaxNode* var = n->child[0]->isVariable() ? n->child[0] : n->child[1];
        const SyntaxNode* other = var == n->child[0] ? n->child[1] : n->child[0];
        if (!var->isVariable() || other->kind != kNodeConstant) return false;
        const Rm source = variable(var->value);
        if (!source.isReg) return false;
        base = source.reg;
        constant = other->value;
        return true;
    }
    // register r = r op src.
    void combine(Arith op, int r, Rm src) {
        static const Alu kAlu[] = {Alu::Add, Alu::Sub, Alu::And, Alu::Or, Alu::Xor, Alu::Cmp};
        if (op == Arith::Mul)
            e_.imulRm(r, src);
        else
            e_.alu(kAlu[static_cast<int>(op)], r, src);
    }
    void combineImm(Arith op, int r, int32_t v) {
        static const Alu kAlu[] = {Alu::Add, Alu::Sub, Alu::And, Alu::Or, Alu::Xor, Alu::Cmp};
        if (op == Arith::Mul)
            e_.imulImm(r, regRm(r), v);
        else
            e_.aluRmImm(kAlu[static_cast<int>(op)], regRm(r), v);
    }
    void testZero(int d) {
        Rm l = loc(d);
        if (l.isReg)
            e_.test(l.reg, l.reg);
        else
            e_.aluRmImm(Alu::Cmp, l, 0);
    }

    void patchAll(const std::vector<int>& jumps, int target) {
        for (int p : jumps) e_.patchNear(p, target);
    }

    // x64_codegen.cpp: the program, its sections and their entry and return.
    void measureProgram();
    bool generateSection(int entry, X64Code& out);
    void emptySection(int start, int body);
    void chooseCachedVariables();
    void chooseI386Plan();
    bool reportOverflow();
    // Section entry and every return: the frame, the loop counter and the
    // cached variables between their registers and the run context and
    // the block. A program without loops and gotos has no loop counter to
    // keep, and one without calls or deep values no frame.
    void prologue() {
        if (framed_) e_.adjustStack(-frame_);
        keepTable();
        loadLoopCounter();
        loadCachedVariables();
    }
    void epilogue() {
        storeLoopCounter();
        storeCachedVariables();
        restoreTable();
        if (framed_) e_.adjustStack(frame_);
        e_.ret();
    }
    // The cached user variables from the block into their registers.
    void loadCachedVariables() {
        for (int k = 0; k < regs_.variableCount; ++k)
            if (cached_[k] >= 0) e_.movRegRm(regs_.variables[k], mem(RBX, cached_[k]));
    }
    // The cached user variables back from their registers into the block.
    void storeCachedVariables() {
        for (int k = 0; k < regs_.variableCount; ++k)
            if (cached_[k] >= 0) e_.movRmReg(mem(RBX, cached_[k]), regs_.variables[k]);
    }

    // x64_expressions.cpp: a node's value at depth d, and conditions as jumps.
    void gen(const SyntaxNode* n, int d);
    void genOperator(const SyntaxNode* n, int d);
    bool genGrouping(const SyntaxNode* n, int d);
    bool genUnary(const SyntaxNode* n, int d);
    bool genAssignment(const SyntaxNode* n, int d);
    bool genArithmetic(const SyntaxNode* n, int d);
    void genComparison(const SyntaxNode* n, int d);
    bool genLogical(const SyntaxNode* n, int d);
    void setFromFlags(Cond c, int d);
    void genCommutative(Arith op, const SyntaxNode* left, const SyntaxNode* right, int d);
    void genDivision(const SyntaxNode* n, int d);
    void divide(int d, const Value& dv, bool remainder);
    void divideByPowerOfTwo(int power, bool remainder);
    void divideByConstant(int d, int32_t v, bool remainder);
    void multiplyHigh(int d, int32_t v);
    void divideByValue(const Value& dv, bool remainder);
    void genShift(bool left, const SyntaxNode* n, int d);
    void genByBranch(const SyntaxNode* n, int d);
    void genConditional(const SyntaxNode* n, int d);
    // Jumps (collected in jumps) when n's truth equals jumpIf; falls through otherwise.
    void branch(const SyntaxNode* n, int d, bool jumpIf, std::vector<int>& jumps);

    // x64_statements.cpp: statements, loops and the loop checks.
    // A statement: where no "for" without a condition looks at statement
    // values, one whose value nobody reads is made without it.
    void statement(const SyntaxNode* n, int d) {
        if (exact_ || !genWithoutValue(n, d)) gen(n, d);
    }
    bool genWithoutValue(const SyntaxNode* n, int d);
    bool genStatementOperator(const SyntaxNode* n, int d);
    // The condition of a statement: fused with its comparison, or as the
    // 32-bit code leaves it in the statement register when that matters.
    void statementCondition(const SyntaxNode* c, int d, std::vector<int>& falseJumps);
    void genIf(const SyntaxNode* n, int d);
    void genWhile(const SyntaxNode* n, int d);
    void genFor(const SyntaxNode* n, int d);
    int genKnownFor(const SyntaxNode* n, int d, int32_t iterations);
    void genLoopTestedAtBottom(const SyntaxNode* condition, const SyntaxNode* body, const SyntaxNode* step, int d,
                               size_t breakBase, size_t continueBase);
    int32_t knownIterations(const SyntaxNode* n) const;
    void patchLoop(size_t breakBase, size_t continueBase, int end, int next);
    void loopCheck(int d);
    void emitProbes();

    // x64_routine_calls.cpp: routine calls, and the routines made inline.
    void genCall(int function, const SyntaxNode* arguments, int d);
    void genSliderRead(int slider, int d);
    int callArguments(int function, const SyntaxNode* arguments, const SyntaxNode** args);
    void computeArguments(const SyntaxNode* const* args, int count, int d, Value* values);
    void passArguments(const Value* values, int count);
    void passStackArguments(const Value* values, int count);
    // The VariableBlock as a routine's first argument, in the platform's convention.
    void passVariableBlock();
    int genConvolutionInline(int z, const SyntaxNode* const* args, int d);
    void jumpUnlessInsideBand(std::vector<int>& toCall);
    void sumWeightedBytes(int z, const SyntaxNode* const* args, int sum, int pixelStep);

    // x64_row_code.cpp: the main section over a row of pixels.
    struct RowPlan;
    bool mainRowFits() const;
    void emitMainRow(int mainEntry);
    RowPlan planMainRow();
    void giveFilledVariablesRegisters(const uint8_t* use, const int* spare, int spareCount, int& taken);
    int emitRowEntry(const RowPlan& plan);
    void loadAddress(Rm dst, int32_t field);
    int emitRowBody(const RowPlan& plan, int mainEntry);
    void fillPixelInBlock(const RowPlan& plan, int inBase);
    void fillPixelInRegisters(const RowPlan& plan, int inBase);
    void emitColumn(const RowPlan& plan, int r);
    void runMainSection(const RowPlan& plan, int mainEntry);
    void emitPixelOutput(const RowPlan& plan);
    void outputChannel(const RowPlan& plan, int z, int outBase, int inAgain);
    void emitRowLoopEnd(const RowPlan& plan, int loop);
    void emitNextPixel(const RowPlan& plan);
    void emitRowExit(const RowPlan& plan);
    void storeRowResults(const RowPlan& plan);
    void fillUnnamedChannels(const RowPlan& plan);
    void clampAndStore(Rm src, int outBase, int byteOffset);
    Rm rowSlot(int slot);
    void loadChannel(int r, int base, int z);

    CompilerState& cs_;
    Emitter e_;
    X64Abi abi_;
    X64Layout layout_;  // where the run context's fields lie in the module that runs the code
    bool compact_;
    RegisterPlan regs_;
    bool tooLong_ = false;
    int spillBase_;
    int tableSlot_;  // i386: the RoutineTable's frame slot
    int frame_;
    bool exact_ = false;
    bool depthReported_ = false;
    SourceSpan place_;          // the innermost construct being generated, for messages
    SourceSpan overflowPlace_;  // the first construct whose code did not fit
    bool mainHasCode_ = false;
    bool counted_ = true;  // the program has loop checks
    bool calls_ = true;    // the program calls routines
    bool framed_ = true;   // the program calls routines or computes deeper than the value registers
    bool hasGotos_ = true;
    bool routineCalls_ = true;  // the program calls routines (not counting loop checks)
    int valueDepth_;            // how deep expressions nest, as measured
    // While the row code's copy of the main section is made: the registers
    // of the filled variables it keeps there (-1: in the block), and where a
    // loop check that stops goes on.
    bool rowMode_ = false;
    int rowSlotRegister_[kPredefinedSlots] = {};
    int probeExit_ = -1;
    std::vector<int> rowSaved_;  // caller-saved registers of the row, saved around a loop check
    int32_t rowSaveBase_ = 0;
    int32_t cached_[kVariableRegisterCount] = {-1, -1, -1, -1};  // slot offsets, -1 unused
    int labelPosition_[kMaxLabels] = {};
    bool labelDefined_[kMaxLabels] = {};
    std::vector<GotoEntry> gotos_;
    // A loop check's call, placed after its section: the jump to it, where
    // it goes back to, and the expression depth live there.
    struct Probe {
        int jump;
        int resume;
        int depth;
    };
    std::vector<Probe> probes_;
    std::vector<int> breaks_, continues_;
};

}  // namespace tessel::native
