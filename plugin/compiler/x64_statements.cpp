// The statements of the x86-64 generator: those made without their value,
// the control statements (if, while, for, break, continue, goto, labels)
// and the loop checks that loops and gotos count.
#include "compiler/x64_generator.h"

namespace tessel::native {
namespace {

// Nodes of a loop body that may be made twice: no loop, jump or label in
// it, no change of the counter k; -1 when it is not such a body.
int plainBodySize(const SyntaxNode* n, int32_t k) {
    if (!n || !n->isOperator()) return 1;
    switch (n->op) {
    case kOpWhile:
    case kOpFor:
    case kOpGoto:
    case kOpLabel:
    case kOpBreak:
    case kOpContinue: return -1;
    default: break;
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
        if (n->op == kOpIncrement)
            e_.inc(v);
        else
            e_.dec(v);
        return true;
    }
    bool assigns = n->op == kOpAssign || n->op == kOpAddAssign || n->op == kOpSubAssign || n->op == kOpMulAssign ||
                   n->op == kOpAndAssign || n->op == kOpOrAssign || n->op == kOpXorAssign;
    if (!assigns) return false;
    Rm v = variable(target->value);
    const SyntaxNode* value = n->child[1];
    if (n->op == kOpAssign) {
        if (value->kind == kNodeConstant) {
            if (v.isReg)
                e_.movRegImm(v.reg, value->value);
            else
                e_.movRmImm(v, value->value);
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
        if (l->kind == kNodeUserVariable && l->value == target->value && isOperatorNode(r))
            other = r;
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
        if (value->kind == kNodeConstant)
            combineImm(op, v.reg, value->value);
        else
            combine(op, v.reg, variable(value->value));
        return true;
    }
    if (op == Arith::Sub && changesVariables(value)) return false;
    gen(value, d);
    combine(op, v.reg, loc(d));
    return true;
}

// The operators that are statements: ";", labels, if, while, for, break,
// continue and goto; false for any other operator.
bool X64Generator::genStatementOperator(const SyntaxNode* n, int d) {
    switch (n->op) {
    case kOpSequence:
        statement(n->child[0], d);
        statement(n->child[1], d);
        return true;
    case kOpLabel:
        labelPosition_[n->value] = e_.length();
        labelDefined_[n->value] = true;
        statement(n->child[0], d);
        return true;
    case kOpIf: genIf(n, d); return true;
    case kOpWhile: genWhile(n, d); return true;
    case kOpFor: genFor(n, d); return true;
    case kOpBreak: breaks_.push_back(e_.jumpNear(-1)); return true;
    case kOpContinue: continues_.push_back(e_.jumpNear(-1)); return true;
    case kOpGoto:
        loopCheck(d);
        gotos_.push_back({n->value, e_.jumpNear(-1), n->span});
        return true;
    default: return false;
    }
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
    genLoopTestedAtBottom(n->child[0], n->child[1], nullptr, d, breakBase, continueBase);
}

// The iterations of "for (k = a; k < c; k++) body" (or k <= c) with a and
// c constants and a small body that leaves k alone: known before the loop
// starts, so that the loop can run without counting when the loop checks
// would all fall short of the probe. 0 for any other loop.
int32_t X64Generator::knownIterations(const SyntaxNode* n) const {
    CountedLoop loop;
    if (!countedLoop(n, loop)) return 0;
    int size = plainBodySize(n->child[3], loop.variable);
    if (size < 0 || size > kLargestCopiedBody || compact_) return 0;
    return loop.iterations > 0 && loop.iterations <= kLoopChecksPerProbe ? static_cast<int32_t>(loop.iterations) : 0;
}

void X64Generator::genFor(const SyntaxNode* n, int d) {
    size_t breakBase = breaks_.size(), continueBase = continues_.size();
    statement(n->child[0], d);
    const int32_t iterations = exact_ ? 0 : knownIterations(n);
    const int pastLoop = iterations > 0 ? genKnownFor(n, d, iterations) : -1;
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
    genLoopTestedAtBottom(n->child[1], n->child[3], n->child[2], d, breakBase, continueBase);
    if (pastLoop >= 0) e_.patchNear(pastLoop, e_.length());
}

// The fast form of "while" and "for", one jump per iteration: the body, the
// step (none for a while) and the condition at the bottom; a continue goes
// on with the step.
void X64Generator::genLoopTestedAtBottom(const SyntaxNode* condition, const SyntaxNode* body, const SyntaxNode* step,
                                         int d, size_t breakBase, size_t continueBase) {
    int toCondition = e_.jumpNear(-1);
    int start = e_.length();
    loopCheck(d);
    statement(body, d);
    int next = e_.length();
    statement(step, d);
    e_.patchNear(toCondition, e_.length());
    std::vector<int> again;
    branch(condition, d, true, again);
    patchAll(again, start);
    patchLoop(breakBase, continueBase, e_.length(), next);
}

// The copy of a "for" of known iterations that runs without loop checks,
// taken when none of them would reach the probe: it counts them all at the
// end. Its first condition holds, and k only steps, so the condition is
// tested once in up to four iterations (the count divides evenly), or never
// when they are all laid out. Returns the jump past the counted loop.
int X64Generator::genKnownFor(const SyntaxNode* n, int d, int32_t iterations) {
    e_.aluRmImm(Alu::Cmp, loopCounter(), kLoopChecksPerProbe - iterations);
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
    e_.aluRmImm(Alu::Add, loopCounter(), iterations);
    int pastLoop = e_.jumpNear(-1);
    e_.patchNear(toCounted, e_.length());
    return pastLoop;
}

void X64Generator::patchLoop(size_t breakBase, size_t continueBase, int end, int next) {
    for (size_t k = breakBase; k < breaks_.size(); ++k) e_.patchNear(breaks_[k], end);
    for (size_t k = continueBase; k < continues_.size(); ++k) e_.patchNear(continues_[k], next);
    breaks_.resize(breakBase);
    continues_.resize(continueBase);
}

// Counts in the loop counter's register and calls the loop check only when
// the count passes the probe interval, as often as calling it every time
// would make it look; a non-zero result returns from the section. The call
// sits after the section's code, so the common path runs straight on.
void X64Generator::loopCheck(int d) {
    e_.inc(loopCounter());
    e_.aluRmImm(Alu::Cmp, loopCounter(), kLoopChecksPerProbe);
    int toProbe = e_.jumpNear(kG);
    probes_.push_back({toProbe, e_.length(), d});
    // The 32-bit code leaves the check's 0 in its statement register.
    if (exact_) setConstant(d, 0);
}

void X64Generator::passVariableBlock() {
    if (abi_ == X64Abi::I386)
        e_.movRmReg(mem(RSP, 0), RBX);
    else
        e_.movReg64(abi_ == X64Abi::SystemV ? RDI : RCX, RBX);
}

// The loop checks' calls of the section just generated, each returning to
// the instruction after its count.
void X64Generator::emitProbes() {
    for (const Probe& p : probes_) {
        e_.patchNear(p.jump, e_.length());
        saveAround(p.depth);
        for (size_t k = 0; k < rowSaved_.size(); ++k)
            e_.movRm64Reg(mem(RSP, rowSaveBase_ + 8 * static_cast<int32_t>(k)), rowSaved_[k]);
        passVariableBlock();
        callRoutine(kLoopCheckRoutine);
        for (size_t k = 0; k < rowSaved_.size(); ++k)
            e_.movReg64Rm(rowSaved_[k], mem(RSP, rowSaveBase_ + 8 * static_cast<int32_t>(k)));
        restoreAround(p.depth);
        e_.test(RAX, RAX);
        e_.jumpNearTo(kEQ, p.resume);
        if (probeExit_ >= 0)
            e_.jumpNearTo(-1, probeExit_);
        else
            epilogue();
    }
    probes_.clear();
}

}  // namespace tessel::native
