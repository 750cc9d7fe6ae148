/*
 * Ties a permit for threaded runs to the exact code it was found for. codeFingerprint hashes
 * lengths, entry offsets and code bytes, and currentPermit returns the stored permit only while a
 * fresh hash equals the recorded one. Replaced code therefore loses its permit without anyone
 * having to clear it.
 */
#include "contracts/parallel_permit.h"

#include "contracts/filter_definition.h"

namespace tessel {
namespace {

// FNV-1a, 32-bit.
constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t mix(uint32_t hash, uint32_t byte) { return (hash ^ byte) * kFnvPrime; }

uint32_t mixWord(uint32_t hash, int32_t word) {
    uint32_t w = static_cast<uint32_t>(word);
    // Low byte first, whatever the machine's byte order: 0x100 is mixed as 0, 1, 0, 0.
    for (int k = 0; k < 4; ++k) hash = mix(hash, (w >> (8 * k)) & 0xFF);
    return hash;
}

}  // namespace

uint32_t codeFingerprint(const FilterDefinition& def) {
    uint32_t hash = mixWord(kFnvOffset, def.codeLength);
    for (int32_t offset : def.entryOffsets) hash = mixWord(hash, offset);
    int32_t length = def.codeLength;
    // The raw length is already in the hash; this clamped copy only keeps the loop inside the
    // buffer.
    if (length < 0) length = 0;
    if (static_cast<size_t>(length) > def.codeBuffer.size()) length = static_cast<int32_t>(def.codeBuffer.size());
    const uint8_t* code = def.codeBuffer.data();
    for (int32_t k = 0; k < length; ++k) hash = mix(hash, code[k]);
#ifdef TESSEL_RECOMPILED_CODE
    // The code this build runs, which need not come from the same compile.
    const X64Code& native = def.x64Code;
    hash = mixWord(hash, native.length);
    for (int32_t offset : native.entryOffsets) hash = mixWord(hash, offset);
    hash = mixWord(hash, native.mainRowEntry);
    int32_t x64Length = native.length < 0 ? 0 : native.length;
    if (static_cast<size_t>(x64Length) > native.buffer.size()) x64Length = static_cast<int32_t>(native.buffer.size());
    for (int32_t k = 0; k < x64Length; ++k) hash = mix(hash, native.buffer.data()[k]);
#endif
    return hash;
}

ParallelPermit currentPermit(const FilterDefinition& def) {
    // These cheap tests come first because the fingerprint walks all the code.
    if (def.codeLength <= 0 || (!def.parallel.main && !def.parallel.pass1)) return ParallelPermit{};
    if (def.parallel.fingerprint != codeFingerprint(def)) return ParallelPermit{};
    return def.parallel;
}

}  // namespace tessel
