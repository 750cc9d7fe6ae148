// All state of one compile, in one record that lives as long as the compile:
// CompileFilter makes it fresh and drops it at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "compiler/compile_driver.h"
#include "compiler/syntax_tree.h"
#include "contracts/filter_definition.h"

namespace tessel {

constexpr int kMaxLabels = 16;
constexpr int kLabelNameSize = 32;
constexpr int kMaxGotos = 128;
constexpr int kMaxPendingJumps = 64;
constexpr int kParseStackDepth = 150;
constexpr int kMaxIdentifier = 255;

// Registers by their x86 encoding numbers.
enum Register : int { AX = 0, CX = 1, DX = 2, BX = 3 };

struct GotoEntry {
    int label;
    int position;  // just after the jump's displacement
    SourceSpan span;
};

struct CompilerState {
    FilterState* filter = nullptr;
    CompilerMessageSink* sink = nullptr;
    int errorCount = 0;

    // Lexer.
    const char* source = nullptr;
    int scanPos = 0;
    int line = 1;
    int previousToken = -1;  // the parser's lookahead, once scanned
    int tokenBegin = 0;      // where the token being scanned begins
    // The parser's lookahead and the token before it, for syntax errors.
    SyntaxNode lookahead;
    SyntaxNode tokenBefore;
    int tokenBeforeCode = -1;
    Section section = Section::Main;
    bool abort = false;
    bool heapOverflowReported = false;
    int userCount = 0;
    const char* userNames[31] = {};
    int labelCount = 0;
    char labelNames[kMaxLabels][kLabelNameSize] = {};

    // Parser.
    TreeHeap heap;
    SyntaxNode roots[kSectionCount];  // by entryIndex: main, init, pass1, init1

    // Code generator.
    CodeWriteAccess* code = nullptr;
    int codeLength = 0;
    int overflowCount = 0;
    int16_t busyCount[4] = {};
    int labelPosition[kMaxLabels] = {};
    bool labelDefined[kMaxLabels] = {};
    GotoEntry gotoList[kMaxGotos] = {};
    int gotoCount = 0;
    int breakList[kMaxPendingJumps] = {};
    SourceSpan breakSpans[kMaxPendingJumps];
    int breakCount = 0;
    int continueList[kMaxPendingJumps] = {};
    SourceSpan continueSpans[kMaxPendingJumps];
    int continueCount = 0;
    SourceSpan overflowSpan;  // the first construct whose code did not fit
};

// Error about a construct: counts, goes to the list as "(%d) ERROR: %s" with
// the construct's line, and to an error box that selects the construct. An
// unknown span stands for the lexer's line and no place in the text.
void ReportError(CompilerState& cs, const std::string& text, const SourceSpan& where);
// Error about the token the lexer is reading.
void ReportError(CompilerState& cs, const std::string& text);
// "syntax error" with its explanation: the list line and the box's selection
// are those of the scan position, where the parser stopped; `where` is the
// construct the explanation is about.
void ReportSyntaxError(CompilerState& cs, const std::string& detail, const SourceSpan& where);
// The TreeHeap is full: reported once per compile; the token stream ends.
void ReportHeapOverflow(CompilerState& cs);
// A list line (warning or progress) about the token the lexer is reading.
void AddMessage(CompilerState& cs, MessageKind kind, const std::string& text);
// A list line about a construct.
void AddMessage(CompilerState& cs, MessageKind kind, const std::string& text, const SourceSpan& where);
// The span of the token the lexer is reading (at least one byte).
SourceSpan LexerSpan(const CompilerState& cs);

}  // namespace tessel
