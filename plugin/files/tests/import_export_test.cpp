/*
 * Runs whole imports and exports, with scripted prompts standing in for the file dialogs and
 * message boxes. A test sets the path and type to be chosen, calls ImportFilter or ExportFilter,
 * and then looks at the FilterState, the file on disk, the FilterFileDir setting and the recorded
 * questions and errors. The type numbers depend on the direction: import takes 1 for source, 2 for
 * Filter Factory, 3 for interchange and 4 for all, while export takes 1 for source and 2 for
 * interchange. A chosen path or type stays in force for later calls of the same test until it is
 * set again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "compiler/compile_driver.h"
#include "files/code_check.h"
#include "files/import_export.h"
#include "files/settings.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

// GoogleTest builds a new fixture for each test, so the prompts, the dialog memory and the filter
// start afresh there, while the calls within one test share them. A question for which a test has
// set no answer is answered No.
class ImportExportTest : public ::testing::Test {
protected:
    ImportExportTest() : lib("file"), state(std::make_unique<FilterState>()) {}
    std::string fileDir() { return valueText(valueOf(lib.store.store(), KeyId::Settings, "FilterFileDir")); }

    TestLibrary lib;
    FileDialogMemory memory;
    std::unique_ptr<FilterState> state;
};

TEST_F(ImportExportTest, SourceFilesTravelWithOneNul) {
    std::strcpy(state->definition.sourceText, "R=g;\r\nG=r;\r\n");
    std::string path = lib.dir.file("swap.tss");
    lib.prompts.chosenPath = path;
    ExportFilter(lib.context, memory, *state);
    EXPECT_EQ(readBytes(path),
              (std::vector<uint8_t>{'R', '=', 'g', ';', '\r', '\n', 'G', '=', 'r', ';', '\r', '\n', 0}));
    // Despite its name, the setting receives the absolute path of the exported file, not just its
    // directory.
    EXPECT_EQ(fileDir(), std::filesystem::absolute(path).string());

    // A second, empty state makes sure that the text comes from the file and not from the
    // exporting filter.
    auto imported = std::make_unique<FilterState>();
    lib.prompts.chosenType = 1;
    EXPECT_TRUE(ImportFilter(lib.context, memory, *imported));
    EXPECT_STREQ(imported->definition.sourceText, "R=g;\r\nG=r;\r\n");
    EXPECT_EQ(imported->scanOffset, 0);
}

// The exported text without its NUL.
std::string exportedText(const std::string& path) {
    std::vector<uint8_t> bytes = readBytes(path);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), 0);
    return std::string(bytes.begin(), bytes.end() - (bytes.empty() ? 0 : 1));
}

TEST_F(ImportExportTest, DeclaredControlsTravelThroughImportAndExport) {
    // Declarations count from 1 and the formulas from 0: slider 2 is ctl(1) and check 3 is chk(2).
    // ctl(5) is read without being declared, so slider 6 must come on by itself.
    const std::string declared =
        "// Head\r\n// controls\r\n// slider 2 \"Size:\" 4..40 = 10\r\n// check 3 \"Mirror\" = on\r\n"
        "// end controls\r\nR = ctl(1) + ctl(5) + chk(2);\r\n";
    std::string in = lib.dir.file("in.tss");
    writeText(in, declared);
    lib.prompts.chosenPath = in;
    ASSERT_TRUE(ImportFilter(lib.context, memory, *state));
    const FilterDefinition& def = state->definition;
    EXPECT_STREQ(def.controls[1].label, "Size:");
    EXPECT_EQ(def.controls[1].lo, 4);
    EXPECT_EQ(def.controls[1].hi, 40);
    EXPECT_EQ(def.defaultValues[1], 10);
    std::string enabled;
    // Check boxes 1, 2 and 3 sit in slots 15, 14 and 13, counting down, so the string shows the
    // eight sliders and then the check boxes in their own order.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 15, 14, 13}) enabled += def.controls[k].enabled ? '1' : '0';
    EXPECT_EQ(enabled,
              "01000100"
              "001");  // declared or read: slider 2, slider 6, check box 3
    EXPECT_EQ(state->settings.ControlValues[checkBoxSlot(3)], 1);
    EXPECT_FALSE(state->compiledOk);

    // The Options changed in the dialog: the export's block says so, in
    // place of the old one, and the rest of the text stays.
    std::strcpy(state->definition.controls[1].label, "Width:");
    state->definition.controls[1].hi = 50;
    // A span is stored as a width but written as an end value: default 10 with span 5 becomes "=
    // 10:15".
    state->definition.defaultSpans[1] = 5;
    std::string out = lib.dir.file("out.tss");
    lib.prompts.chosenPath = out;
    ExportFilter(lib.context, memory, *state);
    EXPECT_EQ(
        exportedText(out),
        "// Head\r\n// controls\r\n// slider 2 \"Width:\" 4..50 = 10:15\r\n// slider 6 \"Slider 6:\" 0..255 = 0\r\n"
        "// check 3 \"Mirror\"\r\n// end controls\r\nR = ctl(1) + ctl(5) + chk(2);\r\n");
    EXPECT_STREQ(state->definition.sourceText, declared.c_str());  // the filter's own text is not changed
}

TEST_F(ImportExportTest, PlainSourcesGetABlockOnlyForControlsOfTheirOwn) {
    // resetDefinition also fills a set of coordinates, which this test does not look at.
    CoordinatePair points[kCoordinateCount];
    resetDefinition(state->definition, points);
    std::strcpy(state->definition.sourceText, "R = ctl(0);\n");
    // A new filter's Options: slider 1 and the three check boxes.
    std::string out = lib.dir.file("new.tss");
    lib.prompts.chosenPath = out;
    ExportFilter(lib.context, memory, *state);
    // The text has no block yet, so one is put in front of it. It takes over the bare LF line ends
    // of the source, just as the block in the test above has CR LF. The check boxes are enabled
    // though no formula reads them, and that is why a block is needed.
    EXPECT_EQ(exportedText(out),
              "// controls\n// slider 1 \"Slider 1:\" 0..255 = 0\n// check 1 \"Check 1\"\n// check 2 \"Check 2\"\n"
              "// check 3 \"Check 3\"\n// end controls\nR = ctl(0);\n");
    // Exactly what the code reads: the text alone gives it.
    for (int n = 1; n <= 3; ++n) state->definition.controls[checkBoxSlot(n)].enabled = 0;
    // Were the file still there, the export would ask before overwriting, get No for an answer and
    // leave the old text in place.
    std::filesystem::remove(out);
    ExportFilter(lib.context, memory, *state);
    EXPECT_EQ(exportedText(out), "R = ctl(0);\n");
}

TEST_F(ImportExportTest, ExportAsksBeforeOverwriting) {
    std::string path = lib.dir.file("old.tss");
    writeText(path, "old");
    // A value that no export would write, so any change to the setting shows.
    WriteSetting(lib.context, "FilterFileDir", "before");
    std::strcpy(state->definition.sourceText, "new");
    lib.prompts.chosenPath = path;
    lib.prompts.chosenType = 2;
    ExportFilter(lib.context, memory, *state);  // answered No
    EXPECT_EQ(lib.prompts.questions, (std::vector<std::string>{"File exists! Overwrite?"}));
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(fileDir(), "before");
    // Type 2 was chosen, but a refused export does not get as far as remembering it.
    EXPECT_EQ(memory.exportType, 1);
    EXPECT_EQ(lib.prompts.seenInitialDirectory, "before");

    lib.prompts.chosenPath.clear();  // cancelled: the directory read is written back
    ExportFilter(lib.context, memory, *state);
    EXPECT_EQ(fileDir(), "before");

    // The parent directories do not exist, so the file cannot be created and the error box must
    // appear.
    lib.prompts.chosenPath = lib.dir.file("no/such/dir/x.tss");
    lib.prompts.chosenType = 1;
    ExportFilter(lib.context, memory, *state);
    EXPECT_EQ(lib.prompts.errors, (std::vector<std::string>{"Cannot export file!"}));
}

TEST_F(ImportExportTest, AnAfsLookingSourceAsksWhichFormat) {
    // The first characters alone raise the question, whatever the extension. The version matters
    // later: 1.2 is turned down by the conversion, so answering No imports the text unchanged and
    // answering Yes fails.
    const std::string text = "%RGB-1.2\rnot really\r";
    std::string path = lib.dir.file("odd.tss");
    writeText(path, text);
    lib.prompts.chosenPath = path;
    EXPECT_TRUE(ImportFilter(lib.context, memory, *state));  // answered No
    EXPECT_EQ(lib.prompts.questions,
              (std::vector<std::string>{"File seems to be an .afs-file! Import in Adobe's format?"}));
    EXPECT_EQ(std::string(state->definition.sourceText), text);

    lib.prompts.answers = {true};
    std::strcpy(state->definition.sourceText, "kept");
    EXPECT_FALSE(ImportFilter(lib.context, memory, *state));  // not 1.0: the conversion fails
    EXPECT_EQ(lib.prompts.errors, (std::vector<std::string>{"Cannot import Adobe source!"}));
}

TEST_F(ImportExportTest, FilterFactoryAndInterchangeImports) {
    lib.prompts.chosenPath = fixture("example_join.afs");
    lib.prompts.chosenType = 4;  // "All": chosen by the extension
    EXPECT_TRUE(ImportFilter(lib.context, memory, *state));
    EXPECT_STREQ(state->definition.sourceText, "!{fonlysel=1}\r\nR=r+1;\r\nG=1+1;\r\nB=b\r\nb+2;\r\nA=a;\r\n");
    // What is remembered is the type chosen in the dialog, 4, not the format that the extension
    // led to.
    EXPECT_EQ(memory.importType, 4);

    lib.prompts.chosenPath = fixture("interchange_forged.tsi");
    lib.prompts.chosenType = 3;
    // Code that does not match is reported but does not fail the import: the call returns true and
    // the filter is left uncompiled.
    EXPECT_TRUE(ImportFilter(lib.context, memory, *state));
    EXPECT_EQ(lib.prompts.errors, (std::vector<std::string>{kCodeMismatchMessage}));
    EXPECT_FALSE(state->compiledOk);

    ASSERT_TRUE(compileSource(*state, "R=255-r;"));
    std::string path = lib.dir.file("invert.tsi");
    lib.prompts.chosenPath = path;
    lib.prompts.chosenType = 2;
    ExportFilter(lib.context, memory, *state);
    auto imported = std::make_unique<FilterState>();
    lib.prompts.chosenType = 3;
    EXPECT_TRUE(ImportFilter(lib.context, memory, *imported));
    // An interchange file exported from a compiled filter comes back ready to run. The error count
    // is still 1 from the import before, so no mismatch was reported this time.
    EXPECT_TRUE(imported->definitionReady);
    EXPECT_TRUE(imported->compiledOk);
    EXPECT_EQ(lib.prompts.errors.size(), 1u);

    lib.prompts.chosenPath = lib.dir.file("missing.tsi");
    EXPECT_FALSE(ImportFilter(lib.context, memory, *imported));
    EXPECT_EQ(lib.prompts.errors.back(), "Cannot import Tessel Interchange file!");
}

// Import of a CR LF file: the sliders its formulas read come on at its values.
TEST_F(ImportExportTest, FilterFactoryImportSetsTheSlidersRead) {
    // 42 is none of the values in the file, so sliders 7 and 8, which the formulas do not read,
    // can be seen to keep theirs.
    for (int32_t& v : state->settings.ControlValues) v = 42;
    lib.prompts.chosenPath = fixture("sliders_crlf.afs");
    lib.prompts.chosenType = 2;
    EXPECT_TRUE(ImportFilter(lib.context, memory, *state));
    const int32_t values[kSliderCount] = {0, 255, 255, 0, 17, 99, 42, 42};
    for (int k = 0; k < kSliderCount; ++k) {
        EXPECT_EQ(state->settings.ControlValues[k], values[k]) << k;
        EXPECT_EQ(state->definition.controls[k].enabled, k < 6 ? 1 : 0) << k;
        if (k < 6) {
            EXPECT_EQ(state->definition.defaultValues[k], values[k]) << k;
        }
    }
}

TEST_F(ImportExportTest, ASourceImportLeavesTheFilterToBeCompiled) {
    // Compiling first sets compiledOk, so the import has something to clear. Left set, it would
    // pair the new text with the code of the old one.
    ASSERT_TRUE(compileSource(*state, "R=255-r;"));
    std::string path = lib.dir.file("swap.tss");
    writeText(path, "R=g;");
    lib.prompts.chosenPath = path;
    EXPECT_TRUE(ImportFilter(lib.context, memory, *state));
    EXPECT_FALSE(state->compiledOk) << "the code in memory is not the imported source's";

    // The import above cleared compiledOk, so the filter is compiled again before the Filter
    // Factory route is tried.
    ASSERT_TRUE(compileSource(*state, "R=255-r;"));
    lib.prompts.chosenPath = fixture("example_join.afs");
    lib.prompts.chosenType = 2;
    EXPECT_TRUE(ImportFilter(lib.context, memory, *state));
    EXPECT_FALSE(state->compiledOk);
}

TEST_F(ImportExportTest, ASourceLongerThanTheFieldIsRefusedWhole) {
    ASSERT_TRUE(compileSource(*state, "R=255-r;"));
    std::string path = lib.dir.file("long.tss");
    writeText(path, std::string(16000, ' '));
    lib.prompts.chosenPath = path;
    EXPECT_TRUE(ImportFilter(lib.context, memory, *state)) << "16000 characters fit";

    // The import that fitted replaced the text and cleared compiledOk; compiling again gives the
    // refused import a state to preserve.
    ASSERT_TRUE(compileSource(*state, "R=255-r;"));
    // 16004 characters, with the formula at the very end: cutting the text to 16000 would leave
    // blanks only. The import is refused instead, and both the old text and its compiled code
    // stay.
    writeText(path, std::string(16000, ' ') + "R=1;");
    EXPECT_FALSE(ImportFilter(lib.context, memory, *state));
    EXPECT_EQ(lib.prompts.errors, (std::vector<std::string>{kSourceTooLongMessage}));
    EXPECT_STREQ(state->definition.sourceText, "R=255-r;");
    EXPECT_TRUE(state->compiledOk);
}

}  // namespace
}  // namespace tessel
