/*
 * Copies parser nodes and variable names into two arrays charged to one shared budget; a request
 * that would exceed it returns nullptr and changes nothing.
 */
#include "compiler/syntax_tree.h"

#include <cstring>

namespace tessel {

bool TreeHeap::reserve(int bytes) {
    // At most 1489 nodes (32758 bytes) pass this check, so neither array index can leave its
    // array.
    if (used_ + bytes > kCapacity) return false;
    if (!nodes_) {
        // Obtained on the first request of a compile, zero-filled.
        nodes_ = std::make_unique<SyntaxNode[]>(kCapacity / kNodeCost);
        names_ = std::make_unique<char[]>(kCapacity);
    }
    used_ += bytes;
    return true;
}

const SyntaxNode* TreeHeap::copyNode(const SyntaxNode& node) {
    if (!reserve(kNodeCost)) return nullptr;
    nodes_[nodeCount_] = node;
    return &nodes_[nodeCount_++];
}

const char* TreeHeap::copyName(std::string_view name) {
    int bytes = static_cast<int>(name.size()) + 1;
    if (!reserve(bytes)) return nullptr;
    char* out = &names_[namesUsed_];
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = '\0';
    namesUsed_ += bytes;
    return out;
}

// Pointers handed out earlier dangle after this.
void TreeHeap::release() {
    nodes_.reset();
    names_.reset();
    used_ = 0;
    nodeCount_ = 0;
    namesUsed_ = 0;
}

}  // namespace tessel
