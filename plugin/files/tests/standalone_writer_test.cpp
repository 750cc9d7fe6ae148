// The standalone writer's bytes: a small module built here stands for the
// template, with a block section and a PIPL resource reached through its
// resource directory, so that nothing depends on where a linker put things.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compile_driver.h"
#include "contracts/byte_order.h"
#include "files/embedded_block.h"
#include "files/standalone_image.h"
#include "files/template_file.h"

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

// Throws away everything the compiler reports. The tests judge a compilation by the value
// CompileFilter returns.
class NoMessages : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage&) override {}
    void showErrorBox(const std::string&, int, int) override {}
};

// Writes at an absolute offset, lowest byte first, and does not check the range, so callers have
// to size the buffer beforehand.
void put32(Bytes& b, size_t at, uint32_t v) { storeLe32(b.data() + at, v); }
void put16(Bytes& b, size_t at, uint16_t v) { storeLe16(b.data() + at, v); }

// The block section has room for either kind of block.
constexpr size_t kBlockRaw = 0x200, kRsrcRaw = 0x8A00;
// Where the resource section lies once loaded, as opposed to kRsrcRaw, its place in the file. An
// address inside it becomes a file offset by subtracting 0xA000 and adding 0x8A00, so 0xA080 is
// found at 0x8A80.
constexpr uint32_t kRsrcRva = 0xA000;
constexpr size_t kPiplData = 0x80;  // inside the resource section

// A property list like the template's: kind, name and catg of nameWidth
// bytes filled with 0xEE, mode, then the entry point under each key given.
Bytes propertyList(uint32_t nameWidth, const std::vector<uint32_t>& entryKeys) {
    // The ten bytes before the first property; kNameField below counts on this length. The count
    // at offset 6 covers the four fixed properties and the entry points, so one entry key makes it
    // 5.
    Bytes p(10);
    put16(p, 0, 1);
    put32(p, 6, static_cast<uint32_t>(4 + entryKeys.size()));
    // Appends a 16-byte header and the data. The word at offset 8 of the header stays zero and the
    // data's length is at 12. No padding is added, so each caller passes data whose length is a
    // multiple of four.
    auto property = [&](uint32_t key, Bytes data) {
        size_t at = p.size();
        p.resize(at + 16);
        put32(p, at, 0x3842494D);
        put32(p, at + 4, key);
        put32(p, at + 12, static_cast<uint32_t>(data.size()));
        p.insert(p.end(), data.begin(), data.end());
    };
    property(0x6B696E64, {0x4D, 0x46, 0x42, 0x38});
    // The filler is neither a length nor text a test writes, so a byte that still reads 0xEE
    // afterwards was left alone by the writer.
    property(0x6E616D65, Bytes(nameWidth, 0xEE));
    property(0x63617467, Bytes(nameWidth, 0xEE));
    property(0x6D6F6465, {0x50, 0, 0, 0});
    // Ten letters and two zeros, which keeps the data at 12 bytes. An empty entryKeys leaves the
    // property out, and two keys write it twice; the refusal cases use both.
    for (uint32_t key : entryKeys) property(key, {'E', 'N', 'T', 'R', 'Y', 'P', 'O', 'I', 'N', 'T', 0, 0});
    return p;
}

