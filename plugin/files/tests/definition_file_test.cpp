/*
 * Checks that a filter definition survives the way into file bytes and back, and which byte
 * sequences the decoder turns down. Encoding takes a FilterDefinition alone. Decoding fills a
 * definition, its custom coordinates and a separate DecodedCode, whose code joins the definition
 * through commitCode. The offsets used below follow the module layout: a first line of 12 bytes,
 * the text, a 0x1A byte, the mC marker, some more fields, the code and the rest.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "files/definition_file.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

std::vector<uint8_t> fixtureBytes(const char* name) { return readBytes(fixture(name)); }

TEST(DefinitionFile, SizesFollowTextAndCode) {
    auto def = std::make_unique<FilterDefinition>();
    std::strcpy(def->sourceText, "R=r;\r\n");
    {
        // The inner block ends the write access before the encoder reads the same buffer.
        CodeWriteAccess w(def->codeBuffer);
        for (int i = 0; i < 9; ++i) w[static_cast<size_t>(i)] = 0xC3;
    }
    def->codeLength = 9;
    // The text counts without its NUL: 6 characters and 9 code bytes give 2282 bytes for a module
    // and 2280 for an interchange file.
    EXPECT_EQ(encodeDefinitionFile(DefinitionFileKind::Module, *def).size(), 2267u + 6 + 9);
    EXPECT_EQ(encodeDefinitionFile(DefinitionFileKind::Interchange, *def).size(), 2265u + 6 + 9);
}

TEST(DefinitionFile, AVersion108ModuleIsWrittenBackByteForByte) {
    std::vector<uint8_t> original = fixtureBytes("module_1.08.tsm");
    // 19 is the text checked below, 13 + 6 characters with the CR LF pairs; 4 is the length of the
    // code.
    ASSERT_EQ(original.size(), 2267u + 19 + 4);
    auto state = std::make_unique<FilterState>();
    DecodedCode code;
    ASSERT_EQ(decodeDefinitionFile(DefinitionFileKind::Module, original.data(), original.size(), state->definition,
                                   state->customCoordinates, code),
              kDecodeLoaded);
    // The decoder hands the code over apart from the definition, so it has to be committed before
    // the definition is encoded again.
    commitCode(state->definition, code);
    EXPECT_EQ(encodeDefinitionFile(DefinitionFileKind::Module, state->definition), original);
    const FilterDefinition& d = state->definition;
    EXPECT_STREQ(d.sourceText, "R=r+ctl(0);\r\nG=g;\r\n");
    EXPECT_EQ(d.codeLength, 4);
    EXPECT_EQ(d.entryOffsets[3], 3);
    EXPECT_STREQ(d.controls[0].label, "Strength:");
    EXPECT_EQ(d.controls[0].lo, -10);
    EXPECT_EQ(d.colourCount, 4);
    EXPECT_EQ(d.coordinateCount, 2);
    EXPECT_STREQ(d.selectorText, "one\r\ntwo");
    EXPECT_EQ(d.defaultValues[2], kNoDefault);
    EXPECT_EQ(d.defaultSpans[1], 5);
    EXPECT_STREQ(d.backgroundPath, "back.wmf");
    EXPECT_STREQ(d.filterName, "Soft");
    EXPECT_STREQ(d.helpFile, "soft.htm");
    EXPECT_EQ(d.runOptions, 0x00010100u);
}

TEST(DefinitionFile, AStrayEndOfTextByteCannotBreakTheFile) {
    auto state = std::make_unique<FilterState>();
    ASSERT_TRUE(compileSource(*state, "R=r;"));
    // 0x1A ends the text in the file. Written out whole, this text would end early for the
    // decoder, with " junk" where the mC marker has to be. The encoder must therefore stop at the
    // stray byte, and "R=r;" is what comes back.
    std::strcpy(state->definition.sourceText, "R=r;\x1A junk");
    std::vector<uint8_t> bytes = encodeDefinitionFile(DefinitionFileKind::Module, state->definition);
    auto back = std::make_unique<FilterState>();
    DecodedCode code;
    EXPECT_EQ(decodeDefinitionFile(DefinitionFileKind::Module, bytes.data(), bytes.size(), back->definition,
                                   back->customCoordinates, code),
              kDecodeLoaded);
    EXPECT_STREQ(back->definition.sourceText, "R=r;");
}

// Files that are not usable: the text read so far stays, nothing else changes.
TEST(DefinitionFile, FilesOutsideTheLimitsAreUnusable) {
    std::vector<uint8_t> good = fixtureBytes("module_1.08.tsm");
    // With 16384 characters after the first line, the 0x1A comes one place too late.
    std::vector<uint8_t> noEnd = {'/', '/', 'T', 'e', 's', 'l', 'n', '1', '.', '0', '8', '\n'};
    noEnd.insert(noEnd.end(), 16384, 'x');
    noEnd.push_back(0x1A);
    std::vector<uint8_t> maxText(noEnd.begin(), noEnd.end() - 2);  // 16383 characters, then 0x1A and the rest
    maxText.push_back(0x1A);
    // Skips the good file's first line, its 19 characters and its 0x1A, so the marker follows the
    // long text directly.
    maxText.insert(maxText.end(), good.begin() + 12 + 20, good.end());
    // 23 bytes lie between the text and the code, the 0x1A included, so the cut leaves 2 of the 4
    // code bytes.
    std::vector<uint8_t> endsInCode(good.begin(), good.begin() + 12 + 19 + 23 + 2);
    std::vector<uint8_t> noMarker = good;
    // Index 32 is the byte right after the 0x1A at 31, the first of the marker.
    noMarker[12 + 19 + 1] = 'x';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        DecodeStatus expected;
    } cases[] = {
        {"a good module", good, kDecodeLoaded},
        {"16383 characters of text", maxText, kDecodeLoaded},
        {"unknown version", fixtureBytes("module_unknown_version.tsm"), kDecodeUnusable},
        {"code longer than 12288", fixtureBytes("module_code_too_long.tsm"), kDecodeUnusable},
        {"entry offset outside the code", fixtureBytes("module_offset_outside.tsm"), kDecodeUnusable},
        {"no 0x1A within 16383 bytes", noEnd, kDecodeUnusable},
        {"ends inside the code", endsInCode, kDecodeUnusable},
        {"no mC marker", noMarker, kDecodeUnusable},
        {"an interchange file", fixtureBytes("interchange_forged.tsi"), kDecodeForeign},
        {"empty", {}, kDecodeForeign},
    };
    for (const Case& c : cases) {
        auto state = std::make_unique<FilterState>();
        // The good file holds 4 colours, so a 3 still there after decoding shows that the field
        // was not written.
        state->definition.colourCount = 3;
        DecodedCode code;
        DecodeStatus status = decodeDefinitionFile(DefinitionFileKind::Module, c.bytes.data(), c.bytes.size(),
                                                   state->definition, state->customCoordinates, code);
        EXPECT_EQ(status, c.expected) << c.name;
        if (status == kDecodeUnusable) {
            EXPECT_EQ(state->definition.colourCount, 3) << c.name;
            EXPECT_EQ(state->definition.codeLength, 0) << c.name;
        }
    }
}

}  // namespace
}  // namespace tessel
