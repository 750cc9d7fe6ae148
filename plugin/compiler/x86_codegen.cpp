#include "compiler/x86_codegen.h"

#include <string>

#include "compiler/vocabulary.h"
#include "compiler/x86_emitter.h"
#include "contracts/variable_block.h"

namespace tessel {
namespace {

bool isOperatorNode(const SyntaxNode* n) { return n && n->isOperator(); }

const char* predefinedName(int32_t offset) { return kPredefinedNames[offset / 4]; }

// Writes to predefined variables other than R, G, B and A deserve a warning.
void warnPredefinedWrite(CompilerState& cs, const SyntaxNode* variable, const char* before, const char* after) {
    if (variable->kind != kNodePredefined || variable->value < slotOffset(kSlotr)) return;
    AddMessage(cs, MessageKind::Warning, std::string(before) + predefinedName(variable->value) + after, variable->span);
}

struct TempRegister {
    int reg;
    int spilled;  // the register pushed to make room, or -1
};

// The first free register other than target, in the order AX, BX, CX, DX;
// when all are busy, BX (target AX) or AX is pushed and used.
TempRegister AllocTemp(CompilerState& cs, int target) {
    static const int kOrder[] = {AX, BX, CX, DX};
    for (int r : kOrder)
        if (r != target && cs.busyCount[r] <= 0) return {r, -1};
    int r = target == AX ? BX : AX;
    EmitInstruction(cs, Op::PUSH, reg(r));
    --cs.busyCount[r];
    return {r, r};
}

// "op t, right" for a right operand that is a constant, a variable or a whole
// computation (evaluated into a temporary register).
void applyWithOperand(CompilerState& cs, Op op, int t, const SyntaxNode* right) {
    if (right->kind == kNodeConstant) {
        EmitInstruction(cs, op, reg(t), imm(right->value));
    } else if (right->isVariable()) {
        EmitInstruction(cs, op, reg(t), slot(right->value));
    } else {
        ++cs.busyCount[t];
        TempRegister u = AllocTemp(cs, t);
        GenerateNode(cs, right, u.reg);
        EmitInstruction(cs, op, reg(t), reg(u.reg));
        if (u.spilled >= 0) {
            EmitInstruction(cs, Op::POP, reg(u.spilled));
            ++cs.busyCount[u.spilled];
        }
        --cs.busyCount[t];
    }
}

// Flags to 0/1 in t: jcc +4 lands on the MOV t, 1.
void emitBooleanTail(CompilerState& cs, int t) {
    EmitInstruction(cs, Op::XOR, reg(t), reg(t));  // xor t, t
    EmitJump(cs, Always, false, 5);                // jmp short +5
    EmitInstruction(cs, Op::MOV, reg(t), imm(1));  // mov t, 1
}

void generateCommutative(CompilerState& cs, Op op, const SyntaxNode* left, const SyntaxNode* right, int t) {
    if (isOperatorNode(left) || !isOperatorNode(right)) {
        GenerateNode(cs, left, t);
        applyWithOperand(cs, op, t, right);
    } else {
        GenerateNode(cs, right, t);
        applyWithOperand(cs, op, t, left);
    }
}

void generateComparison(CompilerState& cs, Condition cond, const SyntaxNode* n, int t) {
    GenerateNode(cs, n->child[0], t);
    applyWithOperand(cs, Op::CMP, t, n->child[1]);
    EmitJump(cs, cond, false, 4);
    emitBooleanTail(cs, t);
}

// "/", "%" and "/=": dividend in AX, divisor in BX, remainder in DX; a zero
// divisor at run time yields 0.
void generateDivision(CompilerState& cs, int op, const SyntaxNode* n, int t) {
    const SyntaxNode* left = n->child[0];
    const SyntaxNode* divisor = n->child[1];
    if (divisor->kind == kNodeConstant && divisor->value == 0) {
        ReportError(cs, "Division by constant 0 not allowed!", n->span);
        return;
    }
    bool pushed[4] = {};
    for (int r : {AX, DX, BX}) {
        if (t != r && cs.busyCount[r] > 0) {
            --cs.busyCount[r];
            EmitInstruction(cs, Op::PUSH, reg(r));
            pushed[r] = true;
        }
    }
    GenerateNode(cs, left, AX);
    if (divisor->kind == kNodeConstant) {
        EmitInstruction(cs, Op::MOV, reg(BX), imm(divisor->value));
    } else if (divisor->isVariable()) {
        EmitInstruction(cs, Op::MOV, reg(BX), slot(divisor->value));
    } else {
        ++cs.busyCount[AX];
        GenerateNode(cs, divisor, BX);
        --cs.busyCount[AX];
    }
    bool remainder = op == kOpMod;
    if (divisor->kind != kNodeConstant) {
        EmitInstruction(cs, Op::OR, reg(BX), reg(BX));  // or ebx, ebx
        EmitJump(cs, CondNE, false, 4);                 // jne +4
        EmitInstruction(cs, Op::XOR, reg(remainder ? DX : AX), reg(remainder ? DX : AX));
        EmitJump(cs, Always, false, 3);  // jmp +3 (over cdq; idiv)
    }
    EmitInstruction(cs, Op::CDQ);
    EmitInstruction(cs, Op::IDIV, reg(BX));
    int result = remainder ? DX : AX;
    if (t != result) EmitInstruction(cs, Op::MOV, reg(t), reg(result));
    for (int r : {BX, DX, AX}) {
        if (pushed[r]) {
            EmitInstruction(cs, Op::POP, reg(r));
            ++cs.busyCount[r];
        }
    }
    if (op == kOpDivAssign) EmitInstruction(cs, Op::MOV, slot(left->value), reg(t));
}

void generateShift(CompilerState& cs, Op op, const SyntaxNode* n, int t) {
    const SyntaxNode* count = n->child[1];
    if (count->kind == kNodeConstant) {
        if (count->value < 0 || count->value > 255) {
            ReportError(cs, "shift value too exceeds range!", n->span);
            return;
        }
        GenerateNode(cs, n->child[0], t);
        EmitInstruction(cs, op, reg(t), imm(count->value));
        return;
    }
    bool pushedAX = false, pushedCX = false;
    if (t != AX && cs.busyCount[AX] > 0) {
        --cs.busyCount[AX];
        EmitInstruction(cs, Op::PUSH, reg(AX));
        pushedAX = true;
    }
    if (t != CX && cs.busyCount[CX] > 0) {
        --cs.busyCount[CX];
        EmitInstruction(cs, Op::PUSH, reg(CX));
        pushedCX = true;
    }
    GenerateNode(cs, n->child[0], AX);
    ++cs.busyCount[AX];
    GenerateNode(cs, count, CX);
    --cs.busyCount[AX];
    EmitInstruction(cs, op, reg(AX), reg(CX));
    if (t != AX) EmitInstruction(cs, Op::MOV, reg(t), reg(AX));
    if (pushedCX) {
        EmitInstruction(cs, Op::POP, reg(CX));
        ++cs.busyCount[CX];
    }
    if (pushedAX) {
        EmitInstruction(cs, Op::POP, reg(AX));
        ++cs.busyCount[AX];
    }
}

void generateLogical(CompilerState& cs, bool isAnd, const SyntaxNode* n, int t) {
    GenerateNode(cs, n->child[0], t);
    EmitInstruction(cs, Op::OR, reg(t), reg(t));
    int shortCut = EmitForwardJump(cs, isAnd ? CondEQ : CondNE);
    GenerateNode(cs, n->child[1], t);
    EmitInstruction(cs, Op::OR, reg(t), reg(t));
    if (isAnd) {
        EmitJump(cs, CondNE, false, 4);
        PatchJump(cs, shortCut, cs.codeLength);
        emitBooleanTail(cs, t);
    } else {
        EmitJump(cs, CondEQ, false, 7);
        PatchJump(cs, shortCut, cs.codeLength);
        EmitInstruction(cs, Op::MOV, reg(t), imm(1));
        EmitJump(cs, Always, false, 2);
        EmitInstruction(cs, Op::XOR, reg(t), reg(t));
    }
}

void generateConditional(CompilerState& cs, const SyntaxNode* n, int t) {
    GenerateNode(cs, n->child[0], t);
    EmitInstruction(cs, Op::OR, reg(t), reg(t));
    int toElse = EmitForwardJump(cs, CondEQ);
    GenerateNode(cs, n->child[1], t);
    int toEnd = EmitForwardJump(cs, Always);
    PatchJump(cs, toElse, cs.codeLength);
    GenerateNode(cs, n->child[2], t);
    PatchJump(cs, toEnd, cs.codeLength);
}

void generateCall(CompilerState& cs, const SyntaxNode* call, int t) {
    const int function = call->op - kOpCallBase;
    const SyntaxNode* arguments = call->child[0];
    if (t != AX) EmitInstruction(cs, Op::PUSH, reg(AX));
    int count = 0;
    const SyntaxNode* rest = arguments;
    while (rest && rest->isOperator() && rest->op == kOpComma) {
        GenerateNode(cs, rest->child[0], t);
        EmitInstruction(cs, Op::PUSH, reg(t));
        ++count;
        rest = rest->child[1];
    }
    if (rest && !rest->isEmpty()) {
        GenerateNode(cs, rest, t);
        EmitInstruction(cs, Op::PUSH, reg(t));
        ++count;
    }
    const BuiltinFunction& f = kBuiltins[function];
    if (count != f.arguments)
        ReportError(cs,
                    std::string("Wrong number of arguments:\n") + f.name + ": " + std::to_string(count) +
                        " instead of " + std::to_string(f.arguments) + "!\n",
                    call->span);
    EmitInstruction(cs, Op::CALL, routine(function));
    if (t != AX) {
        EmitInstruction(cs, Op::MOV, reg(t), reg(AX));
        EmitInstruction(cs, Op::POP, reg(AX));
    }
}

// CALL loopCheck; a non-zero result returns from the section at once.
void EmitLoopCheck(CompilerState& cs) {
    EmitInstruction(cs, Op::CALL, routine(kLoopCheckRoutine));  // call [edi+208]
    EmitInstruction(cs, Op::OR, reg(AX), reg(AX));              // or eax, eax
    EmitJump(cs, CondEQ, false, 1);                             // je +1
    EmitInstruction(cs, Op::RET);                               // ret
}

// A pending "break" or "continue": a near jump patched when its loop ends.
void addPendingJump(CompilerState& cs, const SyntaxNode* n, int* list, SourceSpan* spans, int& count,
                    const char* what) {
    if (count >= kMaxPendingJumps) {
        ReportError(cs, std::string("Too many ") + what + " statements pending (at most 64 in one loop)!", n->span);
        return;
    }
    int end = EmitForwardJump(cs, Always);
    spans[count] = n->span;
    list[count++] = end;
}

struct LoopMarks {
    int breakBase;
    int continueBase;
};

LoopMarks beginLoop(const CompilerState& cs) { return {cs.breakCount, cs.continueCount}; }

// Patches the breaks and continues of this loop's own body (nested loops
// have removed theirs already).
void PatchLoopJumps(CompilerState& cs, const LoopMarks& marks, int endPosition, int continuePosition) {
    for (int i = marks.breakBase; i < cs.breakCount; ++i) PatchJump(cs, cs.breakList[i], endPosition);
    for (int i = marks.continueBase; i < cs.continueCount; ++i) PatchJump(cs, cs.continueList[i], continuePosition);
    cs.breakCount = marks.breakBase;
    cs.continueCount = marks.continueBase;
}

void generateIf(CompilerState& cs, const SyntaxNode* n, int t) {
    GenerateNode(cs, n->child[0], t);
    EmitInstruction(cs, Op::OR, reg(t), reg(t));
    int toElse = EmitForwardJump(cs, CondEQ);
    GenerateNode(cs, n->child[1], t);
    if (n->count < 3) {
        PatchJump(cs, toElse, cs.codeLength);
        return;
    }
    int toEnd = EmitForwardJump(cs, Always);
    PatchJump(cs, toElse, cs.codeLength);
    GenerateNode(cs, n->child[2], t);
    PatchJump(cs, toEnd, cs.codeLength);
}

void generateWhile(CompilerState& cs, const SyntaxNode* n, int t) {
    LoopMarks marks = beginLoop(cs);
    int start = cs.codeLength;
    GenerateNode(cs, n->child[0], t);
    EmitInstruction(cs, Op::OR, reg(t), reg(t));
    int toEnd = EmitForwardJump(cs, CondEQ);
    EmitLoopCheck(cs);
    GenerateNode(cs, n->child[1], t);
    EmitJumpTo(cs, Always, start);
    PatchJump(cs, toEnd, cs.codeLength);
    PatchLoopJumps(cs, marks, cs.codeLength, start);
}

void generateFor(CompilerState& cs, const SyntaxNode* n, int t) {
    LoopMarks marks = beginLoop(cs);
    GenerateNode(cs, n->child[0], t);
    int start = cs.codeLength;
    GenerateNode(cs, n->child[1], t);
    EmitInstruction(cs, Op::OR, reg(t), reg(t));
    int toEnd = EmitForwardJump(cs, CondEQ);
    EmitLoopCheck(cs);
    GenerateNode(cs, n->child[3], t);
    int step = cs.codeLength;
    GenerateNode(cs, n->child[2], t);
    EmitJumpTo(cs, Always, start);
    PatchJump(cs, toEnd, cs.codeLength);
    PatchLoopJumps(cs, marks, cs.codeLength, step);
}

void generateGoto(CompilerState& cs, const SyntaxNode* n) {
    EmitLoopCheck(cs);
    if (cs.gotoCount >= kMaxGotos) {
        ReportError(cs, "Too many goto's!", n->span);
        return;
    }
    int end = EmitForwardJump(cs, Always);
    cs.gotoList[cs.gotoCount++] = {n->value, end, n->span};
}

Op arithmeticOp(int op) {
    switch (op) {
    case kOpAdd:
    case kOpAddAssign: return Op::ADD;
    case kOpMul:
    case kOpMulAssign: return Op::IMUL;
    case kOpAnd:
    case kOpAndAssign: return Op::AND;
    case kOpOr:
    case kOpOrAssign: return Op::OR;
    default: return Op::XOR;
    }
}

// The jump condition under which a comparison operator holds.
Condition comparisonCondition(int op) {
    switch (op) {
    case kOpLess: return CondL;
    case kOpGreater: return CondG;
    case kOpLessEqual: return CondLE;
    case kOpGreaterEqual: return CondGE;
    case kOpEqual: return CondEQ;
    default: return CondNE;
    }
}

// The warning of an operator that stores its result in a predefined variable.
void warnStoredResult(CompilerState& cs, const SyntaxNode* variable) {
    warnPredefinedWrite(cs, variable, "Warning: Operation with result stored in predefined variable \"",
                        "\" is a possible error cause!");
}

// The operators that are statements: ";", labels, if, while, for, break,
// continue and goto; false for any other operator.
bool generateStatementOperator(CompilerState& cs, const SyntaxNode* n, int t) {
    switch (n->op) {
    case kOpSequence:
        GenerateNode(cs, n->child[0], t);
        GenerateNode(cs, n->child[1], t);
        return true;
    case kOpLabel:
        cs.labelPosition[n->value] = cs.codeLength;
        cs.labelDefined[n->value] = true;
        GenerateNode(cs, n->child[0], t);
        return true;
    case kOpIf: generateIf(cs, n, t); return true;
    case kOpWhile: generateWhile(cs, n, t); return true;
    case kOpFor: generateFor(cs, n, t); return true;
    case kOpBreak: addPendingJump(cs, n, cs.breakList, cs.breakSpans, cs.breakCount, "break"); return true;
    case kOpContinue:
        addPendingJump(cs, n, cs.continueList, cs.continueSpans, cs.continueCount, "continue");
        return true;
    case kOpGoto: generateGoto(cs, n); return true;
    default: return false;
    }
}

// The operators that only order their operands and the unary ones:
// "a, b", "(a)", "-", "~" and "!".
bool generateUnary(CompilerState& cs, const SyntaxNode* n, int t) {
    const SyntaxNode* left = n->child[0];
    switch (n->op) {
    case kOpComma:
        GenerateNode(cs, left, t);
        GenerateNode(cs, n->child[1], t);
        return true;
    case kOpParen: GenerateNode(cs, left, t); return true;
    case kOpNegate:
    case kOpComplement:
        GenerateNode(cs, left, t);
        EmitInstruction(cs, n->op == kOpNegate ? Op::NEG : Op::NOT, reg(t));
        return true;
    case kOpNot:
        GenerateNode(cs, left, t);
        EmitInstruction(cs, Op::OR, reg(t), reg(t));
        EmitJump(cs, CondEQ, false, 4);
        emitBooleanTail(cs, t);
        return true;
    default: return false;
    }
}

// "v = e", "v++" and "v--", with the warning for a predefined variable.
bool generateAssignment(CompilerState& cs, const SyntaxNode* n, int t) {
    const SyntaxNode* left = n->child[0];
    switch (n->op) {
    case kOpAssign:
        warnPredefinedWrite(cs, left, "Warning: Assignment to predefined variable \"", "\" is a possible error cause!");
        GenerateNode(cs, n->child[1], t);
        EmitInstruction(cs, Op::MOV, slot(left->value), reg(t));
        return true;
    case kOpIncrement:
    case kOpDecrement:
        warnPredefinedWrite(cs, left, "Warning: Changing predefined variable \"", "\" is a possible error cause!");
        EmitInstruction(cs, Op::MOV, reg(t), slot(left->value));
        EmitInstruction(cs, n->op == kOpIncrement ? Op::INC : Op::DEC, reg(t));
        EmitInstruction(cs, Op::MOV, slot(left->value), reg(t));
        return true;
    default: return false;
    }
}

// The arithmetic operators and their assignments: "+ * & | ^" in either
// order, "-" left first, "/" and "%" through IDIV.
bool generateArithmetic(CompilerState& cs, const SyntaxNode* n, int t) {
    const SyntaxNode* left = n->child[0];
    const SyntaxNode* right = n->child[1];
    switch (n->op) {
    case kOpAdd:
    case kOpMul:
    case kOpAnd:
    case kOpOr:
    case kOpXor: generateCommutative(cs, arithmeticOp(n->op), left, right, t); return true;
    case kOpAddAssign:
    case kOpMulAssign:
    case kOpAndAssign:
    case kOpOrAssign:
    case kOpXorAssign:
        warnStoredResult(cs, left);
        generateCommutative(cs, arithmeticOp(n->op), left, right, t);
        EmitInstruction(cs, Op::MOV, slot(left->value), reg(t));
        return true;
    case kOpSub:
    case kOpSubAssign:
        if (n->op == kOpSubAssign) warnStoredResult(cs, left);
        GenerateNode(cs, left, t);
        applyWithOperand(cs, Op::SUB, t, right);
        if (n->op == kOpSubAssign) EmitInstruction(cs, Op::MOV, slot(left->value), reg(t));
        return true;
    case kOpDivAssign:
        warnStoredResult(cs, left);
        generateDivision(cs, n->op, n, t);
        return true;
    case kOpDiv:
    case kOpMod: generateDivision(cs, n->op, n, t); return true;
    default: return false;
    }
}

// "&&", "||" and "?:": the operators whose operands are conditions.
bool generateLogicalOperator(CompilerState& cs, const SyntaxNode* n, int t) {
    switch (n->op) {
    case kOpAndAnd: generateLogical(cs, true, n, t); return true;
    case kOpOrOr: generateLogical(cs, false, n, t); return true;
    case kOpConditional: generateConditional(cs, n, t); return true;
    default: return false;
    }
}

// The bytes of an mcx86 block, as they are.
void emitMachineCode(CompilerState& cs, const SyntaxNode* list) {
    for (; list; list = list->isOperator() ? list->child[1] : nullptr)
        EmitByte(cs, static_cast<uint8_t>((list->isOperator() ? list->child[0] : list)->value));
}

// An operator node, handed to the function of its group; each group's
// function returns false for an operator outside the group.
void generateOperator(CompilerState& cs, const SyntaxNode* n, int t) {
    const int op = n->op;
    if (op >= kOpCallBase && op < kOpCallBase + kBuiltinCount) return generateCall(cs, n, t);
    if (op >= kOpLess && op <= kOpNotEqual) return generateComparison(cs, comparisonCondition(op), n, t);
    if (op == kOpShl || op == kOpShr) return generateShift(cs, op == kOpShl ? Op::SHL : Op::SHR, n, t);
    if (op == kOpMcx86) return emitMachineCode(cs, n->child[0]);
    if (generateStatementOperator(cs, n, t) || generateUnary(cs, n, t) || generateAssignment(cs, n, t) ||
        generateArithmetic(cs, n, t) || generateLogicalOperator(cs, n, t))
        return;
    ReportError(cs, "Internal error! Invalid tree entry!\n", n->span);
}

}  // namespace

void GenerateNode(CompilerState& cs, const SyntaxNode* node, int target) {
    if (!node || node->isEmpty() || cs.overflowCount > 0 || cs.errorCount > 0) return;
    switch (node->kind) {
    case kNodeConstant: EmitInstruction(cs, Op::MOV, reg(target), imm(node->value)); break;
    case kNodePredefined:
    case kNodeUserVariable: EmitInstruction(cs, Op::MOV, reg(target), slot(node->value)); break;
    case kNodeOperator: generateOperator(cs, node, target); break;
    default: ReportError(cs, "Error! Invalid Baum entry!\n", node->span); break;
    }
    if (cs.overflowCount > 0 && !cs.overflowSpan.known()) cs.overflowSpan = node->span;
}

void ResolveGotos(CompilerState& cs) {
    bool reported[kMaxLabels] = {};
    for (int i = 0; i < cs.gotoCount; ++i) {
        const GotoEntry& g = cs.gotoList[i];
        if (!cs.labelDefined[g.label]) {
            // A jump never uses a position this compile did not set.
            if (!reported[g.label])
                ReportError(cs, std::string("Label \"") + cs.labelNames[g.label] + "\" is not defined!", g.span);
            reported[g.label] = true;
            continue;
        }
        PatchJump(cs, g.position, cs.labelPosition[g.label]);
    }
    cs.gotoCount = 0;
    cs.labelCount = 0;
}

}  // namespace tessel
