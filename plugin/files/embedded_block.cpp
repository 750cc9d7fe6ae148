#include "files/embedded_block.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "contracts/byte_order.h"

namespace tessel {
namespace {

// The check value's constants; writer and reader share them.
constexpr uint32_t kCheckSeed = 0x54534C4E;  // "TSLN"
constexpr unsigned kCheckShift = 5;
constexpr unsigned kCheckStep = 3;

struct TextField {
    const char* what;
    size_t offset, width;
};

size_t textLength(const char* text, size_t width) {
    const void* end = std::memchr(text, '\0', width);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : width;
}

// Copies a text into a fixed field: the text, its terminator, zeros after.
void putText(uint8_t* field, size_t width, const char* text, size_t textWidth) {
    std::memset(field, 0, width);
    size_t n = textLength(text, textWidth);
    if (n >= width) n = width - 1;  // checkEmbeddable refuses this case
    std::memcpy(field, text, n);
}

bool terminated(const uint8_t* field, size_t width) { return std::memchr(field, '\0', width) != nullptr; }

void getText(char* to, size_t toWidth, const uint8_t* field, size_t width) {
    std::memset(to, 0, toWidth);
    size_t n = textLength(reinterpret_cast<const char*>(field), width);
    if (n >= toWidth) n = toWidth - 1;
    std::memcpy(to, field, n);
}

int32_t loadInt(const uint8_t* p) { return static_cast<int32_t>(loadLe32(p)); }
void storeInt(uint8_t* p, int32_t v) { storeLe32(p, static_cast<uint32_t>(v)); }

std::string format(const char* pattern, long value) {
    char text[200];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

uint32_t checkValueOver(const uint8_t* block, size_t size) {
    uint32_t sum = kCheckSeed;
    unsigned shift = kCheckShift;
    for (size_t i = 4; i < size; ++i) {
        uint32_t v = static_cast<uint32_t>(block[i]) + static_cast<uint32_t>(i);
        unsigned s = shift % 32;
        sum ^= s == 0 ? v : (v << s | v >> (32 - s));
        shift += kCheckStep;
    }
    return sum;
}

// Where the fields after the code lie: the two kinds of block differ only
// in their code area, so the fields behind it move.
struct TailFields {
    size_t code, variableUse, colourCount, colours, coordinateCount, coordinate, controls, runOptions;
};
constexpr TailFields kTail32 = {block::kCode,     block::kVariableUse,     block::kColourCount,
                                block::kColours,  block::kCoordinateCount, block::kCoordinate,
                                block::kControls, block::kRunOptions};
constexpr TailFields kTail64 = {block64::kCode,     block64::kVariableUse,     block64::kColourCount,
                                block64::kColours,  block64::kCoordinateCount, block64::kCoordinate,
                                block64::kControls, block64::kRunOptions};

// Everything but the code, its length and the check value.
void encodeFields(const TailFields& t, const FilterDefinition& def, const FilterSettings& settings,
                  const int32_t* entryOffsets, uint8_t* out) {
    putText(out + block::kGroupName, 24, def.groupName, sizeof def.groupName);
    putText(out + block::kFilterName, 24, def.filterName, sizeof def.filterName);
    putText(out + block::kDescription, 48, def.description, sizeof def.description);
    putText(out + block::kCopyright, 128, def.copyrightText, sizeof def.copyrightText);
    putText(out + block::kHelpFile, 256, def.helpFile, sizeof def.helpFile);
    for (int k = 0; k < kSectionCount; ++k)
        storeInt(out + block::kEntries + 4 * k, entryOffsets[entryIndex(kBlockEntryOrder[k])]);
    std::memcpy(out + t.variableUse, def.variableUse, sizeof def.variableUse);
    storeInt(out + t.colourCount, def.colourCount);
    for (int k = 0; k < kColourCount; ++k) storeLe32(out + t.colours + 4 * k, settings.colours[k]);
    storeInt(out + t.coordinateCount, def.coordinateCount);
    storeInt(out + t.coordinate, -1);
    storeInt(out + t.coordinate + 4, -1);
    for (int k = 0; k < kControlSlotCount; ++k) {
        const ControlSlot& slot = def.controls[k];
        uint8_t* p = out + t.controls + 44 * k;
        putText(p, 32, slot.label, sizeof slot.label);
        storeInt(p + 32, slot.enabled);
        storeInt(p + 36, slot.lo);
        storeInt(p + 40, slot.hi);
    }
    storeLe32(out + t.runOptions, def.runOptions);
}

// Checks the texts, the code length and the entries; the entries in the
// definition's order into `entries`.
bool validFields(const uint8_t* in, int32_t length, int32_t codeSize, int32_t* entries) {
    const size_t textFields[][2] = {{block::kGroupName, 24},
                                    {block::kFilterName, 24},
                                    {block::kDescription, 48},
                                    {block::kCopyright, 128},
                                    {block::kHelpFile, 256}};
    for (const auto& field : textFields)
        if (!terminated(in + field[0], field[1])) return false;
    if (length <= 0 || length > codeSize) return false;
    for (int k = 0; k < kSectionCount; ++k) {
        int32_t& entry = entries[entryIndex(kBlockEntryOrder[k])];
        entry = loadInt(in + block::kEntries + 4 * k);
        if (entry < 0 || entry >= length) return false;
    }
    return true;
}

// Everything but the code: into the definition.
void decodeFields(const TailFields& t, const uint8_t* in, EmbeddedFilter& out) {
    FilterDefinition& def = out.definition;
    getText(def.groupName, sizeof def.groupName, in + block::kGroupName, 24);
    getText(def.filterName, sizeof def.filterName, in + block::kFilterName, 24);
    getText(def.description, sizeof def.description, in + block::kDescription, 48);
    getText(def.copyrightText, sizeof def.copyrightText, in + block::kCopyright, 128);
    getText(def.helpFile, sizeof def.helpFile, in + block::kHelpFile, 256);
    std::memcpy(def.variableUse, in + t.variableUse, sizeof def.variableUse);
    def.colourCount = loadInt(in + t.colourCount);
    for (int k = 0; k < kColourCount; ++k) out.colours[k] = loadLe32(in + t.colours + 4 * k);
    def.coordinateCount = loadInt(in + t.coordinateCount);
    out.coordinate = CoordinatePair{loadInt(in + t.coordinate), loadInt(in + t.coordinate + 4)};
    for (int k = 0; k < kControlSlotCount; ++k) {
        ControlSlot& slot = def.controls[k];
        const uint8_t* p = in + t.controls + 44 * k;
        getText(slot.label, sizeof slot.label, p, 32);
        slot.enabled = loadInt(p + 32);
        slot.lo = loadInt(p + 36);
        slot.hi = loadInt(p + 40);
    }
    def.runOptions = loadLe32(in + t.runOptions);
}

}  // namespace

uint32_t blockCheckValue(const uint8_t* block) { return checkValueOver(block, kBlockSize); }

uint32_t block64CheckValue(const uint8_t* block) { return checkValueOver(block, block64::kSize); }

bool isSafeHelpName(const char* name) {
    std::string text(name, textLength(name, 256));
    if (text.empty()) return true;
    if (text.find(':') != std::string::npos || text[0] == '\\' || text[0] == '/') return false;
    size_t start = 0;
    while (start <= text.size()) {  // every step of the path, between separators
        size_t end = text.find_first_of("\\/", start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    size_t dot = text.rfind('.');
    size_t slash = text.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = text.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "htm" || extension == "html" || extension == "txt" || extension == "pdf";
}

EmbedReport checkEmbeddable(const FilterDefinition& def, BlockKind kind) {
    EmbedReport report;
    const TextField texts[] = {
        {"name", 0, sizeof def.filterName},         {"group", 0, sizeof def.groupName},
        {"description", 0, sizeof def.description}, {"copyright text", 0, sizeof def.copyrightText},
        {"help file name", 0, sizeof def.helpFile},
    };
    const char* values[] = {def.filterName, def.groupName, def.description, def.copyrightText, def.helpFile};
    for (size_t k = 0; k < std::size(texts); ++k) {
        size_t n = textLength(values[k], texts[k].width);
        if (n >= texts[k].width)
            report.refusals.push_back("The " + std::string(texts[k].what) + " is longer than the " +
                                      std::to_string(texts[k].width - 1) + " characters a standalone filter holds.");
    }
    if (std::memchr(def.filterName, '\\', textLength(def.filterName, sizeof def.filterName)))
        report.refusals.push_back("Name must not contain Backslash characters (\\)");
    if (std::memchr(def.groupName, '\\', textLength(def.groupName, sizeof def.groupName)))
        report.refusals.push_back("Class must not contain Backslash characters (\\)");
    if (!isSafeHelpName(def.helpFile))
        report.refusals.push_back(
            "The help file must be a document (.htm, .html, .txt or .pdf) in the standalone "
            "filter's folder or below it.");
    if (kind == BlockKind::X86 && def.codeLength > kBlockCodeSize) {
        report.refusals.push_back(
            format("The filter's code is %ld bytes long; a standalone filter holds at most "
                   "4096 bytes of code.",
                   def.codeLength));
    } else if (def.codeLength <= 0) {
        report.refusals.push_back("The filter has no compiled code.");
    } else {
        for (int32_t offset : def.entryOffsets)
            if (offset < 0 || offset >= def.codeLength) {
                report.refusals.push_back("The filter's compiled code is damaged: a section starts outside it.");
                break;
            }
    }

    if (def.controls[kSelectorSlot].enabled)
        report.warnings.push_back("The standalone filter shows no selector; sel() gives 0 in it.");
    if (def.controls[checkBoxSlot(3)].enabled)
        report.warnings.push_back("The standalone filter shows no check box 3; it stays off.");
    for (int k = 0; k < kSliderCount; ++k) {
        if (def.defaultValues[k] == kNoDefault || (def.defaultValues[k] == 0 && def.defaultSpans[k] == 0)) continue;
        report.warnings.push_back(
            "The standalone filter has no default slider values: its sliders start at 0, "
            "or at the end of their range nearest to it.");
        break;
    }
    if (def.backgroundPath[0]) report.warnings.push_back("The standalone filter shows no background picture.");
    if (def.coordinateCount > 1)
        report.warnings.push_back(
            format("The standalone filter keeps one custom coordinate, not %ld.", def.coordinateCount));
    return report;
}

void encodeBlock(const FilterDefinition& def, const FilterSettings& settings, uint8_t* out) {
    std::memset(out, 0, kBlockSize);
    encodeFields(kTail32, def, settings, def.entryOffsets, out);
    int32_t length = def.codeLength < 0 ? 0 : def.codeLength > kBlockCodeSize ? kBlockCodeSize : def.codeLength;
    std::memcpy(out + block::kCode, def.codeBuffer.data(), static_cast<size_t>(length));
    storeInt(out + block::kCodeLength, length);
    storeLe32(out + block::kCheckValue, blockCheckValue(out));
}

void encodeBlock64(const FilterDefinition& def, const FilterSettings& settings, const X64Code& code, X64Abi abi,
                   const X64Layout& layout, uint8_t* out) {
    std::memset(out, 0, block64::kSize);
    markBlock64(out, abi, layout);
    encodeFields(kTail64, def, settings, code.entryOffsets, out);
    int32_t length = code.length < 0 ? 0 : code.length > block64::kCodeSize ? block64::kCodeSize : code.length;
    std::memcpy(out + block64::kCode, code.buffer.data(), static_cast<size_t>(length));
    storeInt(out + block64::kCodeLength, length);
    storeInt(out + block64::kRowEntry, code.mainRowEntry >= 0 && code.mainRowEntry < length ? code.mainRowEntry : -1);
    storeLe32(out + block::kCheckValue, block64CheckValue(out));
}

bool readBlock64Target(const uint8_t* in, X64Abi& abi, X64Layout& layout) {
    if (loadLe32(in + block64::kVersionWord) != block64::kVersion) return false;
    uint32_t convention = loadLe32(in + block64::kAbi);
    if (convention != block64::kAbiMicrosoft && convention != block64::kAbiSystemV) return false;
    // A template of another version names another number of fields: its
    // code could not be made for it.
    if (loadLe32(in + block64::kLayoutCount) != static_cast<uint32_t>(kX64LayoutWords)) return false;
    int32_t words[kX64LayoutWords];
    for (int k = 0; k < kX64LayoutWords; ++k) {
        words[k] = loadInt(in + block64::kLayout + 4 * k);
        // Fields of a record: not negative, 4-byte aligned, within a megabyte.
        if (words[k] < 0 || words[k] % 4 != 0 || words[k] > (1 << 20)) return false;
    }
    abi = convention == block64::kAbiMicrosoft ? X64Abi::Microsoft : X64Abi::SystemV;
    layout = layoutFromWords(words);
    return true;
}

bool decodeBlock(const uint8_t* in, EmbeddedFilter& out) {
    if (loadLe32(in + block::kCheckValue) != blockCheckValue(in)) return false;
    int32_t length = loadInt(in + block::kCodeLength);
    int32_t entries[kSectionCount];
    if (!validFields(in, length, kBlockCodeSize, entries)) return false;

    FilterDefinition& def = out.definition;
    decodeFields(kTail32, in, out);
    std::memcpy(def.entryOffsets, entries, sizeof entries);
    {
        CodeWriteAccess code(def.codeBuffer);
        std::memset(code.data(), 0, def.codeBuffer.size());
        std::memcpy(code.data(), in + block::kCode, static_cast<size_t>(kBlockCodeSize));
    }
    def.codeLength = length;
    return true;
}

bool decodeBlock64(const uint8_t* in, EmbeddedFilter& out, X64Code& code, X64Abi abi, const X64Layout& layout) {
    if (loadLe32(in + block::kCheckValue) != block64CheckValue(in)) return false;
    X64Abi foundAbi;
    X64Layout foundLayout;
    if (!readBlock64Target(in, foundAbi, foundLayout) || foundAbi != abi || !(foundLayout == layout)) return false;
    int32_t length = loadInt(in + block64::kCodeLength);
    int32_t entries[kSectionCount];
    if (!validFields(in, length, block64::kCodeSize, entries)) return false;
    int32_t row = loadInt(in + block64::kRowEntry);
    if (row < -1 || row >= length) return false;
    if (code.buffer.size() < static_cast<size_t>(block64::kCodeSize)) return false;

    decodeFields(kTail64, in, out);
    {
        CodeWriteAccess access(code.buffer);
        std::memset(access.data(), 0, code.buffer.size());
        std::memcpy(access.data(), in + block64::kCode, static_cast<size_t>(block64::kCodeSize));
    }
    std::memcpy(code.entryOffsets, entries, sizeof entries);
    code.length = length;
    code.mainRowEntry = row;
    out.definition.codeLength = length;
    return true;
}

}  // namespace tessel