// A module for i386 (x86-64 with `machine` 0x8664, and its 64-bit header)
// with two sections: the block section (filled with 0x55, a block of
// blockSize bytes) and a resource section holding PIPL 16000.
Bytes templateModule(const char* blockSection = ".tsblock", uint32_t nameWidth = 24, uint16_t machine = 0x14C,
                     size_t blockSize = kBlockSize, const std::vector<uint32_t>& entryKeys = {kPiplEntryX86}) {
    // Anything but 0x14C gets the 64-bit header, including the 0xAA64 with which a later test
    // stands for another processor.
    bool wide = machine != 0x14C;
    // Both sizes are the fixed part of the header plus 16 directories of 8 bytes: 96 + 128 = 224,
    // or 112 + 128 = 240.
    size_t optionalSize = wide ? 240 : 224;
    // Starts out as zeros, so below only the fields that matter are filled in. The size is where
    // the resource section begins plus its 0x400 bytes.
    Bytes f(kRsrcRaw + 0x400, 0);
    f[0] = 'M';
    f[1] = 'Z';
    // The word at 0x3C tells a reader where the PE signature is. The file header follows the
    // signature at 0x44, which places the processor at 0x44, the number of sections at 0x46 and
    // the size of the optional header at 0x54.
    put32(f, 0x3C, 0x40);
    std::memcpy(f.data() + 0x40, "PE\0\0", 4);
    put16(f, 0x44, machine);
    put16(f, 0x46, 2);
    put16(f, 0x54, static_cast<uint16_t>(optionalSize));
    size_t optional = 0x58;
    put16(f, optional, wide ? 0x20B : 0x10B);
    size_t directories = optional + (wide ? 112 : 96);
    // Each directory takes 8 bytes and the resource directory is number 2, hence 16 for its
    // address and 20 for its size.
    put32(f, directories + 16, kRsrcRva);
    put32(f, directories + 20, 0x400);
    // The section table starts right after the optional header, at 0x138 for i386 and 0x148 for
    // the 64-bit header. Two entries of 40 bytes end at 0x188 or 0x198, still below the block at
    // 0x200.
    size_t table = optional + optionalSize;
    // A section name has 8 bytes and no zero when it is full. ".tsblock" fills them exactly, so a
    // longer name would run into the size that follows.
    std::memcpy(f.data() + table, blockSection, std::strlen(blockSection));
    // The section's size in memory is the size of the block, while its size in the file stays
    // 0x8800 for either kind. Only this field tells a 5500-byte block section from a 64-bit one.
    put32(f, table + 8, static_cast<uint32_t>(blockSize));
    put32(f, table + 12, 0x1000);
    put32(f, table + 16, 0x8800);
    put32(f, table + 20, kBlockRaw);
    std::memcpy(f.data() + table + 40, ".rsrc", 5);
    put32(f, table + 48, 0x400);
    put32(f, table + 52, kRsrcRva);
    put32(f, table + 56, 0x400);
    put32(f, table + 60, kRsrcRaw);
    // Fills the block with something other than zero, so that an area the writer must clear, such
    // as the tail of the code, is seen if it is not.
    std::memset(f.data() + kBlockRaw, 0x55, blockSize);
    // Root: one named entry "PIPL" -> ids: 16000 -> languages: 1033 -> data.
    size_t r = kRsrcRaw;
    // A resource directory is a 16-byte header, with the number of named entries at 12 and of
    // numbered ones at 14, followed by entries of 8 bytes. With one entry each, the three levels
    // lie at 0, 0x18 and 0x30 and end at 0x48.
    put16(f, r + 12, 1);
    put32(f, r + 16, 0x80000000u | 0x60);  // name string
    put32(f, r + 20, 0x80000000u | 0x18);  // type directory
    put16(f, r + 0x18 + 14, 1);
    put32(f, r + 0x18 + 16, 16000);
    // The high bit says that the offset leads to another directory. The language entry below has
    // 0x48 without it, which makes that the description of the data itself.
    put32(f, r + 0x18 + 20, 0x80000000u | 0x30);
    put16(f, r + 0x30 + 14, 1);
    put32(f, r + 0x30 + 16, 1033);
    put32(f, r + 0x30 + 20, 0x48);
    Bytes pipl = propertyList(nameWidth, entryKeys);
    // Unlike the offsets in the directories, which count from the start of the section, this one
    // is an address in the loaded module: 0xA000 + 0x80 = 0xA080.
    put32(f, r + 0x48, kRsrcRva + static_cast<uint32_t>(kPiplData));
    put32(f, r + 0x48 + 4, static_cast<uint32_t>(pipl.size()));
    // A resource name begins with its length and has no zero at the end. Its characters take 16
    // bits each, so the loop below widens the four letters.
    put16(f, r + 0x60, 4);
    for (int k = 0; k < 4; ++k) put16(f, r + 0x62 + 2 * k, static_cast<uint16_t>("PIPL"[k]));
    std::memcpy(f.data() + r + kPiplData, pipl.data(), pipl.size());
    return f;
}

// Offsets of the name and catg data in templateModule (kind is 20 bytes).
constexpr size_t kNameField = kRsrcRaw + kPiplData + 10 + 20 + 16;
// Goes past the 24 bytes of name data and the 16-byte header of catg. This holds only for modules
// built with the default nameWidth of 24.
constexpr size_t kCategoryField = kNameField + 24 + 16;
// The key of the first entry-point property, after catg's data and mode.
constexpr size_t kEntryKey = kCategoryField + 24 + 20 + 4;

// Builds a filter as the compiler leaves it, from a freshly reset definition. A source longer than
// the buffer would be cut without a message, because strncpy stops one byte before its end.
FilterState compiled(const char* source, CompileTargets targets = CompileTargets::StoredAndRunnable) {
    FilterState state;
    resetDefinition(state.definition, state.customCoordinates);
    std::strncpy(state.definition.sourceText, source, sizeof state.definition.sourceText - 1);
    NoMessages messages;
    // Has to be an EXPECT: the ASSERT macros return without a value, which a function with a
    // result cannot do. A failed compilation therefore still hands its state back to the caller.
    EXPECT_EQ(CompileFilter(state, messages, targets), 0) << source;
    return state;
}

// Offsets here and in blockText count from the start of the block, not of the file, and serve both
// kinds of block because both begin at kBlockRaw.
int32_t blockInt(const Bytes& f, size_t offset) {
    return static_cast<int32_t>(loadLe32(f.data() + kBlockRaw + offset));
}
// Reads up to the first zero, so comparing the result also proves that the text was terminated and
// not followed by filler.
std::string blockText(const Bytes& f, size_t offset) {
    return reinterpret_cast<const char*>(f.data() + kBlockRaw + offset);
}

