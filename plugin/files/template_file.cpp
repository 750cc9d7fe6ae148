/*
 * Finds the parts of a template module that a standalone changes, and writes a changed copy.
 * ModuleReader parses the PE headers and maps addresses to file offsets; findPipl walks the
 * resource directory with it, and findPiplFields walks the properties found there.
 * locateTemplateAreas joins these into one TemplateAreas, on which the writers and
 * readTemplateTarget depend. makeStandalone and makeStandalone64 encode different blocks but share
 * writeStandalone, which checks its own result by locating the areas again.
 */
#include "files/template_file.h"

#include <algorithm>
#include <cstring>

#include "contracts/byte_order.h"
#include "files/embedded_block.h"

namespace tessel {
namespace {

constexpr uint32_t kPiplId = 16000;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint16_t kMachineI386 = 0x14C, kMachineAmd64 = 0x8664;

size_t blockSizeOf(BlockKind kind) { return kind == BlockKind::X64 ? block64::kSize : kBlockSize; }

// Bounds-checked reads of the file; every offset comes from the file itself.
class ModuleReader {
public:
    explicit ModuleReader(const std::vector<uint8_t>& file) : f_(file) {}
    // The second test subtracts instead of adding, so a huge offset or n cannot wrap round as
    // offset + n could.
    bool has(size_t offset, size_t n) const { return offset <= f_.size() && n <= f_.size() - offset; }
    // Outside the file a read gives 0, so code that must tell a real 0 from a file cut short asks
    // has() first.
    uint32_t u32(size_t offset) const { return has(offset, 4) ? loadLe32(f_.data() + offset) : 0; }
    uint16_t u16(size_t offset) const { return has(offset, 2) ? loadLe16(f_.data() + offset) : 0; }

    struct Section {
        char name[9] = {};
        uint32_t virtualAddress = 0, virtualSize = 0, rawOffset = 0, rawSize = 0;
    };

    // Has to succeed before the other methods have anything to give. Processor and header magic
    // must agree: i386 with PE32 (0x10B), x86-64 with PE32+ (0x20B).
    bool readHeaders(std::string& error) {
        if (!has(0, 64) || f_[0] != 'M' || f_[1] != 'Z') return fail(error, "it is not a Windows module");
        size_t pe = u32(0x3C);
        if (!has(pe, 24) || std::memcmp(f_.data() + pe, "PE\0\0", 4) != 0)
            return fail(error, "it is not a Windows module");
        uint16_t machine = u16(pe + 4);
        size_t sectionCount = u16(pe + 6);
        size_t optionalSize = u16(pe + 20);
        optional_ = pe + 24;
        uint16_t magic = u16(optional_);
        // The data directories start 96 bytes into a PE32 optional header and 112 bytes into a
        // PE32+ one. An unknown magic is refused on the next line, before this offset is used.
        size_t directories = magic == 0x20B ? optional_ + 112 : optional_ + 96;
        if (magic != 0x10B && magic != 0x20B) return fail(error, "its module header is unknown");
        if (machine == kMachineI386 && magic == 0x10B) {
            kind_ = BlockKind::X86;
        } else if (machine == kMachineAmd64 && magic == 0x20B) {
            kind_ = BlockKind::X64;
        } else {
            return fail(error, "it is a module for another processor than x86 or x86-64");
        }
        // Directory entries take 8 bytes each, so in a PE32 header the third one ends at 96 + 24 =
        // 120. With a shorter optional header resourceRva_ stays 0, which findPipl refuses.
        if (directories + 8 * (kResourceDirectoryIndex + 1) <= optional_ + optionalSize)
            resourceRva_ = u32(directories + 8 * kResourceDirectoryIndex);
        size_t table = optional_ + optionalSize;
        if (!has(table, 40 * sectionCount)) return fail(error, "its section table is cut short");
        for (size_t k = 0; k < sectionCount; ++k) {
            size_t p = table + 40 * k;
            Section s;
            std::memcpy(s.name, f_.data() + p, 8);
            s.virtualSize = u32(p + 8);
            s.virtualAddress = u32(p + 12);
            s.rawSize = u32(p + 16);
            s.rawOffset = u32(p + 20);
            sections_.push_back(s);
        }
        return true;
    }

