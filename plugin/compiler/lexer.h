// The lexer: turns the source text into tokens for the parser, marks the
// predefined variables each section uses, registers user variables and
// labels, and applies the options statement to runOptions.
#pragma once

#include "compiler/compiler_state.h"
#include "compiler/syntax_tree.h"

namespace tessel {

// The next token for the parser (a parser token code, a character, or -1
// after "Identifier too long"); value receives the token's value record.
int ScanToken(CompilerState& cs, SyntaxNode& value);

// Reads an options statement after "!{"; 0 when it ended at its "}", 1 after an error.
int ReadOptions(CompilerState& cs);

}  // namespace tessel
