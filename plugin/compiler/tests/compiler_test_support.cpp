/*
 * Compiles, parses and runs filter texts for the compiler tests. A compile goes through one shared
 * FilterState and records its messages in the result's own sink, so code and options must be read
 * before the next compile while messages stay valid. A parse uses a state of its own and turns the
 * trees into text. To run a section, the code gets a routine table with three test routines and is
 * entered through an assembly stub that loads the registers it expects; loop checks are counted in
 * globals that are reset before each run.
 */
#include "compiler/tests/compiler_test_support.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "compiler/vocabulary.h"
#include "compiler/x86_codegen.h"
#include "contracts/run_context.h"
#include "parser.hpp"

namespace tessel::testing {

std::vector<std::string> RecordingSink::warnings() const {
    std::vector<std::string> out;
    // Warnings carry no line number in front, so the prefix identifies them; error lines start
    // with one, as in "(2) ERROR: syntax error", and errors() has to search inside the line.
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
    // One object serves all compiles, so every Compiled sees the code, options and flags of the
    // latest one.
    static FilterState state;
    return state;
}

void setSource(FilterState& state, std::string_view source) {
    // Clearing the whole buffer removes the tail of a longer earlier text. Copying at most one
    // byte less than its size keeps a terminating zero, and a longer source is cut without notice.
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
    // A call's op carries the built-in's index: 1025 prints the name of entry 1. The test for the
    // base keeps a smaller unknown op from indexing the table with a negative number.
    default: return op >= kOpCallBase ? kBuiltins[op - kOpCallBase].name : "?";
    }
}

// Prints a tree recursively as an S-expression, with "_" for an empty node: the text R = x ? a:b;
// gives "(= R (? x a b))".
std::string print(const CompilerState& cs, const SyntaxNode* n) {
    if (!n) return "<null>";
    switch (n->kind) {
    case kNodeEmpty: return "_";
    case kNodeConstant: return std::to_string(n->value);
    // The value is a byte offset into the variable block, whose slots are 4 bytes wide, so offset
    // 8 is name 2. User variables count the same way from their own starting offset.
    case kNodePredefined: return kPredefinedNames[n->value / 4];
    case kNodeUserVariable: return cs.userNames[(n->value - kUserVariableOffset) / 4];
    case kNodeOperator: {
        std::string s = std::string("(") + opName(n->op);
        // For these two ops the node's value is an index into the label names and not a variable
        // offset.
        if (n->op == kOpGoto || n->op == kOpLabel) s += std::string(" ") + cs.labelNames[n->value];
        for (int i = 0; i < n->count; ++i) s += " " + print(cs, n->child[i]);
        return s + ")";
    }
    default: return "<kind " + std::to_string(n->kind) + ">";
    }
}

}  // namespace

std::string Compiled::hex(int offset, int count) const {
    // An explicit count is not checked against the code length, so the caller must stay inside the
    // buffer.
    int end = count < 0 ? def().codeLength : offset + count;
    std::string s;
    for (int i = offset; i < end; ++i) {
        // Two hex digits and the terminating zero fit in four bytes.
        char b[4];
        std::snprintf(b, sizeof b, "%02X", def().codeBuffer[static_cast<size_t>(i)]);
        if (!s.empty()) s += ' ';
        s += b;
    }
    return s;
}

// Main is stored first and init directly after it, so init's entry is main's length with its
// return. For "R = 1;" that entry is 9 and 8 bytes are printed. An empty main gives 1 - 1 = 0,
// which prints nothing and does not become the negative count that means all.
std::string Compiled::mainHex() const { return hex(0, def().entryOffsets[entryIndex(Section::Init)] - 1); }

Compiled compile(std::string_view source, CompileTargets targets) {
    Compiled c;
    c.state = &sharedState();
    // CompileFilter keeps a large enough storage size that it finds, so without this reset an
    // ssize option from an earlier text would carry over into this compile.
    c.state->definition.runOptions = kMinStorageSize;
    setSource(*c.state, source);
    c.status = CompileFilter(*c.state, c.sink, targets);
    return c;
}

