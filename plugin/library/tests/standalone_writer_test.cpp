// The standalone writer's bytes: a small module built here stands for the
// template, with a block section and a PIPL resource reached through its
// resource directory, so that nothing depends on where a linker put things.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "compile_driver.h"
#include "embedded_block.h"
#include "template_file.h"

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

// Swallows what the compiler reports; compiled() judges by the return value alone.
class NoMessages : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(MessageKind, const std::string&, const std::string&, int) override {}
    void showErrorBox(const std::string&, int) override {}
};

// Both helpers write in place and never grow the vector, so the bytes must exist beforehand.
void put32(Bytes& b, size_t at, uint32_t v) { storeLe32(b.data() + at, v); }
void put16(Bytes& b, size_t at, uint16_t v) { storeLe16(b.data() + at, v); }

// The block section's raw data runs from 0x200 to 0x1800, 5632 bytes, which leaves room for the
// 5500 of the block. The resource section's address differs from its raw offset, so code that
// mixes up the two finds the wrong bytes.
constexpr size_t kBlockRaw = 0x200, kRsrcRaw = 0x1800;
constexpr uint32_t kRsrcRva = 0x3000;
// Lies beyond the directory tables and the name string, which ends at 0x6A.
constexpr size_t kPiplData = 0x80;  // inside the resource section

// A property list like the template's: kind, name and catg of nameWidth
// bytes filled with 0xEE, then mode.
Bytes propertyList(uint32_t nameWidth) {
    // Ten bytes come before the first property: a 16-bit 1, four zero bytes and the 32-bit
    // property count, 4.
    Bytes p(10);
    put16(p, 0, 1);
    put32(p, 6, 4);
    auto property = [&](uint32_t key, Bytes data) {
        // A property is a 16-byte header followed by its data: signature at 0, key at 4, a zero
        // word at 8, data size at 12. No padding is added; the data sizes used here, 4, 12 and 24,
        // are multiples of four.
        size_t at = p.size();
        p.resize(at + 16);
        put32(p, at, 0x3842494D);
        put32(p, at + 4, key);
        put32(p, at + 12, static_cast<uint32_t>(data.size()));
        p.insert(p.end(), data.begin(), data.end());
    };
    property(0x6B696E64, {0x4D, 0x46, 0x42, 0x38});
    // The 0xEE filler shows later which bytes of a field the writer left alone.
    property(0x6E616D65, Bytes(nameWidth, 0xEE));
    property(0x63617467, Bytes(nameWidth, 0xEE));
    property(0x6D6F6465, {0x50, 0, 0, 0});
    return p;
}

