// Node builders for the parser's rule actions: each copies the children into
// the TreeHeap and returns the new node as a value record.
#pragma once

#include <initializer_list>

#include "compiler/compiler_state.h"
#include "compiler/syntax_tree.h"

namespace tessel {

// A node of op whose children are heap copies of the given records.
SyntaxNode makeOperator(CompilerState& cs, int op, std::initializer_list<const SyntaxNode*> children);
// "-", "!" and "~": folded when the operand is directly a constant leaf.
SyntaxNode makeUnary(CompilerState& cs, int op, const SyntaxNode& operand);
// "goto" (no child) and label (the statement as child 0), carrying the label index.
SyntaxNode makeLabelled(CompilerState& cs, int op, int32_t label, const SyntaxNode* statement);
// Call of built-in function f with its argument expression.
SyntaxNode makeCall(CompilerState& cs, int32_t function, const SyntaxNode& arguments);

// node, placed in the source from first's start to last's end (either may be
// an empty statement without a place), pointing at `at`.
SyntaxNode placed(SyntaxNode node, const SyntaxNode& first, const SyntaxNode& last, const SyntaxNode& at);

}  // namespace tessel