    const Section* section(const char* name) const {
        for (const Section& s : sections_)
            if (std::strncmp(s.name, name, 8) == 0) return &s;
        return nullptr;
    }

    // The file offset of n bytes at a relative virtual address, or 0.
    size_t fileOffset(uint32_t rva, size_t n) const {
        // Example: a section at address 0x3000 has 0x400 raw bytes from file offset 0x1200, so
        // address 0x3010 maps to 0x1210. The n bytes must all lie in the section's raw data and in
        // the file, or the answer is 0.
        for (const Section& s : sections_) {
            if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize) continue;
            size_t offset = size_t{s.rawOffset} + (rva - s.virtualAddress);
            if (n > s.rawSize - (rva - s.virtualAddress) || !has(offset, n)) return 0;
            return offset;
        }
        return 0;
    }

    uint32_t resourceRva() const { return resourceRva_; }
    BlockKind kind() const { return kind_; }

private:
    static bool fail(std::string& error, const char* why) {
        error = why;
        return false;
    }
    const std::vector<uint8_t>& f_;
    size_t optional_ = 0;
    uint32_t resourceRva_ = 0;
    BlockKind kind_ = BlockKind::X86;
    std::vector<Section> sections_;
};

// One level of the resource directory: the entry whose name is `name`
// (when not null) or whose id is `id`, as its offset field; 0 when none.
uint32_t findResourceEntry(const ModuleReader& m, size_t root, size_t dir, const char* name, uint32_t id) {
    // The header takes 16 bytes and each entry 8. Both counts come from the file, so the loop also
    // ends at the first entry that lies outside it.
    size_t named = m.u16(dir + 12), ids = m.u16(dir + 14);
    for (size_t k = 0; k < named + ids; ++k) {
        size_t e = dir + 16 + 8 * k;
        if (!m.has(e, 8)) return 0;
        uint32_t key = m.u32(e);
        bool isNamed = (key & 0x80000000u) != 0;
        if (name && isNamed) {
            // The name's offset counts from the resource root, not from this directory. It leads
            // to a length word and that many UTF-16 units, which must match exactly, case
            // included.
            size_t s = root + (key & 0x7FFFFFFFu);
            size_t length = m.u16(s);
            if (length != std::strlen(name) || !m.has(s + 2, 2 * length)) continue;
            bool same = true;
            for (size_t c = 0; c < length && same; ++c) same = m.u16(s + 2 + 2 * c) == static_cast<uint8_t>(name[c]);
            if (same) return m.u32(e + 4);
        } else if (!name && !isNamed && key == id) {
            return m.u32(e + 4);
        } else if (!name && !isNamed && id == 0xFFFFFFFFu) {
            return m.u32(e + 4);  // the first entry, whatever its id (the language level)
        }
    }
    return 0;
}

// Goes down the three levels of the resource tree: type, item, language. The top bit of an offset
// field marks a further directory, so it must be set on the first two levels and clear on the
// last, where the offset leads to a 16-byte data entry.
bool findPipl(const ModuleReader& m, size_t& offset, size_t& size, std::string& error) {
    // One reason serves every failure below. It stays set on success too, so `error` has a meaning
    // only after false.
    error = "it has no PIPL resource 16000";
    size_t root = m.fileOffset(m.resourceRva(), 16);
    if (m.resourceRva() == 0 || root == 0) return false;
    uint32_t type = findResourceEntry(m, root, root, "PIPL", 0);
    if (!(type & 0x80000000u)) return false;
    uint32_t item = findResourceEntry(m, root, root + (type & 0x7FFFFFFFu), nullptr, kPiplId);
    if (!(item & 0x80000000u)) return false;
    uint32_t language = findResourceEntry(m, root, root + (item & 0x7FFFFFFFu), nullptr, 0xFFFFFFFFu);
    if (language == 0 || (language & 0x80000000u)) return false;
    size_t entry = root + language;
    if (!m.has(entry, 16)) return false;
    size = m.u32(entry + 4);
    // The data entry holds a module address, not an offset from the resource root. Asking for
    // `size` bytes refuses a resource that runs past its section or the file.
    offset = m.fileOffset(m.u32(entry), size);
    return offset != 0;
}

// The data offsets of the name and catg properties, each of 24 bytes, and
// the offset of the entry-point property's key.
bool findPiplFields(const ModuleReader& m, size_t pipl, size_t size, TemplateAreas& areas, std::string& error) {
    if (size < 10) {
        error = "its PIPL resource is cut short";
        return false;
    }
    size_t end = pipl + size;
    uint32_t count = m.u32(pipl + 6);
    size_t p = pipl + 10;
    bool haveName = false, haveCategory = false;
    int entries = 0;
    // A property has a 16-byte head, with its key at 4 and its data length at 12. The count and
    // the resource's end both bound the walk.
    for (uint32_t k = 0; k < count && p + 16 <= end; ++k) {
        uint32_t key = m.u32(p + 4);
        uint32_t length = m.u32(p + 12);
        size_t data = p + 16;
        // The loop's test keeps `data` at or before `end`, so this cannot wrap. An overlong
        // property stops the walk, and the fields found so far decide the result.
        if (length > end - data) break;
        bool isName = key == 0x6E616D65u, isCategory = key == 0x63617467u;  // 'name', 'catg'
        if ((isName || isCategory) && length != kPiplFieldSize) {
            error = std::string("its PIPL ") + (isName ? "name" : "category") +
                    " field is not the 24 bytes of a standalone template";
            return false;
        }
        if (isName) areas.name = data, haveName = true;
        if (isCategory) areas.category = data, haveCategory = true;
        // Both keys add to the same total, so one entry point of each kind gives 2 and is refused
        // below.
        if (key == kPiplEntryX86 || key == kPiplEntryX64) areas.entryKey = p + 4, ++entries;
        // Data is padded to a multiple of 4: a length of 5 moves on by 8, a length of 24 by 24.
        p = data + ((length + 3) & ~size_t{3});
    }
    if (!haveName || !haveCategory) {
        error = "its PIPL resource has no name or no category field";
        return false;
    }
    if (entries != 1) {
        error = entries == 0 ? "its PIPL resource names no entry point"
                             : "its PIPL resource names more than one entry point";
        return false;
    }
    return true;
}

}  // namespace