// A 32-bit module with two sections: the block section (filled with 0x55)
// and a resource section holding PIPL 16000.
Bytes templateModule(const char* blockSection = ".tsblock", uint32_t nameWidth = 24) {
    // Header fields that are not set below stay zero.
    Bytes f(kRsrcRaw + 0x400, 0);
    f[0] = 'M';
    f[1] = 'Z';
    // The word at 0x3C points to the PE signature at 0x40. The 20-byte file header follows at 0x44
    // and the optional header at 0x58.
    put32(f, 0x3C, 0x40);
    std::memcpy(f.data() + 0x40, "PE\0\0", 4);
    // The file header gets the 32-bit x86 machine type, two sections and an optional header of 224
    // bytes, which puts the section table at 0x58 + 224 = 0x138.
    put16(f, 0x44, 0x14C);
    put16(f, 0x46, 2);
    put16(f, 0x54, 224);
    size_t optional = 0x58;
    put16(f, optional, 0x10B);
    // With magic 0x10B the data directories start 96 bytes into the optional header, 8 bytes each.
    // The resource directory has index 2, so its address is at 96 + 16 and its size at 96 + 20.
    put32(f, optional + 96 + 16, kRsrcRva);
    put32(f, optional + 96 + 20, 0x400);
    size_t table = optional + 224;
    std::memcpy(f.data() + table, blockSection, std::strlen(blockSection));
    // In a section header the virtual size is at 8, the address at 12, the raw size at 16 and the
    // raw offset at 20.
    put32(f, table + 8, static_cast<uint32_t>(kBlockSize));
    put32(f, table + 12, 0x1000);
    put32(f, table + 16, 0x1600);
    put32(f, table + 20, kBlockRaw);
    // Section headers are 40 bytes long, so the second one's virtual size is at 40 + 8 = 48, and
    // its other fields follow.
    std::memcpy(f.data() + table + 40, ".rsrc", 5);
    put32(f, table + 48, 0x400);
    put32(f, table + 52, kRsrcRva);
    put32(f, table + 56, 0x400);
    put32(f, table + 60, kRsrcRaw);
    // Non-zero filler makes a byte that the writer should have cleared stand out.
    std::memset(f.data() + kBlockRaw, 0x55, kBlockSize);
    // Root: one named entry "PIPL" -> ids: 16000 -> languages: 1033 -> data.
    size_t r = kRsrcRaw;
    // A resource directory counts its named entries at 12 and its id entries at 14; the 8-byte
    // entries start at 16. The root's entry is named, so it uses 12, while the two lower levels
    // use 14.
    put16(f, r + 12, 1);
    // The high bit marks a name string in an entry's first word and a subdirectory in its second.
    // The offsets count from the start of the resource section.
    put32(f, r + 16, 0x80000000u | 0x60);  // name string
    put32(f, r + 20, 0x80000000u | 0x18);  // type directory
    put16(f, r + 0x18 + 14, 1);
    put32(f, r + 0x18 + 16, 16000);
    put32(f, r + 0x18 + 20, 0x80000000u | 0x30);
    put16(f, r + 0x30 + 14, 1);
    put32(f, r + 0x30 + 16, 1033);
    // Without the high bit this is the offset of the data entry, the end of the walk.
    put32(f, r + 0x30 + 20, 0x48);
    Bytes pipl = propertyList(nameWidth);
    // A data entry holds an address, not an offset in the section: 0x3000 + 0x80 = 0x3080, which
    // maps to raw offset 0x1880.
    put32(f, r + 0x48, kRsrcRva + static_cast<uint32_t>(kPiplData));
    put32(f, r + 0x48 + 4, static_cast<uint32_t>(pipl.size()));
    // A resource name is a 16-bit count followed by that many 16-bit characters, with no NUL.
    put16(f, r + 0x60, 4);
    for (int k = 0; k < 4; ++k) put16(f, r + 0x62 + 2 * k, static_cast<uint16_t>("PIPL"[k]));
    std::memcpy(f.data() + r + kPiplData, pipl.data(), pipl.size());
    return f;
}

// Offsets of the name and catg data in templateModule (kind is 20 bytes).
constexpr size_t kNameField = kRsrcRaw + kPiplData + 10 + 20 + 16;
// The name data starts at 0x1880 + 46 = 0x18AE; 24 bytes of it and the next 16-byte header put the
// category at 0x18D6. Both constants hold only for a nameWidth of 24.
constexpr size_t kCategoryField = kNameField + 24 + 16;

// A failed compile is recorded together with its source, but the state is still returned and the
// calling test goes on.
FilterState compiled(const char* source) {
    FilterState state;
    resetDefinition(state.definition, state.customCoordinates);
    std::strncpy(state.definition.sourceText, source, sizeof state.definition.sourceText - 1);
    NoMessages messages;
    EXPECT_EQ(CompileFilter(state, messages), 0) << source;
    return state;
}

// Offsets count from the start of the block. The signed result lets values such as -1 and -100 be
// compared directly.
int32_t blockInt(const Bytes& f, size_t offset) { return static_cast<int32_t>(loadLe32(f.data() + kBlockRaw + offset)); }
// Reads up to the first NUL; as the template's filler is non-zero, the writer must have supplied
// it.
std::string blockText(const Bytes& f, size_t offset) { return reinterpret_cast<const char*>(f.data() + kBlockRaw + offset); }

