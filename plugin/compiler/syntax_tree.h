// The syntax tree: SyntaxNode is both the parser's value record and a tree
// node; TreeHeap is the per-compile bump allocator whose budget (22 bytes a
// node copy) bounds the size of a program.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace tessel {

enum NodeKind : int16_t {
    kNodeEmpty = 0,
    kNodeConstant = 1,
    kNodePredefined = 2,
    kNodeOperator = 3,
    kNodeFunctionName = 4,
    kNodeUserVariable = 5,
};

enum NodeOp : int16_t {
    kOpNone = 0,
    kOpSequence,  // ";" statement lists
    kOpComma,
    kOpParen,
    kOpAdd,
    kOpSub,
    kOpMul,
    kOpDiv,
    kOpMod,
    kOpLess,
    kOpGreater,
    kOpLessEqual,
    kOpGreaterEqual,
    kOpEqual,
    kOpNotEqual,
    kOpAndAnd,
    kOpOrOr,
    kOpAnd,
    kOpOr,
    kOpXor,
    kOpShl,
    kOpShr,
    kOpConditional,
    kOpAssign,
    kOpAddAssign,
    kOpSubAssign,
    kOpMulAssign,
    kOpDivAssign,
    kOpAndAssign,
    kOpOrAssign,
    kOpXorAssign,
    kOpNegate,
    kOpNot,
    kOpComplement,
    kOpIncrement,
    kOpDecrement,
    kOpIf,
    kOpWhile,
    kOpFor,
    kOpBreak,
    kOpContinue,
    kOpGoto,
    kOpLabel,
    kOpMcx86,
    kOpCallBase = 1024,  // call of built-in f: op = 1024 + f
};

// Where a construct is in the source text: the bytes [begin, end) and the
// one a message points at (an operator, a name); -1 when unknown.
struct SourceSpan {
    int32_t begin = -1;
    int32_t end = -1;
    int32_t at = -1;

    bool known() const { return begin >= 0; }
};

struct SyntaxNode {
    int16_t kind = kNodeEmpty;
    int16_t op = kOpNone;
    int16_t count = 0;
    // Constant value, variable byte offset, function index or label index.
    int32_t value = 0;
    const SyntaxNode* child[4] = {};
    SourceSpan span;  // for messages only: the code never depends on it

    bool isEmpty() const { return kind == kNodeEmpty; }
    bool isOperator() const { return kind == kNodeOperator; }
    bool isVariable() const { return kind == kNodePredefined || kind == kNodeUserVariable; }
};

class TreeHeap {
public:
    static constexpr int kCapacity = 32768;
    // What a node costs of the budget: three 16-bit and four 32-bit fields
    // (its source span is not counted, so the size limit stays where it was).
    static constexpr int kNodeCost = 22;

    // A heap copy of node, or nullptr when the budget is exhausted.
    const SyntaxNode* copyNode(const SyntaxNode& node);
    // A heap copy of a user-variable name (costs its length plus one), or nullptr.
    const char* copyName(std::string_view name);
    void release();
    int used() const { return used_; }

private:
    bool reserve(int bytes);

    int used_ = 0;
    std::unique_ptr<SyntaxNode[]> nodes_;
    int nodeCount_ = 0;
    std::unique_ptr<char[]> names_;
    int namesUsed_ = 0;
};

}  // namespace tessel
