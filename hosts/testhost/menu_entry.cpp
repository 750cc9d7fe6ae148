/*
 * Finds the module's PIPL resource, walks its properties one after another and copies the ones it
 * knows into a MenuEntry. Each property is a 16-byte header, with the key at offset 4 and the data
 * length at offset 12, followed by its data padded to four bytes.
 */
#include "hosts/testhost/menu_entry.h"

#include <cstdint>
#include <cstring>

namespace tessel::testhost {
namespace {

// The entry point's key for this host's processor: 'wx86' or '8664'.
constexpr uint32_t kOwnEntryKey = sizeof(void*) == 8 ? 0x38363634u : 0x77783836u;

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A length-prefixed text of at most `size` bytes of property data.
std::string prefixed(const uint8_t* data, uint32_t size) {
    if (size == 0) return "";
    // The length byte is held to the data that follows it: with size 4 and a length byte of 9,
    // three characters are taken.
    uint32_t n = data[0] < size ? data[0] : size - 1;
    return std::string(reinterpret_cast<const char*>(data + 1), n);
}

}  // namespace

bool readMenuEntry(HMODULE module, MenuEntry& entry) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "PIPL");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* p = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    DWORD size = found ? SizeofResource(module, found) : 0;
    if (!p || size < 10) return false;
    uint32_t count = le32(p + 6);
    size_t at = 10;
    bool haveName = false, haveEntry = false;
    for (uint32_t k = 0; k < count && at + 16 <= size; ++k) {
        uint32_t key = le32(p + at + 4), length = le32(p + at + 12);
        // The loop condition keeps size - at - 16 from wrapping below zero.
        if (length > size - at - 16) break;
        const uint8_t* data = p + at + 16;
        if (key == 0x6E616D65u) {  // 'name'
            entry.name = prefixed(data, length);
            haveName = true;
        } else if (key == 0x63617467u) {  // 'catg'
            entry.category = prefixed(data, length);
        } else if (key == kOwnEntryKey && length > 0) {
            entry.entryPoint.assign(reinterpret_cast<const char*>(data),
                                    strnlen(reinterpret_cast<const char*>(data), length));
            haveEntry = true;
        }
        // A length of 5 moves on by 16 + 8 = 24 bytes.
        at += 16 + ((length + 3) & ~3u);
    }
    return haveName && haveEntry;
}

}  // namespace tessel::testhost
