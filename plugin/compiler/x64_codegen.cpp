// The x86-64 generator's driver: what the program needs of a frame and
// registers, each section in turn with its entry and returns, the gotos
// between them and the row code; and GenerateX64Sections, which makes the
// code once more without the copies made for speed when it does not fit.
#include "compiler/x64_codegen.h"

#include "compiler/compile_driver.h"

#include "compiler/x64_generator.h"
#include "compiler/x64_vector_row.h"
#include "contracts/x64_layout.h"

namespace tessel {
namespace native {
namespace {

// What the sections need of a frame and a loop counter: loop checks
// (loops and gotos), routine calls, and how deep values nest (a depth below
// the value registers' count needs no frame slot).
struct ProgramShape {
    bool loopChecks = false;
    bool calls = false;
    bool gotos = false;
    int valueDepth = 0;
};

int measure(const SyntaxNode* n, ProgramShape& shape) {
    if (!n || !n->isOperator()) return 0;
    if (n->op == kOpWhile || n->op == kOpFor || n->op == kOpGoto) shape.loopChecks = true;
    if (n->op >= kOpCallBase && !readsSliderInline(n->op - kOpCallBase, n->child[0])) shape.calls = true;
    if (n->op == kOpGoto) shape.gotos = true;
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

// Values computed one depth further down (a computed right operand beside
// a computed or non-commutative left one), those inside loops counting more.
int64_t countDeeperValues(const SyntaxNode* n, int64_t weight) {
    if (!n || !n->isOperator()) return 0;
    int64_t count = 0;
    const SyntaxNode* left = n->child[0];
    const SyntaxNode* right = n->child[1];
    const bool binary =
        n->op < kOpCallBase && isOperatorNode(right) && left &&
        !(n->op == kOpSequence || n->op == kOpComma || n->op == kOpIf || n->op == kOpWhile || n->op == kOpFor ||
          n->op == kOpAssign || n->op == kOpAndAnd || n->op == kOpOrOr || n->op == kOpConditional);
    if (binary && (isOperatorNode(left) || !isCommutative(n->op))) count += weight;
    const int64_t inner = (n->op == kOpWhile || n->op == kOpFor) && weight < (1 << 20) ? weight * 8 : weight;
    for (const SyntaxNode* child : n->child) count += countDeeperValues(child, inner);
    return count;
}

}  // namespace

// i386 has one register to give either to a second value or to a second
// variable: to the variable when it is used more often than values nest.
void X64Generator::chooseI386Plan() {
    int64_t uses[kUserVariableCount] = {};
    for (const SyntaxNode& root : cs_.roots) countUses(&root, 1, uses);
    int64_t first = 0, second = 0;
    for (int64_t u : uses) {
        if (u > first) {
            second = first;
            first = u;
        } else if (u > second) {
            second = u;
        }
    }
    int64_t deeper = 0;
    for (const SyntaxNode& root : cs_.roots) deeper += countDeeperValues(&root, 1);
    if (second > deeper) regs_ = kI386VariableRegisters;
}

// The most used user variables get the variable registers.
void X64Generator::chooseCachedVariables() {
    int64_t uses[kUserVariableCount] = {};
    for (const SyntaxNode& root : cs_.roots) countUses(&root, 1, uses);
    for (int r = 0; r < regs_.variableCount; ++r) {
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
    ReportError(cs_, "Generated 64-bit code exceeds limit!", overflowPlace_);
    return false;
}

// What all sections share, decided before any code: exact statement values,
// the cached variables, and whether there is a loop counter and a frame.
void X64Generator::measureProgram() {
    for (const SyntaxNode& root : cs_.roots) exact_ = exact_ || needsStatementValues(&root);
    if (e_.i386()) chooseI386Plan();
    chooseCachedVariables();
    ProgramShape shape;
    for (const SyntaxNode& root : cs_.roots) measure(&root, shape);
    counted_ = shape.loopChecks;
    calls_ = shape.calls || shape.loopChecks;
    // i386 keeps the RoutineTable in the frame while EBP holds a variable.
    const bool tableInFrame = e_.i386() && cached_[0] >= 0;
    framed_ = shape.loopChecks || shape.calls || shape.valueDepth >= regs_.valueCount || tableInFrame;
    hasGotos_ = shape.gotos;
    routineCalls_ = shape.calls;
    valueDepth_ = shape.valueDepth;
}

// One section, its entry offset in out: false when the compile stopped.
bool X64Generator::generateSection(int entry, X64Code& out) {
    int start = e_.length();
    out.entryOffsets[entry] = start;
    const SyntaxNode* root = &cs_.roots[entry];
    if (!isPresent(root)) {
        e_.ret();
        return true;
    }
    prologue();
    int body = e_.length();
    gen(root, 0);
    if (stopped()) return false;
    if (e_.length() <= body) {
        emptySection(start, body);
        return true;
    }
    epilogue();
    emitProbes();
    if (kEntryOrder[entry] == Section::Main) mainHasCode_ = true;
    return true;
}

// A section that made no code: empty to the run driver (a lone near
// return), and a label in it leads to a return that frees the frame.
void X64Generator::emptySection(int start, int body) {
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

bool X64Generator::generate(X64Code& out) {
    measureProgram();
    for (int entry = 0; entry < kSectionCount; ++entry)
        if (!generateSection(entry, out)) break;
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
    if (!GenerateX64Sections(cs, code, abi, thisBuildLayout())) return false;
    AppendX64VectorRow(cs, code, abi);
    return true;
}

namespace {

// The code into code.length bytes of its buffer, once more without the
// copies made for speed when it does not fit; false after an error.
bool generateInto(CompilerState& cs, X64Code& code, X64Abi abi, const X64Layout& layout) {
    code.length = 0;
    code.vectorRowEntry = -1;
    CodeWriteAccess access(code.buffer);
    if (!access.granted()) {
        ReportError(cs, "Cannot prepare the code buffer (internal error)!", SourceSpan{});
        return false;
    }
    native::X64Generator generator(cs, access.data(), abi, layout, false);
    if (generator.generate(code)) return true;
    if (!generator.tooLong()) return false;
    native::X64Generator compact(cs, access.data(), abi, layout, true);
    return compact.generate(code);
}

// Takes the messages of a compile whose failure nobody is told of.
class SilentSink : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage&) override {}
    void showErrorBox(const std::string&, int, int) override {}
};

// The i386 code is a faster copy of the stored code, which runs whenever
// there is none: a program it cannot make (mcx86 machine code, too deep or
// too long) keeps the stored code without a word.
bool generateI386(CompilerState& cs, X64Code& code, const X64Layout& layout) {
    SilentSink silent;
    CompilerMessageSink* sink = cs.sink;
    const int errors = cs.errorCount;
    cs.sink = &silent;
    if (!generateInto(cs, code, X64Abi::I386, layout)) code.length = 0;
    cs.sink = sink;
    cs.errorCount = errors;
    return true;
}

}  // namespace

bool GenerateX64Sections(CompilerState& cs, X64Code& code, X64Abi abi, const X64Layout& layout) {
    if (abi == X64Abi::I386) return generateI386(cs, code, layout);
    return generateInto(cs, code, abi, layout);
}

}  // namespace tessel