bool locateTemplateAreas(const std::vector<uint8_t>& file, TemplateAreas& areas, std::string& error) {
    ModuleReader m(file);
    if (!m.readHeaders(error)) return false;
    const ModuleReader::Section* section = m.section(kBlockSectionName);
    size_t blockSize = blockSizeOf(m.kind());
    // The block must fit the section both in the file and in memory, and its bytes must be present
    // before the version word is read.
    if (!section || section->rawSize < blockSize || section->virtualSize < blockSize ||
        !m.has(section->rawOffset, blockSize)) {
        error = "it has no filter block: it is not a standalone template";
        return false;
    }
    // The version word tells the kinds apart; the 32-bit block's writer leaves it 0.
    bool block64 = loadLe32(file.data() + section->rawOffset + block64::kVersionWord) == block64::kVersion;
    if (m.kind() == BlockKind::X64 && !block64) {
        error = "it is a 64-bit module whose filter block is not that of a 64-bit template";
        return false;
    }
    if (m.kind() == BlockKind::X86 && block64) {
        error = "it is a 32-bit module whose filter block is that of a 64-bit template";
        return false;
    }
    // Filled apart from `areas`, so a failure in the PIPL leaves the caller's value as it was.
    TemplateAreas found;
    found.block = section->rawOffset;
    found.kind = m.kind();
    size_t pipl = 0, size = 0;
    if (!findPipl(m, pipl, size, error) || !findPiplFields(m, pipl, size, found, error)) return false;
    areas = found;
    return true;
}

// "Blur" gives the byte 4, the four letters and a zero, and leaves the other 18 bytes alone. Text
// of 23 characters fills the field without a zero, and longer text is cut to 23.
void putPiplField(uint8_t* field, const char* text) {
    size_t n = std::strlen(text);
    if (n > kPiplFieldSize - 1) n = kPiplFieldSize - 1;
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text, n);
    if (n < kPiplFieldSize - 1) field[n + 1] = 0;
}

