#include "compiler_test_support.h"

#include <cstdio>
#include <cstring>

#include "codegen.h"
#include "parser.hpp"
#include "vocabulary.h"

namespace tessel::testing {

std::vector<std::string> RecordingSink::warnings() const {
    std::vector<std::string> out;
    for (const std::string& l : list)
        if (l.rfind("Warning:", 0) == 0) out.push_back(l);
    return out;
}

std::vector<std::string> RecordingSink::errors() const {
    std::vector<std::string> out;
    for (const std::string& l : list)
        if (l.find(") ERROR: ") != std::string::npos) out.push_back(l);
    return out;
}

namespace {

FilterState& sharedState() {
    static FilterState state;
    return state;
}

void setSource(FilterState& state, std::string_view source) {
    std::memset(state.definition.sourceText, 0, kSourceTextSize);
    std::memcpy(state.definition.sourceText, source.data(), std::min<size_t>(source.size(), kSourceTextSize - 1));
}

const char* opName(int op) {
    switch (op) {
    case kOpSequence: return ";";
    case kOpComma: return ",";
    case kOpParen: return "(";
    case kOpAdd: return "+";
    case kOpSub: return "-";
    case kOpMul: return "*";
    case kOpDiv: return "/";
    case kOpMod: return "%";
    case kOpLess: return "<";
    case kOpGreater: return ">";
    case kOpLessEqual: return "<=";
    case kOpGreaterEqual: return ">=";
    case kOpEqual: return "==";
    case kOpNotEqual: return "!=";
    case kOpAndAnd: return "&&";
    case kOpOrOr: return "||";
    case kOpAnd: return "&";
    case kOpOr: return "|";
    case kOpXor: return "^";
    case kOpShl: return "<<";
    case kOpShr: return ">>";
    case kOpConditional: return "?";
    case kOpAssign: return "=";
    case kOpAddAssign: return "+=";
    case kOpSubAssign: return "-=";
    case kOpMulAssign: return "*=";
    case kOpDivAssign: return "/=";
    case kOpAndAssign: return "&=";
    case kOpOrAssign: return "|=";
    case kOpXorAssign: return "^=";
    case kOpNegate: return "neg";
    case kOpNot: return "!";
    case kOpComplement: return "~";
    case kOpIncrement: return "++";
    case kOpDecrement: return "--";
    case kOpIf: return "if";
    case kOpWhile: return "while";
    case kOpFor: return "for";
    case kOpBreak: return "break";
    case kOpContinue: return "continue";
    case kOpGoto: return "goto";
    case kOpLabel: return "label";
    case kOpMcx86: return "mcx86";
    default: return op >= kOpCallBase ? kBuiltins[op - kOpCallBase].name : "?";
    }
}

std::string print(const CompilerState& cs, const SyntaxNode* n) {
    if (!n) return "<null>";
    switch (n->kind) {
    case kNodeEmpty: return "_";
    case kNodeConstant: return std::to_string(n->value);
    case kNodePredefined: return kPredefinedNames[n->value / 4];
    case kNodeUserVariable: return cs.userNames[(n->value - kUserVariableOffset) / 4];
    case kNodeOperator: {
        std::string s = std::string("(") + opName(n->op);
        if (n->op == kOpGoto || n->op == kOpLabel) s += std::string(" ") + cs.labelNames[n->value];
        for (int i = 0; i < n->count; ++i) s += " " + print(cs, n->child[i]);
        return s + ")";
    }
    default: return "<kind " + std::to_string(n->kind) + ">";
    }
}

}  // namespace

std::string Compiled::hex(int offset, int count) const {
    int end = count < 0 ? def().codeLength : offset + count;
    std::string s;
    for (int i = offset; i < end; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", def().codeBuffer[static_cast<size_t>(i)]);
        if (!s.empty()) s += ' ';
        s += b;
    }
    return s;
}

std::string Compiled::mainHex() const { return hex(0, def().entryOffsets[kEntryInit] - 1); }

Compiled compile(std::string_view source) {
    Compiled c;
    c.state = &sharedState();
    c.state->definition.runOptions = kMinStorageSize;
    setSource(*c.state, source);
    c.status = CompileFilter(*c.state, c.sink);
    return c;
}

Parsed parse(std::string_view source) {
    static FilterState state;
    setSource(state, source);
    Parsed p;
    static CompilerState cs;
    cs.heap.release();
    cs = CompilerState{};
    cs.filter = &state;
    cs.sink = &p.sink;
    cs.source = state.definition.sourceText;
    p.status = ParseProgram(cs);
    p.heapUsed = cs.heap.used();
    const SyntaxNode& main = cs.roots[kEntryMain];
    p.lastMain = main.isOperator() ? print(cs, main.child[1]) : print(cs, &main);
    p.init = print(cs, &cs.roots[kEntryInit]);
    p.pass1 = print(cs, &cs.roots[kEntryPass1]);
    p.init1 = print(cs, &cs.roots[kEntryInit1]);
    return p;
}

// Test routines with the generated code's contract: arguments pushed first to
// last and removed by the routine, result in EAX, other registers preserved.
extern "C" {
void testRoutineAbs() asm("tessel_test_abs");
void testRoutineAdd() asm("tessel_test_add");
void testRoutineLoopCheck() asm("tessel_test_loopcheck");
int tesselTestLoopCount asm("tessel_test_loop_count") = 0;
int tesselTestLoopLimit asm("tessel_test_loop_limit") = 0;
}
asm(R"(
    .text
    .globl tessel_test_abs
tessel_test_abs:
    movl 4(%esp), %eax
    testl %eax, %eax
    jns 1f
    negl %eax
1:  ret $4
    .globl tessel_test_add
tessel_test_add:
    movl 12(%esp), %eax
    addl 8(%esp), %eax
    cmpl 4(%esp), %eax
    jle 2f
    movl 4(%esp), %eax
2:  ret $12
    .globl tessel_test_loopcheck
tessel_test_loopcheck:
    incl tessel_test_loop_count
    movl tessel_test_loop_count, %eax
    cmpl tessel_test_loop_limit, %eax
    jg 3f
    xorl %eax, %eax
    ret
3:  movl $1, %eax
    ret
)");

namespace {

// Calls generated code: ESI the variable block, EDI the routine table, and
// EAX, EBX, ECX, EDX zero at entry.
void callGenerated(const uint8_t* entry, VariableBlock* vars, const void* const* table) {
    asm volatile(
        "pushl %%ebx\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "pushl %%ebp\n\t"
        "pushl %%eax\n\t"
        "movl %%ecx, %%esi\n\t"
        "movl %%edx, %%edi\n\t"
        "xorl %%eax, %%eax\n\t"
        "xorl %%ebx, %%ebx\n\t"
        "xorl %%ecx, %%ecx\n\t"
        "xorl %%edx, %%edx\n\t"
        "call *(%%esp)\n\t"
        "addl $4, %%esp\n\t"
        "popl %%ebp\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebx\n\t"
        : "+a"(entry), "+c"(vars), "+d"(table)
        :
        : "memory", "cc");
}

}  // namespace

RunResult runSection(Compiled& compiled, int entry, const VariableBlock& preset, int loopLimit) {
    static const void* table[kRoutineCount];
    for (const void*& p : table) p = nullptr;
    table[0] = reinterpret_cast<const void*>(&testRoutineAbs);
    table[1] = reinterpret_cast<const void*>(&testRoutineAdd);
    table[kLoopCheckRoutine] = reinterpret_cast<const void*>(&testRoutineLoopCheck);
    tesselTestLoopCount = 0;
    tesselTestLoopLimit = loopLimit;
    RunResult r;
    r.vars = preset;
    CodeExecuteAccess run(compiled.state->definition.codeBuffer);
    callGenerated(run.entry(compiled.def().entryOffsets[entry]), &r.vars, table);
    r.loopChecks = tesselTestLoopCount;
    return r;
}

int32_t userVariable(const RunResult& r, int index) { return r.vars.slots[kFirstUserSlot + index]; }

}  // namespace tessel::testing