TEST(StandaloneWriter, FindsTheAreasThroughTheModuleTables) {
    TemplateAreas areas;
    std::string error;
    ASSERT_TRUE(locateTemplateAreas(templateModule(), areas, error)) << error;
    EXPECT_EQ(areas.block, kBlockRaw);
    EXPECT_EQ(areas.name, kNameField);
    EXPECT_EQ(areas.category, kCategoryField);
}

TEST(StandaloneWriter, RefusesFilesThatAreNoTemplate) {
    Bytes notModule = templateModule();
    notModule[0] = 'X';
    Bytes cutShort = templateModule();
    // Keeps the headers and the section table, which ends at 0x188, but only 100 of the block's
    // 5500 bytes.
    cutShort.resize(kBlockRaw + 100);
    Bytes headersOnly = templateModule();
    // Ends before the section table, which starts at 0x138.
    headersOnly.resize(0x100);
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"not a module", notModule, "not a Windows module"},
        {"no block section", templateModule(".data"), "no filter block"},
        {"variable-width name, as in tessel.8bf", templateModule(".tsblock", 12), "not the 24 bytes"},
        {"cut inside the block", cutShort, "no filter block"},
        {"cut inside the section table", headersOnly, "section table"},
        {"empty", Bytes{}, "not a Windows module"},
    };
    for (const Case& c : cases) {
        TemplateAreas areas;
        std::string error;
        EXPECT_FALSE(locateTemplateAreas(c.file, areas, error)) << c.what;
        // Matching part of the message keeps a case from passing when the file is refused for
        // another reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(StandaloneWriter, RefusesATemplateWhosePropertyListLiesInTheBlock) {
    // The resource entry points into the block section: writing the block
    // would overwrite the fields just written.
    Bytes templ = templateModule();
    // The header, kind, name and catg take up the first 110 bytes, so 120 bytes carry both fields
    // that the writer fills.
    Bytes pipl(templ.begin() + kRsrcRaw + kPiplData, templ.begin() + kRsrcRaw + kPiplData + 120);
    std::copy(pipl.begin(), pipl.end(), templ.begin() + kBlockRaw + 0x100);
    // 0x1000 is the block section's address, so 0x1100 maps to raw offset 0x300, where the copy
    // was just put.
    put32(templ, kRsrcRaw + 0x48, 0x1000 + 0x100);
    TemplateAreas areas;
    std::string error;
    // Locating the areas still succeeds; the overlap is refused only by makeStandalone.
    ASSERT_TRUE(locateTemplateAreas(templ, areas, error)) << error;
    FilterState state = compiled("R = g;");
    std::strcpy(state.definition.filterName, "Inside");
    Bytes out;
    EXPECT_FALSE(makeStandalone(templ, state.definition, state.settings, out, error));
    EXPECT_NE(error.find("overlap the filter block"), std::string::npos) << error;
}