TEST(StandaloneWriter, FindsTheAreasThroughTheModuleTables) {
    TemplateAreas areas;
    std::string error;
    ASSERT_TRUE(locateTemplateAreas(templateModule(), areas, error)) << error;
    EXPECT_EQ(areas.block, kBlockRaw);
    // The areas are file offsets, and for name and category they point at the data behind the
    // property's header, where the length byte goes.
    EXPECT_EQ(areas.name, kNameField);
    EXPECT_EQ(areas.category, kCategoryField);
}

TEST(StandaloneWriter, RefusesFilesThatAreNoTemplate) {
    Bytes notModule = templateModule();
    notModule[0] = 'X';
    Bytes cutShort = templateModule();
    // Leaves the headers and the section table whole but only 100 bytes of the block, so the table
    // promises more than the file holds.
    cutShort.resize(kBlockRaw + 100);
    Bytes headersOnly = templateModule();
    // Ends before the section table, which starts at 0x138 in this module.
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
        {"no entry point", templateModule(".tsblock", 24, 0x14C, kBlockSize, {}), "names no entry point"},
        {"entry points of both processors",
         templateModule(".tsblock", 24, 0x14C, kBlockSize, {kPiplEntryX86, kPiplEntryX64}),
         "more than one entry point"},
    };
    for (const Case& c : cases) {
        TemplateAreas areas;
        std::string error;
        EXPECT_FALSE(locateTemplateAreas(c.file, areas, error)) << c.what;
        // Each reason is a piece of the expected message. Checking it makes sure that a file is
        // refused for the defect it was given and not for some other one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(StandaloneWriter, RefusesATemplateWhosePropertyListLiesInTheBlock) {
    // The resource entry points into the block section: writing the block
    // would overwrite the fields just written.
    Bytes templ = templateModule();
    // Takes the list's length from its resource entry, so the copy below moves the whole list
    // whatever its size.
    size_t piplSize = loadLe32(templ.data() + kRsrcRaw + 0x48 + 4);
    Bytes pipl(templ.begin() + kRsrcRaw + kPiplData, templ.begin() + kRsrcRaw + kPiplData + piplSize);
    std::copy(pipl.begin(), pipl.end(), templ.begin() + kBlockRaw + 0x100);
    // Address 0x1100 leads to file offset 0x200 + 0x100 = 0x300, where the copy now lies.
    put32(templ, kRsrcRaw + 0x48, 0x1000 + 0x100);  // the block section's RVA
    TemplateAreas areas;
    std::string error;
    // Finding the areas still succeeds, since the tables are sound and the list is complete. It is
    // makeStandalone that has to notice the overlap, before it writes.
    ASSERT_TRUE(locateTemplateAreas(templ, areas, error)) << error;
    FilterState state = compiled("R = g;");
    std::strcpy(state.definition.filterName, "Inside");
    Bytes out;
    EXPECT_FALSE(makeStandalone(templ, state.definition, state.settings, out, error));
    EXPECT_NE(error.find("overlap the filter block"), std::string::npos) << error;
}

