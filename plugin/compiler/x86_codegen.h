// The code generator: a recursive walk over a section tree that emits x86
// code leaving each node's value in a target register.
#pragma once

#include "compiler/compiler_state.h"
#include "compiler/syntax_tree.h"

namespace tessel {

// Emits code for node with its value in register target; nothing when the
// node is absent or empty, the code limit was exceeded, or an error was reported.
void GenerateNode(CompilerState& cs, const SyntaxNode* node, int target);

// Points every pending goto at its label; an undefined label is an error.
void ResolveGotos(CompilerState& cs);

}  // namespace tessel