TEST(StandaloneWriter, FillsTheFieldsAndReordersTheEntries) {
    // Each of the four sections has code of its own, so their entry offsets can differ and a wrong
    // order in the block can be seen.
    FilterState state = compiled("init { q = 3; } pass1 { s += r; } init1 { t = s / (X * Y); } R = r * q + t;");
    FilterDefinition& def = state.definition;
    std::strcpy(def.filterName, "Warm Glow");
    std::strcpy(def.groupName, "Light");
    std::strcpy(def.description, "Two\r\nlines");
    std::strcpy(def.copyrightText, "(c) the author");
    std::strcpy(def.helpFile, "glow.htm");
    std::strcpy(def.controls[0].label, "Size:");
    def.controls[0].lo = -100;
    def.controls[0].hi = 100;
    def.colourCount = 2;
    state.settings.colours[1] = 0x00112233;
    Bytes templ = templateModule();
    Bytes out;
    std::string error;
    ASSERT_TRUE(makeStandalone(templ, def, state.settings, out, error)) << error;
    ASSERT_EQ(out.size(), templ.size());

    // PIPL fields: length, text, one zero; the template's filler after it.
    EXPECT_EQ(out[kNameField], 9);
    EXPECT_EQ(std::memcmp(out.data() + kNameField + 1, "Warm Glow\0", 10), 0);
    // One length byte, nine characters and one zero fill bytes 0 to 10, so byte 11 is the first to
    // keep the filler.
    EXPECT_EQ(out[kNameField + 11], 0xEE);
    EXPECT_EQ(out[kCategoryField], 5);
    EXPECT_EQ(std::memcmp(out.data() + kCategoryField + 1, "Light\0", 6), 0);

    EXPECT_EQ(blockInt(out, block::kReserved), 0);
    EXPECT_EQ(blockText(out, block::kGroupName), "Light");
    EXPECT_EQ(blockText(out, block::kFilterName), "Warm Glow");
    EXPECT_EQ(blockText(out, block::kDescription), "Two\r\nlines");
    EXPECT_EQ(blockText(out, block::kCopyright), "(c) the author");
    EXPECT_EQ(blockText(out, block::kHelpFile), "glow.htm");
    // Four distinct sections: the block's order is main, pass1, init, init1.
    EXPECT_EQ(blockInt(out, block::kEntries), def.entryOffsets[kEntryMain]);
    EXPECT_EQ(blockInt(out, block::kEntries + 4), def.entryOffsets[kEntryPass1]);
    EXPECT_EQ(blockInt(out, block::kEntries + 8), def.entryOffsets[kEntryInit]);
    EXPECT_EQ(blockInt(out, block::kEntries + 12), def.entryOffsets[kEntryInit1]);
    // Were these two equal, swapping them in the block would go unnoticed above.
    EXPECT_NE(def.entryOffsets[kEntryInit], def.entryOffsets[kEntryPass1]);
    EXPECT_EQ(blockInt(out, block::kCodeLength), def.codeLength);
    EXPECT_EQ(std::memcmp(out.data() + kBlockRaw + block::kCode, def.codeBuffer.data(), def.codeLength), 0);
    // Beyond the code the writer must have replaced the 0x55 filler with zeros.
    for (size_t k = static_cast<size_t>(def.codeLength); k < kBlockCodeSize; ++k)
        ASSERT_EQ(out[kBlockRaw + block::kCode + k], 0) << "code area byte " << k;
    EXPECT_EQ(std::memcmp(out.data() + kBlockRaw + block::kVariableUse, def.variableUse, 140), 0);
    EXPECT_EQ(blockInt(out, block::kColourCount), 2);
    EXPECT_EQ(static_cast<uint32_t>(blockInt(out, block::kColours + 4)), 0x00112233u);
    EXPECT_EQ(blockInt(out, block::kCoordinateCount), def.coordinateCount);
    EXPECT_EQ(blockInt(out, block::kCoordinate), -1);
    EXPECT_EQ(blockInt(out, block::kCoordinate + 4), -1);
    EXPECT_EQ(blockText(out, block::kControls), "Size:");
    // In a 44-byte control record the label starts at 0 and the range is at 36 and 40. The last of
    // the 16 records starts at 44 * 15 = 660, and its label is one this test never sets.
    EXPECT_EQ(blockInt(out, block::kControls + 32), 1);
    EXPECT_EQ(blockInt(out, block::kControls + 36), -100);
    EXPECT_EQ(blockInt(out, block::kControls + 40), 100);
    EXPECT_EQ(blockText(out, block::kControls + 44 * 15), "Check 1");
    EXPECT_EQ(static_cast<uint32_t>(blockInt(out, block::kRunOptions)), def.runOptions);
    // Nothing outside the three areas changed.
    for (size_t k = 0; k < out.size(); ++k) {
        bool inArea = (k >= kBlockRaw && k < kBlockRaw + kBlockSize) || (k >= kNameField && k < kNameField + 24) ||
                      (k >= kCategoryField && k < kCategoryField + 24);
        if (!inArea) {
            ASSERT_EQ(out[k], templ[k]) << "byte " << k;
        }
    }
}

