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

#include "contracts/filter_definition.h"
#include "contracts/x64_code.h"

namespace tessel {

constexpr size_t kBlockSize = 5500;
constexpr int32_t kBlockCodeSize = 4096;

// Byte offsets inside the block.
namespace block {
constexpr size_t kCheckValue = 0;
constexpr size_t kReserved = 4;
constexpr size_t kGroupName = 8;     // 24 bytes
constexpr size_t kFilterName = 32;   // 24 bytes
constexpr size_t kDescription = 56;  // 48 bytes
constexpr size_t kCopyright = 104;   // 128 bytes
constexpr size_t kHelpFile = 232;    // 256 bytes
constexpr size_t kEntries = 488;     // main, pass1, init, init1
constexpr size_t kCode = 504;        // 4096 bytes
constexpr size_t kCodeLength = 4600;
constexpr size_t kVariableUse = 4604;  // 140 bytes
constexpr size_t kColourCount = 4744;
constexpr size_t kColours = 4748;  // 8 x uint32
constexpr size_t kCoordinateCount = 4780;
constexpr size_t kCoordinate = 4784;  // x, y
constexpr size_t kControls = 4792;    // 16 x 44 bytes
constexpr size_t kRunOptions = 5496;
}  // namespace block

// The block of a 64-bit standalone (tesselstand64.tpl), whose code is
// x86-64 code made for that template. Its texts and entries lie where the
// 32-bit block has them; its code area is larger, and it says which kind it
// is and which module its code was made for. Offsets, sizes in bytes:
//
//      0     4  check value over bytes 4 to 34687 (the 32-bit block's sum)
//      4     4  version word block64::kVersion, "TS64" (never the 32-bit
//               block's reserved word, which its writer leaves 0)
//      8   480  group, name, description, copyright, help file: as 32-bit
//    488    16  entries main, pass1, init, init1 into the code area
//    504     4  row entry: the main section over a row of pixels, -1 none
//    508     4  code length, 1 to 32768 (x86-64 code is larger)
//    512     4  calling convention of the code: 1 Microsoft x64, 2 System V
//    516     4  n, the number of layout words (kX64LayoutWords), at most 126
//    520  4 n   the template's run context: the offsets from the
//               VariableBlock of the fields the code reads, in X64Layout's
//               order; the template as built carries its own, the writer
//               compiles for them and keeps them, and the standalone runs
//               the code only when they are its own; zeros up to 1024
//   1024 32768  code; bytes after it are 0
//  33792   140  used-variable flags
//  33932     4  colour count
//  33936    32  8 custom colours
//  33968     4  coordinate count
//  33972     8  custom coordinate x, y
//  33980   704  16 control slots of 44 bytes
//  34684     4  options word
namespace block64 {
constexpr size_t kSize = 34688;
constexpr int32_t kCodeSize = 32768;
constexpr uint32_t kVersion = 0x34365354;  // bytes 'T' 'S' '6' '4'
constexpr size_t kVersionWord = 4;
constexpr size_t kRowEntry = 504;
constexpr size_t kCodeLength = 508;
constexpr size_t kAbi = 512;
constexpr size_t kLayoutCount = 516;
constexpr size_t kLayout = 520;  // kLayoutCount words
constexpr int kLayoutRoom = 126;
constexpr size_t kCode = 1024;
constexpr size_t kVariableUse = 33792;
constexpr size_t kColourCount = 33932;
constexpr size_t kColours = 33936;
constexpr size_t kCoordinateCount = 33968;
constexpr size_t kCoordinate = 33972;
constexpr size_t kControls = 33980;
constexpr size_t kRunOptions = 34684;
constexpr uint32_t kAbiMicrosoft = 1, kAbiSystemV = 2;
static_assert(kX64LayoutWords <= kLayoutRoom && kLayout + 4 * kLayoutRoom == kCode &&
              kCode + kCodeSize == kVariableUse && kRunOptions + 4 == kSize);
}  // namespace block64

// The two kinds of block, as the template's module says (its machine) and
// its block confirms (the version word).
enum class BlockKind { X86, X64 };

// The section stored at each of the block's four entry words: the block
// keeps main, pass1, init, init1.
constexpr Section kBlockEntryOrder[kSectionCount] = {Section::Main, Section::Pass1, Section::Init, Section::Init1};

// The check value over bytes 4 to 5499 of a block.
uint32_t blockCheckValue(const uint8_t* block);

// The check value over bytes 4 to 34687 of a 64-bit block.
uint32_t block64CheckValue(const uint8_t* block);

// The code target a 64-bit block names: false when the version word is not
// that of a 64-bit block or the convention or an offset is none a module
// can have. Read from a template before its block is written.
bool readBlock64Target(const uint8_t* block, X64Abi& abi, X64Layout& layout);

// The words of a 64-bit block that say what it is, as the template carries
// them before any filter is written: version, convention and layout, the
// rest zero (so its check value does not match).
constexpr void markBlock64(uint8_t* block, X64Abi abi, const X64Layout& layout) {
    auto put = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) block[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    put(block64::kVersionWord, block64::kVersion);
    put(block64::kAbi, abi == X64Abi::Microsoft ? block64::kAbiMicrosoft : block64::kAbiSystemV);
    put(block64::kLayoutCount, kX64LayoutWords);
    int32_t words[kX64LayoutWords] = {};
    layoutToWords(layout, words);
    for (int k = 0; k < kX64LayoutWords; ++k) put(block64::kLayout + 4 * k, static_cast<uint32_t>(words[k]));
}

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
// The code limit checked is the 32-bit block's for X86; for X64 the 64-bit
// code, compiled later for the template, is checked by encodeBlock64's caller.
EmbedReport checkEmbeddable(const FilterDefinition& def, BlockKind kind = BlockKind::X86);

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

// Fills a 64-bit block: the texts, controls, flags and options from the
// definition as encodeBlock does, the x86-64 code `code` (at most
// kCodeSize bytes, made for abi and layout), and those two; check value last.
void encodeBlock64(const FilterDefinition& def, const FilterSettings& settings, const X64Code& code, X64Abi abi,
                   const X64Layout& layout, uint8_t* out);

// Reads a block back. False, with `out` untouched, when the check value
// does not match or a field lies outside what the writer produces (an entry
// or code length beyond the code area, a text without its terminator).
bool decodeBlock(const uint8_t* block, EmbeddedFilter& out);

// Reads a 64-bit block back for the module that runs it, whose calling
// convention and run-context layout are abi and layout: the filter into
// `out` (its codeLength is the 64-bit code's), the code and entries into
// `code`. False, with nothing written, as decodeBlock, and when the block is
// no 64-bit block (its version word) or its code was made for another
// convention or layout.
bool decodeBlock64(const uint8_t* block, EmbeddedFilter& out, X64Code& code, X64Abi abi, const X64Layout& layout);

}  // namespace tessel