namespace {

// Writes the name, category and block (through writeBlock) into a copy of
// the template, then reads the result back: in a template whose tables lie
// inside the block or overlap the fields, one write spoils another.
template <typename WriteBlock>
bool writeStandalone(const std::vector<uint8_t>& templateFile, const TemplateAreas& areas, const FilterDefinition& def,
                     WriteBlock writeBlock, std::vector<uint8_t>& out, std::string& error) {
    out = templateFile;
    // One byte longer than the definition's fields and zeroed, so strlen finds an end even when a
    // field is full to its last byte.
    char name[sizeof def.filterName + 1] = {}, group[sizeof def.groupName + 1] = {};
    std::memcpy(name, def.filterName, sizeof def.filterName);
    std::memcpy(group, def.groupName, sizeof def.groupName);
    putPiplField(out.data() + areas.name, name);
    putPiplField(out.data() + areas.category, group);
    storeLe32(out.data() + areas.entryKey, areas.kind == BlockKind::X64 ? kPiplEntryX64 : kPiplEntryX86);
    uint8_t* written = out.data() + areas.block;
    writeBlock(written);
    TemplateAreas again;
    std::string ignored;
    uint32_t check = areas.kind == BlockKind::X64 ? block64CheckValue(written) : blockCheckValue(written);
    // The block's first word must equal the check value computed from the bytes now in `out`. The
    // length bytes are compared because the block is written after the fields and could have
    // overwritten them: a name of 30 characters must show 23.
    bool intact = locateTemplateAreas(out, again, ignored) && again.block == areas.block && again.name == areas.name &&
                  again.category == areas.category && again.entryKey == areas.entryKey && again.kind == areas.kind &&
                  loadLe32(written) == check && out[areas.name] == std::min<size_t>(std::strlen(name), 23) &&
                  out[areas.category] == std::min<size_t>(std::strlen(group), 23);
    if (!intact) {
        error = "its PIPL resource or its tables overlap the filter block";
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

bool makeStandalone(const std::vector<uint8_t>& templateFile, const FilterDefinition& def,
                    const FilterSettings& settings, std::vector<uint8_t>& out, std::string& error) {
    TemplateAreas areas;
    if (!locateTemplateAreas(templateFile, areas, error)) return false;
    if (areas.kind != BlockKind::X86) {
        error = "it is a 64-bit template, whose block holds 64-bit code";
        return false;
    }
    return writeStandalone(
        templateFile, areas, def, [&](uint8_t* block) { encodeBlock(def, settings, block); }, out, error);
}

bool readTemplateTarget(const std::vector<uint8_t>& templateFile, X64Abi& abi, X64Layout& layout, std::string& error) {
    TemplateAreas areas;
    if (!locateTemplateAreas(templateFile, areas, error)) return false;
    if (areas.kind != BlockKind::X64) {
        error = "it is a 32-bit template, whose block holds 32-bit code";
        return false;
    }
    if (!readBlock64Target(templateFile.data() + areas.block, abi, layout)) {
        error = "its filter block does not say which module its code runs in";
        return false;
    }
    return true;
}

bool makeStandalone64(const std::vector<uint8_t>& templateFile, const FilterDefinition& def,
                      const FilterSettings& settings, const X64Code& code, X64Abi abi, const X64Layout& layout,
                      std::vector<uint8_t>& out, std::string& error) {
    X64Abi templateAbi;
    X64Layout templateLayout;
    if (!readTemplateTarget(templateFile, templateAbi, templateLayout, error)) return false;
    // Code fits only the calling convention and layout it was compiled for, so both must equal
    // what this template's block names.
    if (templateAbi != abi || !(templateLayout == layout)) {
        error = "the 64-bit code was made for another template";
        return false;
    }
    TemplateAreas areas;
    // The result needs no test, as readTemplateTarget has just located the areas in the same
    // bytes.
    locateTemplateAreas(templateFile, areas, error);
    return writeStandalone(
        templateFile, areas, def, [&](uint8_t* block) { encodeBlock64(def, settings, code, abi, layout, block); }, out,
        error);
}

}  // namespace tessel
