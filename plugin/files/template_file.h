// The standalone template file and the standalone written from it. The
// template is a Windows module, 32-bit (tesselstand.tpl) or 64-bit
// (tesselstand64.tpl); the three areas a standalone changes are found
// through the module's own tables, never at fixed offsets:
// - the filter block is the whole of the section named kBlockSectionName:
//   a 32-bit block in a module for i386, a 64-bit block (which says so in
//   its version word) in a module for x86-64,
// - the name and category fields are the data of the `name` and `catg`
//   properties of the PIPL resource 16000, found through the resource
//   directory; both must be the fixed 24-byte fields of a template,
// - the key of the PIPL's one entry-point property: a host looks for the
//   one of its own processor (`wx86` for i386, `8664` for x86-64), so a
//   standalone gets the key of its module's processor whatever the
//   template carried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/filter_definition.h"
#include "files/embedded_block.h"

namespace tessel {

constexpr char kBlockSectionName[] = ".tsblock";  // 8 characters: a section name's full width
constexpr size_t kPiplFieldSize = 24;
// The PIPL keys of the entry point's name: 'wx86' for i386 modules, '8664' for x86-64 ones.
constexpr uint32_t kPiplEntryX86 = 0x77783836u, kPiplEntryX64 = 0x38363634u;

// File offsets of the three areas.
struct TemplateAreas {
    size_t block = 0;
    size_t name = 0;
    size_t category = 0;
    size_t entryKey = 0;
    BlockKind kind = BlockKind::X86;
};

// Finds the areas; false with a reason in `error` when the file is no
// template (not a module, no block section, no PIPL, fields not 24 bytes,
// no entry-point property or one of each kind, a block of the other kind
// than the module's processor).
bool locateTemplateAreas(const std::vector<uint8_t>& file, TemplateAreas& areas, std::string& error);

// A PIPL name or category field: length byte, text, a zero while it is
// shorter than 23, and the rest of the 24 bytes as they were.
void putPiplField(uint8_t* field, const char* text);

// The standalone image: a copy of the template with the name, category and
// block filled from the definition (and the colours of `settings`). False
// with the reason in `error` when the template is no template; the caller
// has checked the definition with checkEmbeddable.
bool makeStandalone(const std::vector<uint8_t>& templateFile, const FilterDefinition& def,
                    const FilterSettings& settings, std::vector<uint8_t>& out, std::string& error);

// What the code of a 64-bit template's standalone must be made for: the
// calling convention and run-context layout its block names. False with the
// reason when the file is no 64-bit template.
bool readTemplateTarget(const std::vector<uint8_t>& templateFile, X64Abi& abi, X64Layout& layout, std::string& error);

// The same for a 64-bit template: `code` is the filter's x86-64 code, made
// for readTemplateTarget's abi and layout (refused otherwise).
bool makeStandalone64(const std::vector<uint8_t>& templateFile, const FilterDefinition& def,
                      const FilterSettings& settings, const X64Code& code, X64Abi abi, const X64Layout& layout,
                      std::vector<uint8_t>& out, std::string& error);

}  // namespace tessel