TEST(StandaloneWriter, FillsTheFieldsAndReordersTheEntries) {
    // All four sections are present, in an order that differs from the block's, and each has code
    // of its own. The entry offsets then differ, and a mix-up of the order becomes visible.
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
    // Kept so that the output can be compared with it byte by byte at the end.
    Bytes templ = templateModule();
    Bytes out;
    std::string error;
    ASSERT_TRUE(makeStandalone(templ, def, state.settings, out, error)) << error;
    ASSERT_EQ(out.size(), templ.size());

    // PIPL fields: length, text, one zero; the template's filler after it.
    EXPECT_EQ(out[kNameField], 9);
    EXPECT_EQ(std::memcmp(out.data() + kNameField + 1, "Warm Glow\0", 10), 0);
    // One length byte, nine letters and a zero take up offsets 0 to 10, so 11 is the first byte
    // the writer leaves alone.
    EXPECT_EQ(out[kNameField + 11], 0xEE);
    EXPECT_EQ(out[kCategoryField], 5);
    EXPECT_EQ(std::memcmp(out.data() + kCategoryField + 1, "Light\0", 6), 0);

    // The template had 0x55 here, so the zero was written and not merely left over.
    EXPECT_EQ(blockInt(out, block::kReserved), 0);
    EXPECT_EQ(blockText(out, block::kGroupName), "Light");
    EXPECT_EQ(blockText(out, block::kFilterName), "Warm Glow");
    EXPECT_EQ(blockText(out, block::kDescription), "Two\r\nlines");
    EXPECT_EQ(blockText(out, block::kCopyright), "(c) the author");
    EXPECT_EQ(blockText(out, block::kHelpFile), "glow.htm");
    // Four distinct sections: the block's order is main, pass1, init, init1.
    EXPECT_EQ(blockInt(out, block::kEntries), def.entryOffsets[entryIndex(Section::Main)]);
    EXPECT_EQ(blockInt(out, block::kEntries + 4), def.entryOffsets[entryIndex(Section::Pass1)]);
    EXPECT_EQ(blockInt(out, block::kEntries + 8), def.entryOffsets[entryIndex(Section::Init)]);
    EXPECT_EQ(blockInt(out, block::kEntries + 12), def.entryOffsets[entryIndex(Section::Init1)]);
    // Guards the four checks above: if init and pass1 started at the same offset, swapping them
    // would go unnoticed.
    EXPECT_NE(def.entryOffsets[entryIndex(Section::Init)], def.entryOffsets[entryIndex(Section::Pass1)]);
    EXPECT_EQ(blockInt(out, block::kCodeLength), def.codeLength);
    EXPECT_EQ(std::memcmp(out.data() + kBlockRaw + block::kCode, def.codeBuffer.data(), def.codeLength), 0);
    // The part of the code area behind the code must be cleared too, or the template's filler
    // would remain in the finished filter.
    for (size_t k = static_cast<size_t>(def.codeLength); k < kBlockCodeSize; ++k)
        ASSERT_EQ(out[kBlockRaw + block::kCode + k], 0) << "code area byte " << k;
    EXPECT_EQ(std::memcmp(out.data() + kBlockRaw + block::kVariableUse, def.variableUse, 140), 0);
    EXPECT_EQ(blockInt(out, block::kColourCount), 2);
    // Colours come from the settings, not from the definition; entry 1 is four bytes into the
    // table.
    EXPECT_EQ(static_cast<uint32_t>(blockInt(out, block::kColours + 4)), 0x00112233u);
    EXPECT_EQ(blockInt(out, block::kCoordinateCount), def.coordinateCount);
    EXPECT_EQ(blockInt(out, block::kCoordinate), -1);
    EXPECT_EQ(blockInt(out, block::kCoordinate + 4), -1);
    EXPECT_EQ(blockText(out, block::kControls), "Size:");
    EXPECT_EQ(blockInt(out, block::kControls + 32), 1);
    // A control's record has 44 bytes: the label at the start, the lower limit at 36 and the upper
    // one at 40.
    EXPECT_EQ(blockInt(out, block::kControls + 36), -100);
    EXPECT_EQ(blockInt(out, block::kControls + 40), 100);
    // Slot 15 was not touched by this test, so its label is the one resetDefinition gave it. It
    // also shows that the records follow each other at 44 bytes.
    EXPECT_EQ(blockText(out, block::kControls + 44 * 15), "Check 1");
    EXPECT_EQ(static_cast<uint32_t>(blockInt(out, block::kRunOptions)), def.runOptions);
    // Nothing outside the three areas changed.
    for (size_t k = 0; k < out.size(); ++k) {
        // The block counts with its own 5500 bytes and not with the whole section, so the rest of
        // the section must stay as it was. The entry-point key lies outside these areas and is
        // equal because this template already carries the right one.
        bool inArea = (k >= kBlockRaw && k < kBlockRaw + kBlockSize) || (k >= kNameField && k < kNameField + 24) ||
                      (k >= kCategoryField && k < kCategoryField + 24);
        if (!inArea) {
            ASSERT_EQ(out[k], templ[k]) << "byte " << k;
        }
    }
}

TEST(StandaloneWriter, NameOfTwentyThreeCharactersAndAnEmptyGroup) {
    FilterState state = compiled("R = g;");
    // The longest name the property list can take: one length byte and 23 characters fill the 24
    // bytes.
    std::strcpy(state.definition.filterName, "ABCDEFGHIJKLMNOPQRSTUVW");  // 23
    state.definition.groupName[0] = '\0';
    Bytes out;
    std::string error;
    ASSERT_TRUE(makeStandalone(templateModule(), state.definition, state.settings, out, error)) << error;
    EXPECT_EQ(out[kNameField], 23);
    EXPECT_EQ(std::memcmp(out.data() + kNameField + 1, "ABCDEFGHIJKLMNOPQRSTUVW", 23),
              0);  // no zero: the field is full
    // An empty group is written as length 0 with a zero after it, so none of the filler can be
    // taken for text.
    EXPECT_EQ(out[kCategoryField], 0);
    EXPECT_EQ(out[kCategoryField + 1], 0);
    // The block has more room than the property list, so the same name does get its zero there.
    EXPECT_EQ(blockText(out, block::kFilterName), "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(blockText(out, block::kGroupName), "");
}

TEST(StandaloneWriter, CheckValueCoversBytesFourToTheEndAndIsVerifiedOnRead) {
    FilterState state = compiled("init { q = 3; } R = r * q;");
    Bytes out;
    std::string error;
    ASSERT_TRUE(makeStandalone(templateModule(), state.definition, state.settings, out, error)) << error;
    const uint8_t* written = out.data() + kBlockRaw;
    // The check value is the block's first word and is computed from what follows it, so it has to
    // be stored after the other fields are final.
    EXPECT_EQ(loadLe32(written), blockCheckValue(written));

    EmbeddedFilter back;
    ASSERT_TRUE(decodeBlock(written, back));
    EXPECT_EQ(back.definition.codeLength, state.definition.codeLength);
    // Four offsets of four bytes. The reader has to undo the block's own order, since entryOffsets
    // is indexed by section again.
    EXPECT_EQ(std::memcmp(back.definition.entryOffsets, state.definition.entryOffsets, 16), 0);
    EXPECT_EQ(
        std::memcmp(back.definition.codeBuffer.data(), state.definition.codeBuffer.data(), state.definition.codeLength),
        0);
    EXPECT_EQ(back.coordinate.x, -1);

    // Every single byte from 4 to 5499 is covered; the check word itself is compared.
    Bytes copy(written, written + kBlockSize);
    for (size_t i = 0; i < kBlockSize; ++i) {
        // Flips one bit and puts it back with the same operation afterwards, so each round tests a
        // block that is wrong in a single byte. Index 0 to 3 damage the check value, the others
        // what it covers.
        copy[i] ^= 0x01;
        EmbeddedFilter refused;
        ASSERT_FALSE(decodeBlock(copy.data(), refused)) << "byte " << i << " changed and still accepted";
        copy[i] ^= 0x01;
    }
    // The template's unwritten block (filler) is no valid filter either.
    EmbeddedFilter filler;
    EXPECT_FALSE(decodeBlock(templateModule().data() + kBlockRaw, filler));
}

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
    // The accepted names are empty or a relative path with a document's ending, in capitals or
    // not. Refused are other endings or none, a drive, server or leading backslash, a step up with
    // "..", a web address, any colon, and an ending that belongs only to a folder, as in
    // "dir.htm\run".
    for (const auto& c : cases) EXPECT_EQ(isSafeHelpName(c.name), c.safe) << c.name;
}

