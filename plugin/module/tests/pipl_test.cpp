// The property list read back from the built module, compared byte for byte
// with the list as a host expects it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "module/tests/plugin_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

void putInt16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putInt32(Bytes& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A four-character code as the int32 whose most significant byte is its first character.
uint32_t code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

void property(Bytes& out, const char (&key)[5], Bytes data) {
    while (data.size() % 4) data.push_back(0);
    putInt32(out, code("8BIM"));
    putInt32(out, code(key));
    putInt32(out, 0);
    putInt32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

Bytes lengthPrefixed(const std::string& text) {
    Bytes b(text.size() + 1);
    b[0] = static_cast<uint8_t>(text.size());
    for (size_t k = 0; k < text.size(); ++k) b[k + 1] = static_cast<uint8_t>(text[k]);
    return b;
}

Bytes expectedPropertyList() {
    Bytes out;
    putInt16(out, 1);
    putInt32(out, 0);
    putInt32(out, 7);
    Bytes kind;
    putInt32(kind, code("8BFM"));
    property(out, "kind", kind);
    property(out, "name", lengthPrefixed("Tessaline"));
    property(out, "catg", lengthPrefixed("Dravik"));
    Bytes version;
    putInt32(version, 4u << 16);
    property(out, "vers", version);
    std::string entry = "ENTRYPOINT";
    Bytes entryName(entry.begin(), entry.end());
    entryName.push_back(0);
    // A host looks for the entry point under its own processor's key.
    property(out, sizeof(void*) == 8 ? "8664" : "wx86", entryName);
    property(out, "mode", Bytes{0x10, 0, 0, 0});
    Bytes cases;
    for (int k = 0; k < 7; ++k) cases.insert(cases.end(), {1, 1, 7, 0});
    property(out, "fici", cases);
    return out;
}

TEST(PropertyList, ReadBackFromTheModuleMatchesByteForByte) {
    tessel::testing::PluginData plugin;
    ASSERT_NE(plugin.handle(), nullptr) << tessel::testing::pluginFile();
    HRSRC found = FindResourceA(plugin.handle(), MAKEINTRESOURCEA(16000), "PIPL");
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(plugin.handle(), found);
    ASSERT_NE(loaded, nullptr);
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    Bytes actual(data, data + SizeofResource(plugin.handle(), found));
    Bytes expected = expectedPropertyList();
    EXPECT_EQ(actual, expected);
    // The codes appear reversed in the file, as hosts read them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(actual.data() + 10), 8), "MIB8dnik");
}

}  // namespace
