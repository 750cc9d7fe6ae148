// The compiler's messages: each one goes to the sink with the place in the
// source text it is about.
#include <cstring>
#include <string>

#include "compiler/compiler_state.h"

namespace tessel {
namespace {

int sourceLength(const CompilerState& cs) { return static_cast<int>(std::strlen(cs.source)); }

// Line and column of the span's pointed-at byte, counting lines as the lexer
// does (by LF), and the text of that line.
SourcePlace placeOf(const CompilerState& cs, const SourceSpan& span) {
    SourcePlace place;
    if (!span.known()) return place;
    int length = sourceLength(cs);
    int at = span.at >= 0 ? span.at : span.begin;
    if (at > length) at = length;
    int lineStart = 0;
    place.line = 1;
    for (int k = 0; k < at; ++k) {
        if (cs.source[k] == '\n') {
            ++place.line;
            lineStart = k + 1;
        }
    }
    place.column = at - lineStart + 1;
    int lineEnd = lineStart;
    while (lineEnd < length && cs.source[lineEnd] != '\n') ++lineEnd;
    // The CR is dropped only before an LF; at the end of a last line without LF it stays and
    // becomes a space below.
    if (lineEnd < length && lineEnd > lineStart && cs.source[lineEnd - 1] == '\r') --lineEnd;  // CR LF
    place.lineOffset = lineStart;
    place.lineText.assign(cs.source + lineStart, static_cast<size_t>(lineEnd - lineStart));
    // A lone CR is no line break to the lexer; shown, it would overwrite the line.
    for (char& c : place.lineText)
        if (c == '\r') c = ' ';
    place.begin = span.begin;
    // An empty span is widened to one byte, so end is greater than begin for a known place.
    place.end = span.end > span.begin ? span.end : span.begin + 1;
    return place;
}

// Shared end of both error reports: the list line goes out first, then the box, and errorCount
// rises last. CompileFilter stops on that count.
void report(CompilerState& cs, CompileMessage message, int listLineNumber, int selectBegin, int selectEnd) {
    std::string number = std::to_string(listLineNumber);
    message.kind = MessageKind::Error;
    message.listLine = "(" + number + ") ERROR: " + message.text;
    std::string box = "(" + number + ") " + message.text + "\n";
    if (!message.detail.empty()) box += message.detail + "\n";
    cs.sink->addListLine(message);
    int length = sourceLength(cs);
    // With 10 bytes of text, 8 to 12 is cut to 8 to 10, while a start at 10 selects nothing and
    // turns both ends into -1.
    if (selectBegin >= length) selectBegin = selectEnd = -1;
    if (selectEnd > length) selectEnd = length;
    cs.sink->showErrorBox(box, selectBegin, selectEnd);
    ++cs.errorCount;
}

}  // namespace

// When scanPos has not moved past the token's start, the end is set one byte after that start.
SourceSpan LexerSpan(const CompilerState& cs) {
    int end = cs.scanPos > cs.tokenBegin ? cs.scanPos : cs.tokenBegin + 1;
    return {cs.tokenBegin, end, cs.tokenBegin};
}

void ReportError(CompilerState& cs, const std::string& text, const SourceSpan& where) {
    CompileMessage message;
    message.text = text;
    message.place = placeOf(cs, where);
    int line = where.known() ? message.place.line : cs.line;
    report(cs, message, line, message.place.begin, message.place.end);
}

void ReportError(CompilerState& cs, const std::string& text) { ReportError(cs, text, LexerSpan(cs)); }

void ReportSyntaxError(CompilerState& cs, const std::string& detail, const SourceSpan& where) {
    CompileMessage message;
    message.text = "syntax error";
    message.detail = detail;
    message.place = placeOf(cs, where);
    // The place keeps pointing at the construct, so its line can differ from the number shown
    // here.
    report(cs, message, cs.line, cs.scanPos, cs.scanPos + 1);
}

void ReportHeapOverflow(CompilerState& cs) {
    if (!cs.heapOverflowReported) {
        cs.heapOverflowReported = true;
        ReportError(cs, "Memory heap overflow!");
    }
    // Set on each call, even when the message itself has already been given.
    cs.abort = true;
}

void AddMessage(CompilerState& cs, MessageKind kind, const std::string& text, const SourceSpan& where) {
    CompileMessage message;
    message.kind = kind;
    message.listLine = text;
    message.text = text;
    message.place = placeOf(cs, where);
    // Shows no box and leaves errorCount alone, so a warning does not fail the compile.
    cs.sink->addListLine(message);
}

void AddMessage(CompilerState& cs, MessageKind kind, const std::string& text) {
    AddMessage(cs, kind, text, LexerSpan(cs));
}

}  // namespace tessel