Parsed parse(std::string_view source) {
    // Separate from the state compile() uses, so a parse leaves an earlier Compiled intact.
    static FilterState state;
    setSource(state, source);
    Parsed p;
    static CompilerState cs;
    cs.heap.release();
    // The compiler state is static too. Replacing it whole drops the user names, labels and
    // section roots of the previous text, which would otherwise show up in this one's trees.
    cs = CompilerState{};
    cs.filter = &state;
    cs.sink = &p.sink;
    cs.source = state.definition.sourceText;
    p.status = ParseProgram(cs);
    p.heapUsed = cs.heap.used();
    const SyntaxNode& main = cs.roots[entryIndex(Section::Main)];
    // A statement list keeps its latest statement in child 1 and what came before in child 0, so
    // child 1 of the root is the last statement. A root that is no operator, such as that of an
    // empty section, is printed as it is.
    p.lastMain = main.isOperator() ? print(cs, main.child[1]) : print(cs, &main);
    p.init = print(cs, &cs.roots[entryIndex(Section::Init)]);
    p.pass1 = print(cs, &cs.roots[entryIndex(Section::Pass1)]);
    p.init1 = print(cs, &cs.roots[entryIndex(Section::Init1)]);
    p.independence = analysePixelIndependence(cs.roots);
    return p;
}

#ifndef TESSEL_NATIVE_X64
// Test routines with the generated code's contract: arguments pushed first to
// last and removed by the routine, result in EAX, other registers preserved.
extern "C" {
// The asm labels fix the exact symbol names, since the assembly text below refers to them
// literally and some platforms put an underscore before C names.
void testRoutineAbs() asm("tessel_test_abs");
void testRoutineAdd() asm("tessel_test_add");
void testRoutineLoopCheck() asm("tessel_test_loopcheck");
int tesselTestLoopCount asm("tessel_test_loop_count") = 0;
int tesselTestLoopLimit asm("tessel_test_loop_limit") = 0;
}
// With arguments pushed first to last, the last one is nearest the return address: in add, a is at
// 12(%esp), b at 8 and the upper limit c at 4. The result is the smaller of a + b and c, so 200,
// 100, 255 gives 255. "ret $12" removes the three arguments; the loop check has none and uses a
// plain ret. It returns 1 once the count exceeds the limit.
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
    // The entry address is pushed last because EAX must be zero at entry: the call then goes
    // through the top of the stack, and the addl drops that word. EBX, ESI, EDI and EBP are saved
    // by hand as they are not declared as clobbered, so the generated code must leave the stack
    // balanced.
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

RunResult runStoredSection(Compiled& compiled, Section section, const VariableBlock& preset, int loopLimit) {
    static const void* table[kRoutineCount];
    // Only abs, add and the loop check get an address. A section that calls another built-in would
    // jump through a null pointer, so tests must keep to these.
    for (const void*& p : table) p = nullptr;
    table[0] = reinterpret_cast<const void*>(&testRoutineAbs);
    table[1] = reinterpret_cast<const void*>(&testRoutineAdd);
    table[kLoopCheckRoutine] = reinterpret_cast<const void*>(&testRoutineLoopCheck);
    tesselTestLoopCount = 0;
    tesselTestLoopLimit = loopLimit;
    RunResult r;
    // The section works directly on this copy, so the preset stays unchanged and can serve a
    // second run.
    r.vars = preset;
    CodeExecuteAccess run(compiled.state->definition.codeBuffer);
    callGenerated(run.entry(compiled.def().entryOffsets[entryIndex(section)]), &r.vars, table);
    r.loopChecks = tesselTestLoopCount;
    return r;
}

#endif

