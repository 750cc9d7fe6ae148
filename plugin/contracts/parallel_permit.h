// Whether a compiled filter's per-pixel sections may run on several threads:
// the compiler's finding from the syntax tree, kept in memory with the code
// it was made for. Files never store it; code that arrives any other way
// (a library, an interchange file) has no permit and runs on one thread.
#pragma once

#include <cstdint>

namespace tessel {

struct FilterDefinition;

struct ParallelPermit {
    bool main = false;   // the main section carries nothing from one pixel to the next
    bool pass1 = false;  // nor does pass1, and nothing after it sees what it leaves
    // The stored code the finding belongs to (codeFingerprint).
    uint32_t fingerprint = 0;
};

// A hash of the stored code, its length and its entry offsets.
uint32_t codeFingerprint(const FilterDefinition& def);

// The permit, when it was made for the code the definition now holds;
// otherwise one that allows nothing.
ParallelPermit currentPermit(const FilterDefinition& def);

}  // namespace tessel