TEST(StandaloneWriter, RefusalsAndWarnings) {
    std::string longCode;  // about 100 bytes of code per line
    // Each line divides by other numbers, from 2 to 56. By the estimate above, 55 lines come to
    // about 5500 bytes, well over the limit of 4096.
    for (int k = 0; k < 55; ++k) {
        std::string n = std::to_string(k + 2);
        longCode += "R = R / (r % " + n + " + 1) / (g % " + n + " + 1) / (b % " + n + " + 1);\n";
    }
    struct Case {
        const char* what;
        const char* source;
        void (*shape)(FilterDefinition&);
        // A null message means that the report must hold no entry of that kind at all, so a case
        // also fails on an unexpected refusal or warning.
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
        // An empty source stands for a filter that was never compiled; compiled() is not called
        // for it.
        FilterState state = c.source[0] ? compiled(c.source) : FilterState{};
        // Gives each case the same names and controls to start from. The compiled code has to
        // survive this call, or the "plain" case would be refused for having none.
        resetDefinition(state.definition, state.customCoordinates);
        // A reset definition has check box 3 switched on, which draws a warning of its own. Only
        // the case about that warning leaves it on, so the others see just what their shape
        // function causes.
        if (std::string(c.what) != "check box 3") state.definition.controls[checkBoxSlot(3)].enabled = 0;
        c.shape(state.definition);
        EmbedReport report = checkEmbeddable(state.definition);
        std::string refusals, warnings;
        // The entries are joined into one text so that a single search finds the message wherever
        // it stands in the list.
        for (const std::string& r : report.refusals) refusals += r + "\n";
        for (const std::string& w : report.warnings) warnings += w + "\n";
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

// The 64-bit block. The template names the module its code runs in; this
// layout is none a build of ours has, so code made for the build's own
// layout instead would show.
const X64Layout kTemplateLayout{400, 408, 20000, 272, 280, 296, 300, 432, 440,
                                448, 452, 304,   308, 312, 316, 320, 324, 328};

Bytes template64(X64Abi abi = X64Abi::Microsoft, const X64Layout& layout = kTemplateLayout) {
    // The default entry key is the 32-bit one even in this 64-bit module, so each standalone made
    // from it also passes through the correction of that key.
    Bytes f = templateModule(".tsblock", 24, 0x8664, block64::kSize);
    // Writes the convention and the layout into the filler. Without this mark the module is not
    // accepted as a 64-bit template, as narrowBlock shows further down.
    markBlock64(f.data() + kBlockRaw, abi, layout);
    return f;
}

// The x86-64 code the writer must put into template64's block.
int compileFor(FilterState& state, X64Code& code, const X64Layout& layout = kTemplateLayout) {
    NoMessages messages;
    return CompileFilter(state, messages, ForeignX64Target{X64Abi::Microsoft, layout, code});
}

TEST(StandaloneWriter64, FieldsAtTheirOffsets) {
    FilterState state = compiled("init { q = 3; } pass1 { s += r; } init1 { t = s / (X * Y); } R = r * ctl(0) + t;");
    FilterDefinition& def = state.definition;
    std::strcpy(def.filterName, "Warm Glow");
    std::strcpy(def.groupName, "Light");
    std::strcpy(def.helpFile, "glow.htm");
    std::strcpy(def.controls[0].label, "Size:");
    def.controls[0].lo = -100;
    def.controls[0].hi = 100;
    def.colourCount = 2;
    state.settings.colours[1] = 0x00112233;
    Bytes templ = template64();
    Bytes out;
    std::string error;
    // Only the filter's state is passed in: the writer takes convention and layout from the
    // template and compiles the source for them itself.
    ASSERT_EQ(makeStandaloneImage(templ, state, out, error), ImageResult::Written) << error;
    ASSERT_EQ(out.size(), templ.size());
    auto code = std::make_unique<X64Code>();
    // Must use the layout that template64 was marked with, otherwise the code comparison below
    // would fail for a correct writer.
    ASSERT_EQ(compileFor(state, *code), 0);
    ASSERT_GT(code->length, 0);
    ASSERT_GE(code->mainRowEntry, 0);

    EXPECT_EQ(out[kNameField], 9);
    // The offsets in this test are written as plain numbers and not taken from block64, so a moved
    // field fails here even if writer and reader still agree with each other.
    EXPECT_EQ(std::memcmp(out.data() + kBlockRaw + 4, "TS64", 4), 0);
    EXPECT_EQ(blockText(out, 8), "Light");
    EXPECT_EQ(blockText(out, 32), "Warm Glow");
    EXPECT_EQ(blockText(out, 232), "glow.htm");
    // The order of entries is the same as in the 32-bit block, but the offsets come from the
    // x86-64 code.
    const Section entryOrder[] = {Section::Main, Section::Pass1, Section::Init, Section::Init1};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(blockInt(out, 488 + 4 * k), code->entryOffsets[entryIndex(entryOrder[k])]) << k;
    EXPECT_NE(code->entryOffsets[entryIndex(Section::Init)], code->entryOffsets[entryIndex(Section::Pass1)]);
    EXPECT_EQ(blockInt(out, 504), code->mainRowEntry);
    EXPECT_EQ(blockInt(out, 508), code->length);
    EXPECT_EQ(blockInt(out, 512), 1);  // Microsoft x64
    const int32_t layoutWords[] = {400, 408, 20000, 272, 280, 296, 300, 432, 440,
                                   448, 452, 304,   308, 312, 316, 320, 324, 328};
    // The number of layout words comes before the words. 18 of them from 520 end at 592, and the
    // rest up to the code at 1024 must be zero.
    EXPECT_EQ(blockInt(out, 516), 18);
    for (int k = 0; k < 18; ++k) EXPECT_EQ(blockInt(out, 520 + 4 * k), layoutWords[k]) << "layout word " << k;
    for (size_t k = 520 + 4 * 18; k < 1024; ++k) ASSERT_EQ(out[kBlockRaw + k], 0) << "byte " << k;
    // The code made for the template's layout, zeros after it.
    EXPECT_EQ(std::memcmp(out.data() + kBlockRaw + 1024, code->buffer.data(), code->length), 0);
    for (size_t k = static_cast<size_t>(code->length); k < 32768; ++k)
        ASSERT_EQ(out[kBlockRaw + 1024 + k], 0) << "code area byte " << k;
    // The code area ends at 1024 + 32768 = 33792. From there the fields follow without gaps: 140
    // bytes up to 33932, the colour count, eight colours from 33936, three coordinate words from
    // 33968, and 16 controls of 44 bytes from 33980 up to 34684.
    EXPECT_EQ(std::memcmp(out.data() + kBlockRaw + 33792, def.variableUse, 140), 0);
    EXPECT_EQ(blockInt(out, 33932), 2);
    EXPECT_EQ(static_cast<uint32_t>(blockInt(out, 33936 + 4)), 0x00112233u);
    EXPECT_EQ(blockInt(out, 33968), def.coordinateCount);
    EXPECT_EQ(blockInt(out, 33972), -1);
    EXPECT_EQ(blockInt(out, 33976), -1);
    EXPECT_EQ(blockText(out, 33980), "Size:");
    EXPECT_EQ(blockInt(out, 33980 + 36), -100);
    EXPECT_EQ(blockText(out, 33980 + 44 * 15), "Check 1");
    EXPECT_EQ(static_cast<uint32_t>(blockInt(out, 34684)), def.runOptions);
    EXPECT_EQ(static_cast<uint32_t>(blockInt(out, 0)), block64CheckValue(out.data() + kBlockRaw));

    // ctl(0) reads the slider through the layout: code for another one differs.
    X64Layout other = kTemplateLayout;
    other.sliderValues += 64;
    auto otherCode = std::make_unique<X64Code>();
    ASSERT_EQ(compileFor(state, *otherCode, other), 0);
    // Shows that the layout is compiled into the code. Without this, the comparison above could
    // also pass for a writer that ignored the template's layout.
    EXPECT_NE(std::memcmp(otherCode->buffer.data(), code->buffer.data(), code->length), 0);
}

TEST(StandaloneWriter64, CheckValueCoversTheWholeBlockAndTheReaderWantsItsOwnModule) {
    FilterState state = compiled("init { q = 3; } R = r * q;");
    Bytes out;
    std::string error;
    ASSERT_EQ(makeStandaloneImage(template64(), state, out, error), ImageResult::Written) << error;
    const uint8_t* written = out.data() + kBlockRaw;

    EmbeddedFilter back;
    auto code = std::make_unique<X64Code>();
    // The caller states its own convention and layout, and the block has to name the same ones to
    // be accepted.
    ASSERT_TRUE(decodeBlock64(written, back, *code, X64Abi::Microsoft, kTemplateLayout));
    EXPECT_EQ(back.definition.codeLength, blockInt(out, 508));
    EXPECT_EQ(code->length, blockInt(out, 508));
    EXPECT_EQ(code->entryOffsets[entryIndex(Section::Main)], blockInt(out, 488));
    EXPECT_EQ(code->mainRowEntry, blockInt(out, 504));
    // Compares the whole area and not just the code's length, so the zeros behind the code have to
    // come back as well.
    EXPECT_EQ(std::memcmp(code->buffer.data(), written + 1024, 32768), 0);
    EXPECT_EQ(back.coordinate.x, -1);

    // Code made for another module is not run: another layout, another convention.
    X64Layout other = kTemplateLayout;
    // One word that differs by four is enough for a refusal, even though this filter does not
    // mention the clock.
    other.clock += 4;
    EmbeddedFilter refused;
    EXPECT_FALSE(decodeBlock64(written, refused, *code, X64Abi::Microsoft, other));
    EXPECT_FALSE(decodeBlock64(written, refused, *code, X64Abi::SystemV, kTemplateLayout));

    Bytes copy(written, written + block64::kSize);
    // As for the 32-bit block, but over the larger size. It covers the name, convention and layout
    // fields too, so none of them can change unnoticed.
    for (size_t i = 0; i < block64::kSize; ++i) {
        copy[i] ^= 0x01;
        ASSERT_FALSE(decodeBlock64(copy.data(), refused, *code, X64Abi::Microsoft, kTemplateLayout))
            << "byte " << i << " changed and still accepted";
        copy[i] ^= 0x01;
    }
    // The unwritten template block names its module but holds no filter.
    EXPECT_FALSE(decodeBlock64(template64().data() + kBlockRaw, refused, *code, X64Abi::Microsoft, kTemplateLayout));
}

TEST(StandaloneWriter64, EachKindOfBlockOnlyInItsKindOfModule) {
    FilterState state = compiled("R = g;");
    Bytes x86Template = templateModule();
    // Everything but the processor is like a 64-bit template, so only that can be the reason for
    // refusing it.
    Bytes wrongMachine = templateModule(".tsblock", 24, 0xAA64, block64::kSize);
    // A 64-bit module with a block of the 32-bit size and kind, and a 32-bit
    // module whose block says it is a 64-bit one.
    Bytes narrowBlock = templateModule(".tsblock", 24, 0x8664, block64::kSize);
    Bytes markedX86 = templateModule();
    markBlock64(markedX86.data() + kBlockRaw, X64Abi::Microsoft, kTemplateLayout);
    // Marked correctly, but the section is declared with 5500 bytes. It has to be refused for its
    // size before the mark counts.
    Bytes small64 = templateModule(".tsblock", 24, 0x8664, kBlockSize);
    markBlock64(small64.data() + kBlockRaw, X64Abi::Microsoft, kTemplateLayout);
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"a 64-bit module with a 32-bit block", narrowBlock, "not that of a 64-bit template"},
        {"a 32-bit module with a 64-bit block", markedX86, "is that of a 64-bit template"},
        {"a 64-bit module with a block section of 5500 bytes", small64, "no filter block"},
        {"a module for another processor", wrongMachine, "another processor"},
    };
    for (const Case& c : cases) {
        Bytes out;
        std::string error;
        // NoTemplate blames the file. A filter that cannot be embedded gives NotEmbeddable
        // instead, so a caller can tell which of the two to replace.
        EXPECT_EQ(makeStandaloneImage(c.file, state, out, error), ImageResult::NoTemplate) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }

    // Each writer refuses the other kind of template.
    Bytes out;
    std::string error;
    EXPECT_FALSE(makeStandalone(template64(), state.definition, state.settings, out, error));
    EXPECT_NE(error.find("64-bit template"), std::string::npos) << error;
    auto code = std::make_unique<X64Code>();
    ASSERT_EQ(compileFor(state, *code), 0);
    EXPECT_FALSE(makeStandalone64(x86Template, state.definition, state.settings, *code, X64Abi::Microsoft,
                                  kTemplateLayout, out, error));
    EXPECT_NE(error.find("32-bit template"), std::string::npos) << error;
    // Template and code are both 64-bit here. Only the convention handed over with the code
    // differs from the one the template names.
    EXPECT_FALSE(makeStandalone64(template64(), state.definition, state.settings, *code, X64Abi::SystemV,
                                  kTemplateLayout, out, error));
    EXPECT_NE(error.find("made for another template"), std::string::npos) << error;

    // And each reader the other kind of block.
    ASSERT_TRUE(makeStandalone(x86Template, state.definition, state.settings, out, error)) << error;
    // Copies more than the 5500 bytes of the 32-bit block, so that the reader gets a buffer of the
    // size it expects. The section has 0x8800 bytes in the file, so the range stays inside the
    // image.
    Bytes block32(out.begin() + kBlockRaw, out.begin() + kBlockRaw + block64::kSize);
    EmbeddedFilter refused;
    EXPECT_FALSE(decodeBlock64(block32.data(), refused, *code, X64Abi::Microsoft, kTemplateLayout));
    ASSERT_EQ(makeStandaloneImage(template64(), state, out, error), ImageResult::Written) << error;
    EXPECT_FALSE(decodeBlock(out.data() + kBlockRaw, refused));
}

