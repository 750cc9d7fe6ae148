#include "compile_driver.h"

#include <cstring>
#include <string>

#include "codegen.h"
#include "compiler_state.h"
#include "emitter.h"
#include "lexer.h"
#include "parser.hpp"

namespace tessel {
namespace {

// The compiler's one state record, reset at the start of every compile.
CompilerState gCompiler;
int gScanOffset = -1;

void resetState(CompilerState& cs, FilterState& state, CompilerMessageSink& sink) {
    cs.heap.release();
    cs.filter = &state;
    cs.sink = &sink;
    cs.errorCount = 0;
    cs.source = state.definition.sourceText;
    cs.scanPos = 0;
    cs.line = 1;
    cs.previousToken = -1;
    cs.sectionIndex = kSectionMain;
    cs.abort = false;
    cs.heapOverflowReported = false;
    cs.userCount = 0;
    cs.labelCount = 0;
    for (SyntaxNode& root : cs.roots) root = SyntaxNode{};
    cs.code = nullptr;
    cs.codeLength = 0;
    cs.overflowCount = 0;
    for (int16_t& b : cs.busyCount) b = 0;
    for (bool& d : cs.labelDefined) d = false;
    cs.gotoCount = 0;
    cs.breakCount = 0;
    cs.continueCount = 0;
    std::memset(state.definition.variableUse, 0, sizeof state.definition.variableUse);
    state.compiledOk = false;
}

// Emits the four sections, each closed by a near return; false on any error.
bool generateSections(CompilerState& cs, FilterDefinition& def) {
    static const int kOrder[] = {kEntryMain, kEntryInit, kEntryPass1, kEntryInit1};
    for (int section : kOrder) {
        def.entryOffsets[section] = cs.codeLength;
        GenerateNode(cs, &cs.roots[section], AX);
        if (cs.errorCount > 0) return false;
        EmitInstruction(cs, Op::RET);
        if (cs.overflowCount > 0) {
            ReportError(cs, "Generated code exceeds limit!");
            return false;
        }
    }
    ResolveGotos(cs);
    if (cs.errorCount > 0) return false;
    if (cs.breakCount > 0) {
        ReportError(cs, "BREAK statement outside repetitive block!");
        return false;
    }
    if (cs.continueCount > 0) {
        ReportError(cs, "CONTINUE statement outside repetitive block!");
        return false;
    }
    return true;
}

}  // namespace

void ReportError(CompilerState& cs, const std::string& text) {
    std::string line = std::to_string(cs.line);
    cs.sink->addListLine(MessageKind::Error, "(" + line + ") ERROR: " + text, text, cs.line);
    int length = static_cast<int>(std::strlen(cs.source));
    cs.sink->showErrorBox("(" + line + ") " + text + "\n", cs.scanPos < length ? cs.scanPos : -1);
    ++cs.errorCount;
}

void ReportHeapOverflow(CompilerState& cs) {
    if (!cs.heapOverflowReported) {
        cs.heapOverflowReported = true;
        ReportError(cs, "Memory heap overflow!");
    }
    cs.abort = true;
}

void AddMessage(CompilerState& cs, MessageKind kind, const std::string& text) {
    cs.sink->addListLine(kind, text, text, cs.line);
}

int CompileFilter(FilterState& state, CompilerMessageSink& sink) {
    CompilerState& cs = gCompiler;
    FilterDefinition& def = state.definition;
    resetState(cs, state, sink);
    def.sourceText[kSourceTextSize - 1] = '\0';  // the text always ends inside its field
    gScanOffset = 0;
    {
        CodeWriteAccess code(def.codeBuffer);
        cs.code = &code;
        def.codeLength = 0;
        if (def.sourceText[0] == '\0') {
            cs.code = nullptr;
            return 1;
        }
        sink.clearList();
        if (!code.granted()) {
            ReportError(cs, "Cannot prepare the code buffer (internal error)!");
            cs.code = nullptr;
            return -1;
        }
        if ((def.runOptions & kStorageSizeMask) < kMinStorageSize)
            def.runOptions = (def.runOptions & ~kStorageSizeMask) | kMinStorageSize;
        def.runOptions &= ~(kOptionFonlysel | kOptionOutsidesel);
        AddMessage(cs, MessageKind::Progress, "Starting Compilation...");

        bool ok = ParseProgram(cs) == 0 && cs.errorCount == 0 && generateSections(cs, def);
        def.codeLength = cs.codeLength;
        gScanOffset = cs.scanPos;
        cs.code = nullptr;
        if (!ok) return -1;
    }
    state.compiledOk = true;
    cs.heap.release();
    cs.abort = false;
    AddMessage(cs, MessageKind::Progress, "Compilation completed!");
    AddMessage(cs, MessageKind::Progress, codeSizeMessage(def.codeLength));
    return 0;
}

std::string codeSizeMessage(int codeLength) {
    return "Generated machine code size: " + std::to_string(codeLength) + " bytes (" +
           std::to_string((codeLength * 100 + 50) / kCodeBufferSize) + "% of " + std::to_string(kCodeBufferSize) +
           ")";
}

int compilerScanOffset() { return gScanOffset; }
void resetCompilerScanOffset() { gScanOffset = 0; }

}  // namespace tessel
