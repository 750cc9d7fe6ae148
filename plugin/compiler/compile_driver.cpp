/*
 * Runs one compile, from source text to machine code inside a FilterState. Both CompileFilter
 * overloads lead to the same routine, which binds a fresh CompilerState, parses the text into one
 * tree per section and generates the stored code from those trees. Code for x86-64, for this build
 * or a foreign module, comes after that and only while no earlier step has failed. The steps share
 * the CompilerState, whose errorCount decides whether to go on. compiledOk turns true only at the
 * very end.
 */
#include "compiler/compile_driver.h"

#include <cstring>
#include <memory>
#include <string>

#include "compiler/compiler_state.h"
#include "compiler/lexer.h"
#include "compiler/pixel_independence.h"
#include "compiler/x64_codegen.h"
#include "compiler/x86_codegen.h"
#include "compiler/x86_emitter.h"
#include "parser.hpp"

namespace tessel {
namespace {

// The state of one compile starts from the record's own initial values;
// this binds it to the filter and the sink.
void bindState(CompilerState& cs, FilterState& state, CompilerMessageSink& sink) {
    cs.filter = &state;
    cs.sink = &sink;
    cs.source = state.definition.sourceText;
    // The use flags and compiledOk belong to the filter and outlast a compile, so they are cleared
    // here; the counters in cs are not, which is why cs must be newly made.
    std::memset(state.definition.variableUse, 0, sizeof state.definition.variableUse);
    state.compiledOk = false;
}

// Emits the four sections, each closed by a near return; false on any error.
bool generateSections(CompilerState& cs, FilterDefinition& def) {
    for (int entry = 0; entry < kSectionCount; ++entry) {
        // Sections lie back to back in one buffer: if the first takes 40 bytes with its return,
        // entryOffsets[1] is 40.
        def.entryOffsets[entry] = cs.codeLength;
        GenerateNode(cs, &cs.roots[entry], AX);
        if (cs.errorCount > 0) return false;
        EmitInstruction(cs, Op::RET);
        // Tested after the RET, so a return that no longer fits also fails the compile.
        if (cs.overflowCount > 0) {
            ReportError(cs, "Generated code exceeds limit!", cs.overflowSpan);
            return false;
        }
    }
    ResolveGotos(cs);
    if (cs.errorCount > 0) return false;
    // Jumps still pending after all four sections belong to no loop; the first one's span is
    // reported.
    if (cs.breakCount > 0) {
        ReportError(cs, "BREAK statement outside repetitive block!", cs.breakSpans[0]);
        return false;
    }
    if (cs.continueCount > 0) {
        ReportError(cs, "CONTINUE statement outside repetitive block!", cs.continueSpans[0]);
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The compile itself; `foreign`, when given, receives the x86-64 code for
// another module than this build.
int compile(FilterState& state, CompilerMessageSink& sink, CompileTargets targets, const ForeignX64Target* foreign) {
    // All state of this compile lives here and ends with it (the tree heap too).
    auto owned = std::make_unique<CompilerState>();
    CompilerState& cs = *owned;
    FilterDefinition& def = state.definition;
    bindState(cs, state, sink);
    def.sourceText[kSourceTextSize - 1] = '\0';  // the text always ends inside its field
    state.scanOffset = 0;
    {
        CodeWriteAccess code(def.codeBuffer);
        cs.code = &code;
        def.codeLength = 0;
        // Leaves before clearList, so the message list stays as it was, though codeLength is
        // already 0 and compiledOk false.
        if (def.sourceText[0] == '\0') {
            cs.code = nullptr;
            return 1;
        }
        sink.clearList();
        if (!code.granted()) {
            ReportError(cs, "Cannot prepare the code buffer (internal error)!", SourceSpan{});
            cs.code = nullptr;
            return -1;
        }
        if ((def.runOptions & kStorageSizeMask) < kMinStorageSize)
            def.runOptions = (def.runOptions & ~kStorageSizeMask) | kMinStorageSize;
        def.runOptions &= ~(kOptionFonlysel | kOptionOutsidesel);
        AddMessage(cs, MessageKind::Progress, "Starting Compilation...");

        bool ok = ParseProgram(cs) == 0 && cs.errorCount == 0 && generateSections(cs, def);
#ifdef TESSEL_RECOMPILED_CODE
        // Zeroed even when parsing failed, so an earlier compile's length cannot pass for this
        // one's.
        def.x64Code.length = 0;
        if (ok && targets == CompileTargets::StoredAndRunnable) ok = GenerateX64Sections(cs, def.x64Code, kPlatformAbi);
#else
        (void)targets;
#endif
        if (foreign) {
            foreign->code.length = 0;
            if (ok) ok = GenerateX64Sections(cs, foreign->code, foreign->abi, foreign->layout);
        }
        def.codeLength = cs.codeLength;
        state.scanOffset = cs.scanPos;
        // The object pointed to ends with this block, so the pointer must not outlast it.
        cs.code = nullptr;
        // Reset before the failure return, so permits from an earlier compile do not stay beside
        // code that failed.
        def.parallel = ParallelPermit{};
        if (!ok) return -1;
        PixelIndependence independence = analysePixelIndependence(cs.roots);
        def.parallel.main = independence.main;
        def.parallel.pass1 = independence.pass1;
        def.parallel.fingerprint = codeFingerprint(def);
    }
    state.compiledOk = true;
    AddMessage(cs, MessageKind::Progress, "Compilation completed!");
    AddMessage(cs, MessageKind::Progress, codeSizeMessage(def.codeLength));
    return 0;
}

}  // namespace

int CompileFilter(FilterState& state, CompilerMessageSink& sink, CompileTargets targets) {
    return compile(state, sink, targets, nullptr);
}

int CompileFilter(FilterState& state, CompilerMessageSink& sink, const ForeignX64Target& foreign) {
    return compile(state, sink, CompileTargets::StoredOnly, &foreign);
}

std::string codeSizeMessage(int codeLength) {
    return "Generated machine code size: " + std::to_string(codeLength) + " bytes (" +
           std::to_string((codeLength * 100 + 50) / kCodeBufferSize) + "% of " + std::to_string(kCodeBufferSize) + ")";
}

}  // namespace tessel
