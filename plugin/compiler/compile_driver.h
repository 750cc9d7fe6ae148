// The compile driver: turns the definition's source text into the four code
// sections, entry offsets, variable-use flags and run options.
#pragma once

#include <string>

#include "contracts/filter_definition.h"

namespace tessel {

constexpr int kCodeLimit = 12283;  // bytes of code the generator may write

enum class MessageKind { Progress, Warning, Error };

// Where a message points in the source text: the line and column (from 1)
// of the byte it is about, that line's text, and the construct's bytes
// [begin, end). Line 0 when the message is about no place in the text.
struct SourcePlace {
    int line = 0;
    int column = 0;
    int begin = -1;
    int end = -1;
    int lineOffset = 0;    // where the line begins in the text
    std::string lineText;  // without its line break
};

struct CompileMessage {
    MessageKind kind = MessageKind::Progress;
    // The entry exactly as the message list shows it ("(%d) ERROR: %s" for errors).
    std::string listLine;
    std::string text;    // the bare message
    std::string detail;  // a syntax error's explanation, the list's next entry; or empty
    SourcePlace place;
};

// Where compile messages go: the code definition dialog's list and error box,
// or the command line's stdout and stderr.
class CompilerMessageSink {
public:
    virtual ~CompilerMessageSink() = default;
    // AddMessage with no text: the list is emptied.
    virtual void clearList() = 0;
    virtual void addListLine(const CompileMessage& message) = 0;
    // The "Tessaline Error" box: boxText is "(%d) %s\n"; [selectBegin,
    // selectEnd) is what the source field selects: the construct, or for a
    // syntax error the character at the scan position. -1 when it lies
    // outside the text.
    virtual void showErrorBox(const std::string& boxText, int selectBegin, int selectEnd) = 0;
};

// What a compile makes: the 32-bit code that files store, and in a 64-bit
// build also the x86-64 code that build runs (definition.x64Code).
enum class CompileTargets { StoredAndRunnable, StoredOnly };

// 0 compiled, -1 failed, 1 the source text is empty (nothing else happens).
// Sets state.compiledOk and state.scanOffset; fills the code fields of
// state.definition.
int CompileFilter(FilterState& state, CompilerMessageSink& sink,
                  CompileTargets targets = CompileTargets::StoredAndRunnable);

// A compile that also makes x86-64 code for a module other than this build
// (a 64-bit standalone filter, written by any build): its calling convention
// and its run context's layout. The stored code is made as by StoredOnly.
struct ForeignX64Target {
    X64Abi abi;
    X64Layout layout;
    X64Code& code;
};
int CompileFilter(FilterState& state, CompilerMessageSink& sink, const ForeignX64Target& foreign);

// "Generated machine code size: %d bytes (%d%% of %d)" for a code length.
std::string codeSizeMessage(int codeLength);

}  // namespace tessel