// A host lists a module by the entry point of its own processor: the
// standalone carries the key of its module's, also from a template that
// carried the other one (a 64-bit template of an earlier build had wx86).
TEST(StandaloneWriter64, EntryPointUnderTheKeyOfTheModulesProcessor) {
    FilterState state = compiled("R = g;");
    // Takes the module by value and so changes a copy. The key's offset is the same for both kinds
    // of module, because the resource section lies at the same place in each.
    auto retagged = [](Bytes f, uint32_t key) {
        put32(f, kEntryKey, key);
        return f;
    };
    struct Case {
        const char* what;
        Bytes templ;
        uint32_t written;
    } cases[] = {
        {"32-bit template with wx86", templateModule(), kPiplEntryX86},
        {"32-bit template with 8664", retagged(templateModule(), kPiplEntryX64), kPiplEntryX86},
        {"64-bit template with 8664", retagged(template64(), kPiplEntryX64), kPiplEntryX64},
        {"64-bit template with wx86", template64(), kPiplEntryX64},
    };
    for (const Case& c : cases) {
        Bytes out;
        std::string error;
        ASSERT_EQ(makeStandaloneImage(c.templ, state, out, error), ImageResult::Written) << c.what << ": " << error;
        EXPECT_EQ(loadLe32(out.data() + kEntryKey), c.written) << c.what;
        // The data starts 12 bytes behind the key, after the rest of the header. Only the key may
        // change; the entry point's name and its zero stay.
        EXPECT_EQ(std::memcmp(out.data() + kEntryKey + 12, "ENTRYPOINT", 11), 0) << c.what;
    }
}