TEST(StandaloneWriter, NameOfTwentyThreeCharactersAndAnEmptyGroup) {
    FilterState state = compiled("R = g;");
    // The longest name that fits: with its length byte it fills the 24-byte PIPL field, while in
    // the block the 24th byte is the closing zero.
    std::strcpy(state.definition.filterName, "ABCDEFGHIJKLMNOPQRSTUVW");  // 23
    state.definition.groupName[0] = '\0';
    Bytes out;
    std::string error;
    ASSERT_TRUE(makeStandalone(templateModule(), state.definition, state.settings, out, error)) << error;
    EXPECT_EQ(out[kNameField], 23);
    EXPECT_EQ(std::memcmp(out.data() + kNameField + 1, "ABCDEFGHIJKLMNOPQRSTUVW", 23), 0);  // no zero: the field is full
    EXPECT_EQ(out[kCategoryField], 0);
    EXPECT_EQ(out[kCategoryField + 1], 0);
    EXPECT_EQ(blockText(out, block::kFilterName), "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(blockText(out, block::kGroupName), "");
}

TEST(StandaloneWriter, CheckValueCoversBytesFourToTheEndAndIsVerifiedOnRead) {
    FilterState state = compiled("init { q = 3; } R = r * q;");
    Bytes out;
    std::string error;
    ASSERT_TRUE(makeStandalone(templateModule(), state.definition, state.settings, out, error)) << error;
    const uint8_t* written = out.data() + kBlockRaw;
    EXPECT_EQ(loadLe32(written), blockCheckValue(written));

    EmbeddedFilter back;
    ASSERT_TRUE(decodeBlock(written, back));
    EXPECT_EQ(back.definition.codeLength, state.definition.codeLength);
    // The writer reordered the four 32-bit offsets; reading back must restore the definition's own
    // order.
    EXPECT_EQ(std::memcmp(back.definition.entryOffsets, state.definition.entryOffsets, 16), 0);
    EXPECT_EQ(std::memcmp(back.definition.codeBuffer.data(), state.definition.codeBuffer.data(),
                          state.definition.codeLength), 0);
    EXPECT_EQ(back.coordinate.x, -1);

    // Every single byte from 4 to 5499 is covered; the check word itself is compared.
    Bytes copy(written, written + kBlockSize);
    for (size_t i = 0; i < kBlockSize; ++i) {
        // Flipping the same bit again after the check restores the byte, so each pass tests
        // exactly one damaged byte.
        copy[i] ^= 0x01;
        EmbeddedFilter refused;
        ASSERT_FALSE(decodeBlock(copy.data(), refused)) << "byte " << i << " changed and still accepted";
        copy[i] ^= 0x01;
    }
    // The template's unwritten block (filler) is no valid filter either.
    EmbeddedFilter filler;
    // The temporary module lives until the end of the full expression, so the pointer stays valid
    // during the call.
    EXPECT_FALSE(decodeBlock(templateModule().data() + kBlockRaw, filler));
}

// The table expects the extension to count in either case but only at the very end, so
// "dir.htm\run" fails. A ".." step is refused behind a forward slash and in the middle of a path
// as well.
TEST(StandaloneWriter, HelpFileNamesTheShellMayOpen) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"", true},
        {"zigzag.htm", true},
        {"Help\\Zigzag.HTML", true},
        {"notes.txt", true},
        {"manual.pdf", true},
        {"setup.exe", false},
        {"zigzag", false},
        {"C:\\Windows\\help.htm", false},
        {"\\\\server\\share\\help.htm", false},
        {"\\help.htm", false},
        {"..\\other\\help.htm", false},
        {"docs/../../help.htm", false},
        {"http://example.org/help.htm", false},
        {"help.htm:stream", false},
        {"dir.htm\\run", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSafeHelpName(c.name), c.safe) << c.name;
}

