/*
 * Builds syntax tree nodes bottom-up: the children go to the heap through makeOperator, while the
 * new node is returned by value and reaches the heap when it becomes a child itself.
 */
#include "compiler/parse_actions.h"

namespace tessel {
namespace {

// A heap copy, or nullptr once the heap is full.
const SyntaxNode* copyToHeap(CompilerState& cs, const SyntaxNode& node) {
    const SyntaxNode* copy = cs.heap.copyNode(node);
    if (!copy) ReportHeapOverflow(cs);
    return copy;
}

}  // namespace

// The pointers are dereferenced, so none may be null. After a heap overflow the slot holds null
// but still counts.
SyntaxNode makeOperator(CompilerState& cs, int op, std::initializer_list<const SyntaxNode*> children) {
    SyntaxNode node;
    node.kind = kNodeOperator;
    node.op = static_cast<int16_t>(op);
    int i = 0;
    for (const SyntaxNode* child : children) node.child[i++] = copyToHeap(cs, *child);
    node.count = static_cast<int16_t>(i);
    return node;
}

SyntaxNode makeUnary(CompilerState& cs, int op, const SyntaxNode& operand) {
    if (operand.kind == kNodeConstant) {
        SyntaxNode folded = operand;
        uint32_t v = static_cast<uint32_t>(operand.value);
        // Unsigned arithmetic makes negating -2147483648 wrap to itself instead of overflowing.
        if (op == kOpNegate)
            folded.value = static_cast<int32_t>(0u - v);
        else if (op == kOpNot)
            folded.value = v == 0 ? 1 : 0;
        else
            folded.value = static_cast<int32_t>(~v);
        return folded;
    }
    return makeOperator(cs, op, {&operand});
}

SyntaxNode makeLabelled(CompilerState& cs, int op, int32_t label, const SyntaxNode* statement) {
    SyntaxNode node = statement ? makeOperator(cs, op, {statement}) : makeOperator(cs, op, {});
    node.value = label;
    return node;
}

SyntaxNode makeCall(CompilerState& cs, int32_t function, const SyntaxNode& arguments) {
    return makeOperator(cs, kOpCallBase + function, {&arguments});
}

SyntaxNode placed(SyntaxNode node, const SyntaxNode& first, const SyntaxNode& last, const SyntaxNode& at) {
    SourceSpan& span = node.span;
    span = at.span;
    span.at = at.span.begin;
    for (const SyntaxNode* part : {&first, &last}) {
        // An empty statement has no position that could widen the span. For "a + b" at 0, the span
        // becomes 0 to 5, with at on the '+' at 2.
        if (!part->span.known()) continue;
        if (part->span.begin < span.begin) span.begin = part->span.begin;
        if (part->span.end > span.end) span.end = part->span.end;
    }
    return node;
}

}  // namespace tessel
