// The byte layout shared by library module files and interchange files: a
// magic, the source text ended by 0x1A, "mC", the code with its entry offsets,
// then the fixed-width fields of the definition. Version 1.08 is written;
// 1.06 and 1.07 are read too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "contracts/filter_definition.h"

namespace tessel {

enum class DefinitionFileKind { Module, Interchange };

constexpr char kModuleMagic[] = "//Tesln1.08\n";     // 12 bytes
constexpr char kInterchangeMagic[] = "//TSI1.08\n";  // 10 bytes
constexpr char kCodeMarker[] = "mC";
constexpr char kEndOfText = 0x1A;
constexpr int kMaxFileText = kSourceTextSize - 1;  // 16383 characters before the 0x1A

// Bytes after the code in a version-1.08 file.
constexpr size_t kFixedTailSize = 140 + 4 + 704 + 4 + 4 + 512 + 64 + 64 + 256 + 24 + 24 + 48 + 128 + 256;
// No valid file is longer; readers ignore anything after this.
constexpr size_t kMaxDefinitionFileSize = 12 + kMaxFileText + 1 + 2 + 4 + 16 + kCodeBufferSize + kFixedTailSize;

size_t magicSize(DefinitionFileKind kind);

// The complete version-1.08 file of a definition.
std::vector<uint8_t> encodeDefinitionFile(DefinitionFileKind kind, const FilterDefinition& def);

enum DecodeStatus {
    kDecodeForeign,   // the file's magic is not of this kind: nothing was read
    kDecodeUnusable,  // unknown version, no "mC", or code and text outside their limits:
                      // sourceText holds the text read so far, nothing else changed
    kDecodeLoaded,    // every field of the file's version was read (see decodeDefinitionFile)
};

// The code part of a file, kept apart from the definition until the caller
// decides that it may run.
struct DecodedCode {
    int32_t length = 0;
    int32_t entryOffsets[kSectionCount] = {};
    std::vector<uint8_t> bytes;
};

// Reads a file image over def. The text, variableUse, runOptions, controls
// and counts are replaced (a file that ends inside a field leaves the bytes
// it lacks as they were; one that ends inside the controls resets them), the
// fields the file's version lacks follow the kind's rules: a module zeroes
// selector, defaults and background of version 1.06, an interchange file
// leaves them; both keep the five descriptive texts of versions 1.06 and
// 1.07. codeLength, entryOffsets and codeBuffer are not touched: the code
// goes to `code`, to be committed with commitCode. A code length above 12288,
// an entry offset outside the code, a file that ends before its code does,
// or a text without 0x1A within 16383 bytes make the file unusable.
DecodeStatus decodeDefinitionFile(DefinitionFileKind kind, const uint8_t* data, size_t size, FilterDefinition& def,
                                  CoordinatePair (&coordinates)[kCoordinateCount], DecodedCode& code);

// Makes decoded code the definition's code.
void commitCode(FilterDefinition& def, const DecodedCode& code);

// Gives the definition the empty program: every section a single near return.
void clearCode(FilterDefinition& def);

}  // namespace tessel
