#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "files/interchange_file.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

// A compiled filter with every kind of field set.
std::unique_ptr<FilterState> richFilter() {
    auto s = std::make_unique<FilterState>();
    EXPECT_TRUE(compileSource(*s, "!{fonlysel=1}\r\nR=r*ctl(0)/255;\r\nG=g;\r\n"));
    FilterDefinition& d = s->definition;
    std::strcpy(d.controls[0].label, "Gain:");
    d.controls[0].lo = -5;
    d.controls[0].hi = 500;
    d.colourCount = 3;
    std::strcpy(d.selectorText, "a\r\nb");
    d.defaultValues[0] = 128;
    d.defaultSpans[0] = 4;
    std::strcpy(d.backgroundPath, "C:\\b.wmf");
    std::strcpy(d.filterName, "Gain");
    std::strcpy(d.groupName, "Group");
    std::strcpy(d.description, "Scales red");
    std::strcpy(d.copyrightText, "(c) me");
    std::strcpy(d.helpFile, "gain.htm");
    return s;
}

TEST(Interchange, ExportedFilesComeBackComplete) {
    TempDir dir;
    auto original = richFilter();
    std::string path = dir.file("gain.tsi");
    ASSERT_EQ(WriteInterchange(original->definition, path.c_str()), 0);
    std::vector<uint8_t> bytes = readBytes(path);
    size_t n = std::strlen(original->definition.sourceText);
    EXPECT_EQ(bytes.size(), 2265u + n + static_cast<size_t>(original->definition.codeLength));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "//TSI1.08\n");

    auto s = std::make_unique<FilterState>();
    bool refused = true;
    ASSERT_EQ(ReadInterchange(*s, path.c_str(), &refused), 0);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(s->definitionReady);
    EXPECT_TRUE(s->compiledOk);
    const FilterDefinition& a = original->definition;
    const FilterDefinition& b = s->definition;
    EXPECT_EQ(b.codeLength, a.codeLength);
    EXPECT_EQ(std::memcmp(b.codeBuffer.data(), a.codeBuffer.data(), static_cast<size_t>(a.codeLength)), 0);
    EXPECT_EQ(std::memcmp(b.entryOffsets, a.entryOffsets, sizeof a.entryOffsets), 0);
    EXPECT_EQ(b.runOptions, a.runOptions);
    // Code read with its text gets the compile's finding: this one may use every core.
    EXPECT_TRUE(currentPermit(b).main);
    EXPECT_EQ(std::memcmp(b.controls, a.controls, sizeof a.controls), 0);
    EXPECT_EQ(b.colourCount, 3);
    EXPECT_STREQ(b.selectorText, "a\r\nb");
    EXPECT_EQ(b.defaultValues[0], 128);
    EXPECT_EQ(b.defaultSpans[0], 4);
    EXPECT_STREQ(b.backgroundPath, "C:\\b.wmf");
    EXPECT_STREQ(b.groupName, "Group");
    EXPECT_STREQ(b.helpFile, "gain.htm");
    // Written again, the file is the same byte for byte.
    std::string again = dir.file("again.tsi");
    ASSERT_EQ(WriteInterchange(b, again.c_str()), 0);
    EXPECT_EQ(readBytes(again), bytes);
}

// Code that is not what the file's source compiles to never reaches the code buffer.
TEST(Interchange, ForeignCodeIsRefused) {
    TempDir dir;
    auto genuine = richFilter();
    std::string path = dir.file("genuine.tsi");
    ASSERT_EQ(WriteInterchange(genuine->definition, path.c_str()), 0);
    std::vector<uint8_t> bytes = readBytes(path);
    size_t codeStart = 10 + std::strlen(genuine->definition.sourceText) + 1 + 2 + 4 + 16;

    std::vector<uint8_t> patchedCode = bytes;
    patchedCode[codeStart] ^= 0x01;
    std::vector<uint8_t> patchedOffset = bytes;
    patchedOffset[codeStart - 4] = 1;  // init1 entry moved
    std::vector<uint8_t> patchedUse = bytes;
    patchedUse[codeStart + static_cast<size_t>(genuine->definition.codeLength)] ^= 1;
    std::vector<uint8_t> patchedSource = bytes;
    patchedSource[10] = 'B';  // "!{..." becomes "B{..."
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"forged fixture", readBytes(fixture("interchange_forged.tsi"))},
        {"one code byte changed", patchedCode},
        {"an entry offset changed", patchedOffset},
        {"a variable-use flag changed", patchedUse},
        {"the source changed", patchedSource},
    };
    for (const auto& c : cases) {
        auto s = std::make_unique<FilterState>();
        s->definitionReady = s->compiledOk = true;
        bool refused = false;
        readInterchangeBytes(*s, c.bytes.data(), c.bytes.size(), &refused);
        EXPECT_TRUE(refused) << c.name;
        EXPECT_FALSE(s->definitionReady) << c.name;
        EXPECT_FALSE(s->compiledOk) << c.name;
        EXPECT_EQ(s->definition.codeLength, 0) << c.name;
        EXPECT_EQ(s->definition.codeBuffer[0], 0xC3) << c.name;
        EXPECT_NE(s->definition.sourceText[0], '\0') << c.name;
    }
}

TEST(Interchange, VersionsAndForeignFiles) {
    auto s = std::make_unique<FilterState>();
    std::strcpy(s->definition.filterName, "Previous");
    std::strcpy(s->definition.sourceText, "untouched");
    std::vector<uint8_t> module = readBytes(fixture("module_1.08.tsm"));
    readInterchangeBytes(*s, module.data(), module.size(), nullptr);
    EXPECT_STREQ(s->definition.sourceText, "untouched");

    std::string path = fixture("interchange_1.07.tsi");
    ASSERT_EQ(ReadInterchange(*s, path.c_str()), 0);
    EXPECT_STREQ(s->definition.sourceText, "R=r+ctl(0);\r\nG=g;\r\n");
    EXPECT_STREQ(s->definition.selectorText, "one\r\ntwo");
    EXPECT_STREQ(s->definition.filterName, "Previous");
    EXPECT_EQ(ReadInterchange(*s, "/no/such/file.tsi"), 1);
}

}  // namespace
}  // namespace tessel
