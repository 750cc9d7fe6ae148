#include "compiler/x64_codegen.h"

#include "compiler/x64_generator.h"
#include "contracts/x64_layout.h"

namespace tessel {
namespace native {


// The statements filters are made of, without their value: increments in
// place, assignments of a constant or a variable, and a variable combined
// with a value in the variable's register. The 32-bit order of evaluation
// holds: "v = v + e" and "v += e" read v after e (the 32-bit code computes
// e first), "v -= e" reads v first, so e must not change variables there.
bool X64Generator::genWithoutValue(const SyntaxNode* n, int d) {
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

void X64Generator::gen(const SyntaxNode* n, int d) {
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

void X64Generator::genCommutative(Arith op, const SyntaxNode* left, const SyntaxNode* right, int d) {
    // A register variable plus a constant: one lea into the value's register.
    if (op == Arith::Add) {
        const SyntaxNode* var = left->isVariable() ? left : right->isVariable() ? right : nullptr;
        const SyntaxNode* constant = left->kind == kNodeConstant ? left : right->kind == kNodeConstant ? right : nullptr;
        Rm l = loc(d);
        if (var && constant && l.isReg) {
            Rm source = variable(var->value);
            if (source.isReg) return e_.lea(l.reg, mem(source.reg, constant->value));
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
        ReportError(cs_, "Division by constant 0 not allowed!");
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
        } else if (dv.v != INT32_MIN) {
            // The quotient by multiplying (no IDIV): edx = x * magic >> shift, + 1 when x < 0.
            DivisionMagic magic = divisionMagic(dv.v);
            e_.movsxdRegRm(RDX, regRm(RAX));
            e_.movReg64Imm(RCX, magic.multiplier);
            e_.imul64(RDX, regRm(RCX));
            e_.sar64Imm(regRm(RDX), static_cast<uint8_t>(magic.shift));
            e_.shrImm(regRm(RAX), 31);
            e_.alu(Alu::Add, RDX, regRm(RAX));
            if (dv.v < 0) e_.neg(regRm(RDX));
            if (remainder) {
                e_.imulImm(RDX, regRm(RDX), dv.v);  // x - (x / d) * d
                e_.movRegRm(RAX, loc(d));
                e_.alu(Alu::Sub, RAX, regRm(RDX));
                e_.movRegRm(RDX, regRm(RAX));
            } else {
                e_.movRegRm(RAX, regRm(RDX));
            }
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
}

void X64Generator::genShift(bool left, const SyntaxNode* n, int d) {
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
void X64Generator::genByBranch(const SyntaxNode* n, int d) {
    std::vector<int> whenFalse;
    branch(n, d, false, whenFalse);
    setConstant(d, 1);
    int toEnd = e_.jumpNear(-1);
    patchAll(whenFalse, e_.length());
    setConstant(d, 0);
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

void X64Generator::statementCondition(const SyntaxNode* c, int d, std::vector<int>& falseJumps) {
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
void X64Generator::genCall(int function, const SyntaxNode* arguments, int d) {
    if (readsSliderInline(function, arguments)) {
        e_.movReg64Rm(RAX, mem(RBX, layout_.filter));
        Rm l = loc(d);
        Rm slider = mem(RAX, layout_.sliderValues + 4 * arguments->value);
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
    int pastCall = -1;
    if (f.native == X64Inline::Convolution) pastCall = genConvolutionInline(function - kBuiltin_cnv_r, args, d);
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
    const bool systemV = abi_ == X64Abi::SystemV;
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
    if (pastCall >= 0) e_.patchNear(pastCall, e_.length());
}

// cnv_r, cnv_g and cnv_b of constant weights and divisor, in a final run
// (clock 0) at a pixel whose eight neighbours are all in the band: the sum
// of the weighted bytes right here, divided as the routine divides. Any
// other case calls the routine, which the code falls into; the return value
// is the jump past that call to patch, -1 when nothing was made.
int X64Generator::genConvolutionInline(int z, const SyntaxNode* const* args, int d) {
    for (int k = 0; k < 10; ++k)
        if (args[k]->kind != kNodeConstant) return -1;
    if (args[9]->value == 0 || compact_) return -1;  // the routine reports a divisor of 0
    const Rm sum = loc(d);
    if (!sum.isReg) return -1;
    const int32_t column = layout_.cx, row = layout_.cy, originX = layout_.originX, originY = layout_.originY,
                  left = layout_.inputLeft, right = layout_.inputRight, top = layout_.inputTop,
                  bottom = layout_.inputBottom, rowBytes = layout_.inputRowBytes, planes = layout_.planes;
    std::vector<int> toCall;
    e_.aluRmImm(Alu::Cmp, mem(RBX, layout_.clock), 0);
    toCall.push_back(e_.jumpNear(kNE));
    // Inside: left < position and position + 1 < right, across and down.
    const int32_t limits[2][3] = {{column, originX, left}, {row, originY, top}};
    const int32_t ends[2] = {right, bottom};
    for (int axis = 0; axis < 2; ++axis) {
        e_.movRegRm(RAX, mem(RBX, limits[axis][0]));
        e_.alu(Alu::Add, RAX, mem(RBX, limits[axis][1]));
        e_.alu(Alu::Cmp, RAX, mem(RBX, limits[axis][2]));
        toCall.push_back(e_.jumpNear(kLE));
        e_.inc(regRm(RAX));
        e_.alu(Alu::Cmp, RAX, mem(RBX, ends[axis]));
        toCall.push_back(e_.jumpNear(kGE));
    }
    // The sum in the value's register, RCX walking the rows from the one
    // above, RDX the row step; the pixel step is 3 or 4, one copy for each.
    e_.movsxdRegRm(RDX, mem(RBX, rowBytes));
    std::vector<int> toDivide;
    int fourPlanes = -1;
    for (int pixelStep : {3, 4}) {
        if (pixelStep == 3) {
            e_.aluRmImm(Alu::Cmp, mem(RBX, planes), 4);
            fourPlanes = e_.jumpNear(kEQ);
        } else {
            e_.patchNear(fourPlanes, e_.length());
        }
        e_.movReg64Rm(RCX, mem(RBX, layout_.inPixel));
        e_.neg64(regRm(RDX));
        e_.addRm64Reg(regRm(RCX), RDX);
        e_.neg64(regRm(RDX));
        e_.movRegImm(sum.reg, 0);
        for (int j = 0; j < 3; ++j) {
            if (j > 0) e_.addRm64Reg(regRm(RCX), RDX);
            for (int i = 0; i < 3; ++i) {
                int32_t weight = args[3 * j + i]->value;
                if (weight == 0) continue;
                // The sum wraps as 32-bit unsigned arithmetic: the low half of the product.
                e_.movzxByteRm(RAX, mem(RCX, z + (i - 1) * pixelStep));
                if (weight != 1) e_.imulImm(RAX, regRm(RAX), weight);
                e_.alu(Alu::Add, sum.reg, regRm(RAX));
            }
        }
        toDivide.push_back(e_.jumpNear(-1));
    }
    patchAll(toDivide, e_.length());
    divide(d, {Value::Imm, args[9]->value}, false);
    int past = e_.jumpNear(-1);
    patchAll(toCall, e_.length());
    return past;
}

// Counts in the loop counter's register and calls the loop check only when
// the count passes the probe interval, as often as calling it every time
// would make it look; a non-zero result returns from the section. The call
// sits after the section's code, so the common path runs straight on.
void X64Generator::loopCheck(int d) {
    e_.inc(regRm(kLoopCounter));
    e_.aluRmImm(Alu::Cmp, regRm(kLoopCounter), kLoopChecksPerProbe);
    int toProbe = e_.jumpNear(kG);
    probes_.push_back({toProbe, e_.length(), d});
    // The 32-bit code leaves the check's 0 in its statement register.
    if (exact_) setConstant(d, 0);
}

// The loop checks' calls of the section just generated, each returning to
// the instruction after its count.
void X64Generator::emitProbes() {
    for (const Probe& p : probes_) {
        e_.patchNear(p.jump, e_.length());
        saveAround(p.depth);
        for (size_t k = 0; k < rowSaved_.size(); ++k)
            e_.movRm64Reg(mem(RSP, rowSaveBase_ + 8 * static_cast<int32_t>(k)), rowSaved_[k]);
        e_.movReg64(abi_ == X64Abi::SystemV ? RDI : RCX, RBX);
        e_.callTable(kLoopCheckRoutine);
        for (size_t k = 0; k < rowSaved_.size(); ++k)
            e_.movReg64Rm(rowSaved_[k], mem(RSP, rowSaveBase_ + 8 * static_cast<int32_t>(k)));
        restoreAround(p.depth);
        e_.test(RAX, RAX);
        e_.jumpNearTo(kEQ, p.resume);
        if (probeExit_ >= 0) e_.jumpNearTo(-1, probeExit_);
        else epilogue();
    }
    probes_.clear();
}

void X64Generator::patchLoop(size_t breakBase, size_t continueBase, int end, int next) {
    for (size_t k = breakBase; k < breaks_.size(); ++k) e_.patchNear(breaks_[k], end);
    for (size_t k = continueBase; k < continues_.size(); ++k) e_.patchNear(continues_[k], next);
    breaks_.resize(breakBase);
    continues_.resize(continueBase);
}

void X64Generator::genIf(const SyntaxNode* n, int d) {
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

void X64Generator::genWhile(const SyntaxNode* n, int d) {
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

namespace {

// Nodes of a loop body that may be made twice: no loop, jump or label in
// it, no change of the counter k; -1 when it is not such a body.
int plainBodySize(const SyntaxNode* n, int32_t k) {
    if (!n || !n->isOperator()) return 1;
    switch (n->op) {
    case kOpWhile: case kOpFor: case kOpGoto: case kOpLabel: case kOpBreak: case kOpContinue:
        return -1;
    default:
        break;
    }
    bool changes = (n->op >= kOpAssign && n->op <= kOpXorAssign) || n->op == kOpIncrement || n->op == kOpDecrement;
    if (changes && n->child[0] && n->child[0]->kind == kNodeUserVariable && n->child[0]->value == k) return -1;
    int size = 1;
    for (const SyntaxNode* child : n->child) {
        int inner = plainBodySize(child, k);
        if (inner < 0) return -1;
        size += inner;
    }
    return size;
}

constexpr int kLargestCopiedBody = 64;

}  // namespace

// The iterations of "for (k = a; k < c; k++) body" (or k <= c) with a and
// c constants and a small body that leaves k alone: known before the loop
// starts, so that the loop can run without counting when the loop checks
// would all fall short of the probe. 0 for any other loop.
int32_t X64Generator::knownIterations(const SyntaxNode* n) const {
    const SyntaxNode* init = n->child[0];
    const SyntaxNode* condition = n->child[1];
    const SyntaxNode* step = n->child[2];
    if (!isOperatorNode(init) || init->op != kOpAssign || init->child[0]->kind != kNodeUserVariable ||
        init->child[1]->kind != kNodeConstant)
        return 0;
    const int32_t k = init->child[0]->value;
    if (!isOperatorNode(condition) || (condition->op != kOpLess && condition->op != kOpLessEqual) ||
        condition->child[0]->kind != kNodeUserVariable || condition->child[0]->value != k ||
        condition->child[1]->kind != kNodeConstant)
        return 0;
    if (!isOperatorNode(step) || step->op != kOpIncrement || step->child[0]->value != k ||
        step->child[0]->kind != kNodeUserVariable)
        return 0;
    int size = plainBodySize(n->child[3], k);
    if (size < 0 || size > kLargestCopiedBody || compact_) return 0;
    int64_t last = condition->child[1]->value;
    if (condition->op == kOpLessEqual) {
        if (last == INT32_MAX) return 0;  // k <= INT32_MAX holds for ever
        ++last;
    }
    int64_t iterations = last - init->child[1]->value;
    return iterations > 0 && iterations <= kLoopChecksPerProbe ? static_cast<int32_t>(iterations) : 0;
}

void X64Generator::genFor(const SyntaxNode* n, int d) {
    size_t breakBase = breaks_.size(), continueBase = continues_.size();
    statement(n->child[0], d);
    const int32_t iterations = exact_ ? 0 : knownIterations(n);
    int pastLoop = -1;
    if (iterations > 0) {
        // When none of the loop checks would reach the probe, the loop runs
        // without them and counts them all at the end. Its first condition
        // holds, and k only steps, so the condition is tested once in up to
        // four iterations (the count divides evenly), or never when they are
        // all laid out.
        e_.aluRmImm(Alu::Cmp, regRm(kLoopCounter), kLoopChecksPerProbe - iterations);
        int toCounted = e_.jumpNear(kG);
        const int unrolled = iterations <= 4 ? iterations : iterations % 4 == 0 ? 4 : iterations % 2 == 0 ? 2 : 1;
        int body = e_.length();
        for (int k = 0; k < unrolled; ++k) {
            statement(n->child[3], d);
            statement(n->child[2], d);
        }
        if (unrolled < iterations) {
            std::vector<int> again;
            branch(n->child[1], d, true, again);
            patchAll(again, body);
        }
        e_.aluRmImm(Alu::Add, regRm(kLoopCounter), iterations);
        pastLoop = e_.jumpNear(-1);
        e_.patchNear(toCounted, e_.length());
    }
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
    if (pastLoop >= 0) e_.patchNear(pastLoop, e_.length());
}

void X64Generator::genOperator(const SyntaxNode* n, int d) {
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
void X64Generator::chooseCachedVariables() {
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

// Code too long for the buffer: made once more without the copies made for
// speed (the row code, loops made twice, cnv sums), then an error.
bool X64Generator::reportOverflow() {
    if (!compact_) {
        tooLong_ = true;
        return false;
    }
    ReportError(cs_, "Generated 64-bit code exceeds limit!");
    return false;
}

bool X64Generator::generate(X64Code& out) {
    for (const SyntaxNode& root : cs_.roots) exact_ = exact_ || needsStatementValues(&root);
    chooseCachedVariables();
    ProgramShape shape;
    for (const SyntaxNode& root : cs_.roots) measure(&root, shape);
    counted_ = shape.loopChecks;
    calls_ = shape.calls || shape.loopChecks;
    framed_ = shape.loopChecks || shape.calls || shape.valueDepth >= kValueRegisterCount;
    hasGotos_ = shape.gotos;
    routineCalls_ = shape.calls;
    valueDepth_ = shape.valueDepth;
    for (int entry = 0; entry < kSectionCount; ++entry) {
        int start = e_.length();
        out.entryOffsets[entry] = start;
        const SyntaxNode* root = &cs_.roots[entry];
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
            emitProbes();
            if (kEntryOrder[entry] == Section::Main) mainHasCode_ = true;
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
    if (e_.overflowed()) return reportOverflow();
    for (const GotoEntry& g : gotos_)
        if (labelDefined_[g.label]) e_.patchNear(g.position, labelPosition_[g.label]);
    out.mainRowEntry = -1;
    int mainEntry = out.entryOffsets[entryIndex(Section::Main)];
    if (mainHasCode_ && mainRowFits() && !compact_) {
        out.mainRowEntry = e_.length();
        emitMainRow(mainEntry);
    }
    if (e_.overflowed()) return reportOverflow();
    out.length = e_.length();
    return true;
}

}  // namespace native


bool GenerateX64Sections(CompilerState& cs, X64Code& code, X64Abi abi) {
    return GenerateX64Sections(cs, code, abi, thisBuildLayout());
}

bool GenerateX64Sections(CompilerState& cs, X64Code& code, X64Abi abi, const X64Layout& layout) {
    code.length = 0;
    CodeWriteAccess access(code.buffer);
    if (!access.granted()) {
        ReportError(cs, "Cannot prepare the code buffer (internal error)!");
        return false;
    }
    native::X64Generator generator(cs, access.data(), abi, layout, false);
    if (generator.generate(code)) return true;
    if (!generator.tooLong()) return false;
    native::X64Generator compact(cs, access.data(), abi, layout, true);
    return compact.generate(code);
}

}  // namespace tessel
