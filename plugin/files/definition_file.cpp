#include "files/definition_file.h"

#include <cstring>

#include "contracts/byte_order.h"

namespace tessel {
namespace {

static_assert(sizeof(ControlSlot) * kControlSlotCount == 704);
static_assert(sizeof(FilterDefinition::variableUse) == 140);

const char* const kModuleMagics[] = {"//Tesln1.08\n", "//Tesln1.07\n", "//Tesln1.06\n"};
const char* const kInterchangeMagics[] = {"//TSI1.08\n", "//TSI1.07\n", "//TSI1.06\n"};
const int kVersions[] = {8, 7, 6};

// Reads like fread: as many bytes as the data still holds, at most n.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t read(void* destination, size_t n) {
        size_t available = size_ - pos_;
        size_t count = n < available ? n : available;
        if (count) std::memcpy(destination, data_ + pos_, count);
        pos_ += count;
        return count;
    }
    bool atEnd() const { return pos_ >= size_; }
    uint8_t next() { return data_[pos_++]; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void putInt(int32_t v) {
        uint8_t b[4];
        storeLe32(b, static_cast<uint32_t>(v));
        put(b, 4);
    }

private:
    std::vector<uint8_t>& out_;
};

// A 32-bit field read like fread into its little-endian bytes.
template <class Int>
size_t readInt(ByteReader& in, Int& value) {
    uint8_t b[4];
    storeLe32(b, static_cast<uint32_t>(value));
    size_t got = in.read(b, 4);
    value = static_cast<Int>(loadLe32(b));
    return got;
}

size_t readInts(ByteReader& in, int32_t* values, int count) {
    size_t got = 0;
    for (int i = 0; i < count; ++i) got += readInt(in, values[i]);
    return got;
}

void putInts(ByteWriter& out, const int32_t* values, int count) {
    for (int i = 0; i < count; ++i) out.putInt(values[i]);
}

// A fixed-width text stays terminated inside its field whatever the file held.
template <size_t N>
void terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

size_t readControls(ByteReader& in, ControlSlot (&controls)[kControlSlotCount]) {
    size_t got = 0;
    for (ControlSlot& slot : controls) {
        got += in.read(slot.label, sizeof slot.label);
        got += readInt(in, slot.enabled);
        got += readInt(in, slot.lo);
        got += readInt(in, slot.hi);
        terminate(slot.label);
    }
    return got;
}

}  // namespace

size_t magicSize(DefinitionFileKind kind) { return kind == DefinitionFileKind::Module ? 12 : 10; }

std::vector<uint8_t> encodeDefinitionFile(DefinitionFileKind kind, const FilterDefinition& def) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.put(kind == DefinitionFileKind::Module ? kModuleMagic : kInterchangeMagic, magicSize(kind));
    // The text ends at 0x1A in the file: a stray one inside would make the file unreadable.
    size_t n = strnlen(def.sourceText, kMaxFileText);
    if (const void* end = std::memchr(def.sourceText, kEndOfText, n))
        n = static_cast<size_t>(static_cast<const char*>(end) - def.sourceText);
    out.put(def.sourceText, n);
    out.put(&kEndOfText, 1);
    out.put(kCodeMarker, 2);
    int32_t length = def.codeLength < 0 ? 0 : def.codeLength > kCodeBufferSize ? kCodeBufferSize : def.codeLength;
    out.putInt(length);
    putInts(out, def.entryOffsets, kSectionCount);
    out.put(def.codeBuffer.data(), static_cast<size_t>(length));
    out.put(def.variableUse, sizeof def.variableUse);
    out.putInt(static_cast<int32_t>(def.runOptions));
    for (const ControlSlot& slot : def.controls) {
        out.put(slot.label, sizeof slot.label);
        out.putInt(slot.enabled);
        out.putInt(slot.lo);
        out.putInt(slot.hi);
    }
    out.putInt(def.colourCount);
    out.putInt(def.coordinateCount);
    out.put(def.selectorText, sizeof def.selectorText);
    putInts(out, def.defaultValues, kControlSlotCount);
    putInts(out, def.defaultSpans, kControlSlotCount);
    out.put(def.backgroundPath, sizeof def.backgroundPath);
    out.put(def.filterName, sizeof def.filterName);
    out.put(def.groupName, sizeof def.groupName);
    out.put(def.description, sizeof def.description);
    out.put(def.copyrightText, sizeof def.copyrightText);
    out.put(def.helpFile, sizeof def.helpFile);
    return bytes;
}