TEST(StandaloneWriter64, WhatMakesOrStopsA64BitStandalone) {
    std::string longCode;  // over 4096 bytes of 32-bit code
    for (int k = 0; k < 55; ++k) {
        std::string n = std::to_string(k + 2);
        longCode += "R = R / (r % " + n + " + 1) / (g % " + n + " + 1) / (b % " + n + " + 1);\n";
    }
    // Compiled to be stored and not to run, since the machine code in it is meant for the 32-bit
    // plug-in.
    FilterState mcx86 = compiled("R = 1;\nmcx86 { 0x90 }", CompileTargets::StoredOnly);  // as a 64-bit build stores it
    FilterState noSource = compiled("R = g;");
    // Cleared after compiling, so the state still has its 32-bit code. That is no help for a
    // 64-bit standalone, which is compiled from the source again.
    noSource.definition.sourceText[0] = '\0';
    FilterState longFilter = compiled(longCode.c_str());
    // Makes sure the last case tests what it claims: were the code shorter, passing would say
    // nothing about the limit.
    ASSERT_GT(longFilter.definition.codeLength, kBlockCodeSize);
    struct Case {
        const char* what;
        // Only refers to the states above, which must therefore outlive the table.
        const FilterState& filter;
        ImageResult result;
        const char* message;
    } cases[] = {
        {"mcx86 code", mcx86, ImageResult::NotEmbeddable,
         "(2) ERROR: mcx86 machine code runs only in the 32-bit plug-in"},
        {"no source text", noSource, ImageResult::NotEmbeddable, "compiled from the filter's source text"},
        {"over 4096 bytes of 32-bit code", longFilter, ImageResult::Written, ""},
    };
    for (const Case& c : cases) {
        Bytes out;
        std::string error;
        EXPECT_EQ(makeStandaloneImage(template64(), c.filter, out, error), c.result) << c.what << ": " << error;
        // An empty message is found in any text, so for the case that succeeds this check asks
        // nothing.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        if (c.result != ImageResult::Written) {
            // A refused filter leaves no partly written image behind that a caller could save by
            // mistake.
            EXPECT_TRUE(out.empty()) << c.what;
        }
    }
    // The 32-bit limit stops only a 32-bit standalone.
    auto refusals = [](const EmbedReport& r) { return r.refusals.size(); };
    // The same definition is asked about twice, so the kind of block alone decides: its 32-bit
    // code is over 4096 bytes, which matters only where that code is what gets embedded.
    EXPECT_EQ(refusals(checkEmbeddable(longFilter.definition, BlockKind::X86)), 1u);
    EXPECT_EQ(refusals(checkEmbeddable(longFilter.definition, BlockKind::X64)), 0u);
}

}  // namespace
}  // namespace tessel