// The recompiled code calls C++ routines in the platform's convention; these
// are the test routines of that contract. The loop check is called by the
// code only when its inline count passes the probe interval: the test
// routine puts the count back there, so that every loop check reaches it.
namespace {

int testLoopCount = 0;
int testLoopLimit = 0;

extern "C" int32_t testX64Abs(VariableBlock*, int32_t a) { return a < 0 ? -a : a; }
// Gives the same result as the assembly routine, the sum capped at c, so that both codes can be
// compared.
extern "C" int32_t testX64Add(VariableBlock*, int32_t a, int32_t b, int32_t c) { return a + b < c ? a + b : c; }
extern "C" int32_t testX64LoopCheck(VariableBlock* vars) {
    contextOf(*vars).run.loopCounter = kLoopChecksPerProbe;
    // The count is raised before the comparison: with a limit of 3, the fourth check is the first
    // to return 1.
    return ++testLoopCount > testLoopLimit ? 1 : 0;
}

// Each variant moves the three C arguments to where the code wants them, the block in RBX or EBX
// and the table in RBP or EBP, and restores the registers its caller expects to be preserved.
extern "C" void callX64(const uint8_t* entry, VariableBlock* vars,
                        const void* const* table) asm("tessel_test_call_x64");
#if defined(TESSEL_NATIVE_X64) && defined(_WIN32)
// RSI and RDI must be preserved in the Windows convention, so eight registers are pushed. With the
// return address that makes 72 bytes, and the extra 8 align the stack to 16 at the call.
asm(R"(
    .text
    .globl tessel_test_call_x64
tessel_test_call_x64:
    pushq %rbp
    pushq %rbx
    pushq %rsi
    pushq %rdi
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    movq %rdx, %rbx
    movq %r8, %rbp
    xorl %r8d, %r8d
    call *%rcx
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rdi
    popq %rsi
    popq %rbx
    popq %rbp
    ret
)");
#elif defined(TESSEL_NATIVE_X64)
// The entry arrives in RDI, which is cleared before the call, so it moves to RAX first. Six pushes
// and the return address take 56 bytes; the extra 8 restore the 16-byte alignment.
asm(R"(
    .text
    .globl tessel_test_call_x64
tessel_test_call_x64:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    movq %rsi, %rbx
    movq %rdx, %rbp
    movq %rdi, %rax
    xorl %r8d, %r8d
    xorl %esi, %esi
    xorl %edi, %edi
    call *%rax
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
)");
#else
// i386: EBX = vars, EBP = table, ESI and EDI zero, entered at ESP = 12 mod 16.
asm(R"(
    .text
    .globl tessel_test_call_x64
tessel_test_call_x64:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl %esp, %ecx
    movl 20(%ecx), %eax
    movl 24(%ecx), %ebx
    movl 28(%ecx), %ebp
    andl $-16, %esp
    subl $12, %esp
    pushl %ecx
    xorl %esi, %esi
    xorl %edi, %edi
    call *%eax
    movl (%esp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
#endif

}  // namespace

RunResult runRecompiledSection(Compiled& compiled, Section section, const VariableBlock& preset, int loopLimit) {
    static const void* table[kRoutineCount];
    for (const void*& p : table) p = nullptr;
    table[0] = reinterpret_cast<const void*>(&testX64Abs);
    table[1] = reinterpret_cast<const void*>(&testX64Add);
    table[kLoopCheckRoutine] = reinterpret_cast<const void*>(&testX64LoopCheck);
    // The code counts its loops in the run context the block starts.
    static RunContext context;
    // The block has to be the one inside a run context, because the loop check reaches the context
    // from the block's address. A plain copy in the result would not do.
    context.vars = preset;
    // Starting at the probe interval makes the very first loop check reach the test routine as
    // well.
    context.run.loopCounter = kLoopChecksPerProbe;
    testLoopCount = 0;
    testLoopLimit = loopLimit;
    X64Code& code = compiled.state->definition.x64Code;
    RunResult r;
    r.vars = preset;
    // Fails the test instead of jumping into a buffer without code; the result then holds the
    // preset and no loop checks.
    if (code.length <= 0) {
        ADD_FAILURE() << "no recompiled code to run";
        return r;
    }
    {
        CodeExecuteAccess run(code.buffer);
        callX64(run.entry(code.entryOffsets[entryIndex(section)]), &context.vars, table);
    }
    r.vars = context.vars;
    r.loopChecks = testLoopCount;
    return r;
}

#ifdef TESSEL_NATIVE_X64
RunResult runSection(Compiled& compiled, Section section, const VariableBlock& preset, int loopLimit) {
    return runRecompiledSection(compiled, section, preset, loopLimit);
}
#else
RunResult runSection(Compiled& compiled, Section section, const VariableBlock& preset, int loopLimit) {
    RunResult stored = runStoredSection(compiled, section, preset, loopLimit);
    if (compiled.state->definition.x64Code.length <= 0) return stored;  // compiled for the stored code alone
    RunResult recompiled = runRecompiledSection(compiled, section, preset, loopLimit);
    // Compares the whole block bit for bit, not just the variables a test looks at, so a stray
    // store by either code shows up here.
    EXPECT_EQ(std::memcmp(&recompiled.vars, &stored.vars, sizeof stored.vars), 0)
        << "the i386 code leaves other variables than the stored code in the " << sectionName(section) << " section";
    EXPECT_EQ(recompiled.loopChecks, stored.loopChecks) << sectionName(section);
    return stored;
}
#endif

// The index counts from the first user slot, behind the predefined variables.
int32_t userVariable(const RunResult& r, int index) { return r.vars.slots[kFirstUserSlot + index]; }

}  // namespace tessel::testing