TEST(StandaloneWriter, RefusalsAndWarnings) {
    std::string longCode;  // about 100 bytes of code per line
    // 55 lines of about 100 bytes give roughly 5500 bytes of code, well over the 4096 of the
    // block. The divisors run from 2 to 56, so no two lines are the same.
    for (int k = 0; k < 55; ++k) {
        std::string n = std::to_string(k + 2);
        longCode += "R = R / (r % " + n + " + 1) / (g % " + n + " + 1) / (b % " + n + " + 1);\n";
    }
    struct Case {
        const char* what;
        // An empty source skips the compile and starts from a fresh state.
        const char* source;
        // Lambdas without captures convert to this plain function pointer.
        void (*shape)(FilterDefinition&);
        const char* refusal;  // null: accepted
        const char* warning;  // null: no warning
    } cases[] = {
        {"plain", "R = g;", [](FilterDefinition&) {}, nullptr, nullptr},
        {"code over 4096 bytes", longCode.c_str(), [](FilterDefinition&) {}, "at most 4096 bytes", nullptr},
        {"name without room for its zero", "R = g;",
         [](FilterDefinition& d) { std::memset(d.filterName, 'n', sizeof d.filterName); }, "name is longer than the 23",
         nullptr},
        {"help file that is a program", "R = g;", [](FilterDefinition& d) { std::strcpy(d.helpFile, "run.exe"); },
         "help file must be a document", nullptr},
        {"help file without its zero", "R = g;",
         [](FilterDefinition& d) { std::memset(d.helpFile, 'h', sizeof d.helpFile); }, "help file name is longer",
         nullptr},
        {"backslash in the group", "R = g;", [](FilterDefinition& d) { std::strcpy(d.groupName, "a\\b"); },
         "Class must not contain Backslash characters (\\)", nullptr},
        {"not compiled", "", [](FilterDefinition& d) { d.codeLength = 0; }, "no compiled code", nullptr},
        {"selector", "R = g;", [](FilterDefinition& d) { d.controls[kSelectorSlot].enabled = 1; }, nullptr,
         "no selector"},
        {"check box 3", "R = g;", [](FilterDefinition&) {}, nullptr, "no check box 3"},
        {"default value", "R = g;",
         [](FilterDefinition& d) {
             d.controls[checkBoxSlot(3)].enabled = 0;
             d.defaultValues[2] = 40;
         },
         nullptr, "no default slider values"},
        {"background picture", "R = g;",
         [](FilterDefinition& d) {
             d.controls[checkBoxSlot(3)].enabled = 0;
             std::strcpy(d.backgroundPath, "C:\\back.wmf");
         },
         nullptr, "no background picture"},
    };
    for (const Case& c : cases) {
        FilterState state = c.source[0] ? compiled(c.source) : FilterState{};
        // Gives every case the same starting texts and controls. The case over 4096 bytes relies
        // on the compiled code length outliving this reset.
        resetDefinition(state.definition, state.customCoordinates);
        // Check box 3 draws a warning as the reset leaves it, so it is switched off wherever that
        // warning is not the one being tested.
        if (std::string(c.what) != "check box 3") state.definition.controls[checkBoxSlot(3)].enabled = 0;
        // Runs after the reset, which could otherwise undo its changes.
        c.shape(state.definition);
        EmbedReport report = checkEmbeddable(state.definition);
        std::string refusals, warnings;
        for (const std::string& r : report.refusals) refusals += r + "\n";
        for (const std::string& w : report.warnings) warnings += w + "\n";
        // Where a message is expected, finding part of it is enough; where none is, the list must
        // be empty. A case that expects a warning thus also fails on any refusal, and the other
        // way round.
        if (c.refusal) {
            EXPECT_NE(refusals.find(c.refusal), std::string::npos) << c.what << ": " << refusals;
        } else {
            EXPECT_EQ(refusals, "") << c.what;
        }
        if (c.warning) {
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.what << ": " << warnings;
        } else {
            EXPECT_EQ(warnings, "") << c.what;
        }
    }
}

}  // namespace
}  // namespace tessel
