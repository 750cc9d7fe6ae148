// The block that carries one compiled filter inside a standalone plug-in:
// 5500 bytes with the texts, the code of the four sections, the used-variable
// flags, the controls and the options, closed by a check value over bytes 4
// to 5499. The writer fills it from a compiled definition; the standalone
// reads it back at load. Portable: no file and no window here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filter_definition.h"

namespace tessel {

constexpr size_t kBlockSize = 5500;
constexpr int32_t kBlockCodeSize = 4096;

// Byte offsets inside the block.
namespace block {
constexpr size_t kCheckValue = 0;
constexpr size_t kReserved = 4;
constexpr size_t kGroupName = 8;        // 24 bytes
constexpr size_t kFilterName = 32;      // 24 bytes
constexpr size_t kDescription = 56;     // 48 bytes
constexpr size_t kCopyright = 104;      // 128 bytes
constexpr size_t kHelpFile = 232;       // 256 bytes
constexpr size_t kEntries = 488;        // main, pass1, init, init1
constexpr size_t kCode = 504;           // 4096 bytes
constexpr size_t kCodeLength = 4600;
constexpr size_t kVariableUse = 4604;   // 140 bytes
constexpr size_t kColourCount = 4744;
constexpr size_t kColours = 4748;       // 8 x uint32
constexpr size_t kCoordinateCount = 4780;
constexpr size_t kCoordinate = 4784;    // x, y
constexpr size_t kControls = 4792;      // 16 x 44 bytes
constexpr size_t kRunOptions = 5496;
}  // namespace block

// The definition's entryOffsets index stored at each of the block's four
// entry words: the block keeps main, pass1, init, init1.
constexpr int kBlockEntryOrder[kSectionCount] = {kEntryMain, kEntryPass1, kEntryInit, kEntryInit1};

// The check value over bytes 4 to 5499 of a block.
uint32_t blockCheckValue(const uint8_t* block);

// Whether a help file name may be opened from the standalone's folder: empty,
// or a document (.htm, .html, .txt, .pdf) inside that folder (no drive, no
// scheme, no root, no ".." step). The shell opens whatever it is given, so a
// program or a path elsewhere is never passed to it.
bool isSafeHelpName(const char* name);

// What stands in the way of embedding a definition, and what the standalone
// will not show of it.
struct EmbedReport {
    std::vector<std::string> refusals;  // any one of these: no standalone
    std::vector<std::string> warnings;  // said, and the standalone is written
};
EmbedReport checkEmbeddable(const FilterDefinition& def);

// Fills the 5500 bytes of `out` from a definition that checkEmbeddable did
// not refuse, with the colours of `settings`, the coordinate unset, and the
// check value written last.
void encodeBlock(const FilterDefinition& def, const FilterSettings& settings, uint8_t* out);

// The filter of a block as the standalone runs it: the definition (code
// copied into its code buffer), the colours, and the one coordinate.
struct EmbeddedFilter {
    FilterDefinition definition;
    uint32_t colours[kColourCount] = {};
    CoordinatePair coordinate;
};

// Reads a block back. False, with `out` untouched, when the check value
// does not match or a field lies outside what the writer produces (an entry
// or code length beyond the code area, a text without its terminator).
bool decodeBlock(const uint8_t* block, EmbeddedFilter& out);

}  // namespace tessel