DecodeStatus decodeDefinitionFile(DefinitionFileKind kind, const uint8_t* data, size_t size, FilterDefinition& def,
                                  CoordinatePair (&coordinates)[kCoordinateCount], DecodedCode& code) {
    const bool module = kind == DefinitionFileKind::Module;
    const size_t magicLength = magicSize(kind);
    const size_t prefixLength = module ? 7 : 5;  // "//Tesln" or "//TSI"
    ByteReader in(data, size);

    char magic[12] = {};
    size_t got = in.read(magic, magicLength);
    if (got < prefixLength || std::memcmp(magic, module ? kModuleMagic : kInterchangeMagic, prefixLength) != 0)
        return kDecodeForeign;
    int version = 0;
    for (int i = 0; i < 3; ++i)
        if (got == magicLength &&
            std::memcmp(magic, (module ? kModuleMagics : kInterchangeMagics)[i], magicLength) == 0)
            version = kVersions[i];

    // The text runs to 0x1A; without one within 16383 bytes the file is unusable.
    int n = 0;
    bool ended = false;
    while (!in.atEnd()) {
        uint8_t c = in.next();
        if (c == static_cast<uint8_t>(kEndOfText)) {
            ended = true;
            break;
        }
        if (n == kMaxFileText) break;
        def.sourceText[n++] = static_cast<char>(c);
    }
    std::memset(def.sourceText + n, 0, kSourceTextSize - static_cast<size_t>(n));

    char marker[2] = {};
    if (!ended || in.read(marker, 2) != 2 || version == 0 || std::memcmp(marker, kCodeMarker, 2) != 0)
        return kDecodeUnusable;

    DecodedCode decoded;
    if (readInt(in, decoded.length) != 4 || readInts(in, decoded.entryOffsets, kSectionCount) != 16)
        return kDecodeUnusable;
    if (decoded.length <= 0 || decoded.length > kCodeBufferSize) return kDecodeUnusable;
    for (int32_t offset : decoded.entryOffsets)
        if (offset < 0 || offset >= decoded.length) return kDecodeUnusable;
    decoded.bytes.resize(static_cast<size_t>(decoded.length));
    if (in.read(decoded.bytes.data(), decoded.bytes.size()) != decoded.bytes.size()) return kDecodeUnusable;

    // A file that ends early leaves "used" flags: the run driver then prepares everything.
    std::memset(def.variableUse, 1, sizeof def.variableUse);
    in.read(def.variableUse, sizeof def.variableUse);
    readInt(in, def.runOptions);
    if (readControls(in, def.controls) < 704) resetDefinition(def, coordinates);
    readInt(in, def.colourCount);
    readInt(in, def.coordinateCount);

    if (version == 6) {
        if (module) {
            std::memset(def.selectorText, 0, sizeof def.selectorText);
            std::memset(def.defaultValues, 0, sizeof def.defaultValues);
            std::memset(def.defaultSpans, 0, sizeof def.defaultSpans);
            std::memset(def.backgroundPath, 0, sizeof def.backgroundPath);
        }
    } else if (in.read(def.selectorText, sizeof def.selectorText) == 0) {
        std::memset(def.selectorText, 0, sizeof def.selectorText);
        std::memset(def.defaultValues, 0, sizeof def.defaultValues);
        std::memset(def.defaultSpans, 0, sizeof def.defaultSpans);
        std::memset(def.backgroundPath, 0, sizeof def.backgroundPath);
    } else if (readInts(in, def.defaultValues, kControlSlotCount) == 0 ||
               readInts(in, def.defaultSpans, kControlSlotCount) == 0) {
        std::memset(def.defaultValues, 0, sizeof def.defaultValues);
        std::memset(def.defaultSpans, 0, sizeof def.defaultSpans);
        std::memset(def.backgroundPath, 0, sizeof def.backgroundPath);
    } else if (in.read(def.backgroundPath, sizeof def.backgroundPath) == 0) {
        std::memset(def.backgroundPath, 0, sizeof def.backgroundPath);
    }

    if (version == 8) {
        for (auto [field, width] :
             {std::pair{def.filterName, sizeof def.filterName}, std::pair{def.groupName, sizeof def.groupName},
              std::pair{def.description, sizeof def.description},
              std::pair{def.copyrightText, sizeof def.copyrightText}, std::pair{def.helpFile, sizeof def.helpFile}})
            if (in.read(field, width) == 0) std::memset(field, 0, width);
    }
    terminate(def.selectorText);
    terminate(def.backgroundPath);
    terminate(def.filterName);
    terminate(def.groupName);
    terminate(def.description);
    terminate(def.copyrightText);
    terminate(def.helpFile);

    code = std::move(decoded);
    return kDecodeLoaded;
}

void commitCode(FilterDefinition& def, const DecodedCode& code) {
    CodeWriteAccess w(def.codeBuffer);
    std::memcpy(w.data(), code.bytes.data(), code.bytes.size());
    def.codeLength = code.length;
    std::memcpy(def.entryOffsets, code.entryOffsets, sizeof def.entryOffsets);
}

void clearCode(FilterDefinition& def) {
    CodeWriteAccess w(def.codeBuffer);
    w[0] = 0xC3;  // ret: every section empty
    def.codeLength = 0;
    std::memset(def.entryOffsets, 0, sizeof def.entryOffsets);
}

}  // namespace tessel
