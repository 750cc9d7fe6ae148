// The standalone template's property list, and Create Standalone.. as a
// user goes through it: the naming dialog with its limits and backslash
// checks, the warning about what a standalone does not show, the save
// dialog, and the question before an existing file is replaced. The test's
// thread runs CreateStandalone; a second thread answers its windows through
// messages only.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compiler/compile_driver.h"
#include "contracts/x64_layout.h"
#include "files/embedded_block.h"
#include "files/platform/safe_file.h"
#include "files/settings.h"
#include "files/settings_file_store.h"
#include "files/template_file.h"
#include "module/tests/dialog_driver.h"
#include "module/tests/plugin_file.h"
#include "ui/standalone_creation.h"
#include "ui/standalone_creation_ids.h"

namespace tessel {
namespace {

using testing::answerBox;
using testing::findWindowByCaption;
using testing::waitUntil;

constexpr char kNaming[] = "Create Standalone Filter";
constexpr char kSave[] = "Save Standalone Filter";
constexpr int kFileNameBox = 0x47C;  // the save dialog's file name field (cmb13)

class NoMessages : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage&) override {}
    void showErrorBox(const std::string&, int, int) override {}
};

struct OwnedSearch {
    HWND owner, found;
};

BOOL CALLBACK matchOwner(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<OwnedSearch*>(p);
    if (GetWindow(w, GW_OWNER) == s->owner && IsWindowVisible(w)) {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

// A window of this process owned by `owner` (the save dialog's own question).
HWND ownedWindow(HWND owner) {
    OwnedSearch search{owner, nullptr};
    EnumWindows(matchOwner, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitFor(const char* caption) {
    HWND w = nullptr;
    waitUntil([&] { return (w = findWindowByCaption(caption)) != nullptr; });
    return w;
}

void pressOk(HWND dialog) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// Types the file name into the save dialog and presses its OK button.
void saveAs(HWND save, const std::string& path) {
    SetDlgItemTextA(save, kFileNameBox, path.c_str());
    pressOk(save);
}

class StandaloneCreation : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::haveDisplay()) GTEST_SKIP() << "needs an X display (set DISPLAY, e.g. to an Xvfb server)";
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        directory_ = std::string(temp) + "tessel_creation_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(directory_.c_str(), nullptr);
        store_ = std::make_unique<FileSettingsStore>(directory_ + "\\settings.reg");
        store_->createKeys();
        library_.store = store_.get();
        library_.pluginDirectory = directory_;
        WriteSetting(library_, "TemplateFile", TESSEL_TEMPLATE_FILE);
        resetDefinition(filter_.definition, filter_.customCoordinates);
        std::strcpy(filter_.definition.sourceText, "R = g; G = b; B = r;");
        std::strcpy(filter_.definition.filterName, "Swap");
        NoMessages messages;
        ASSERT_EQ(CompileFilter(filter_, messages), 0);
        session_.instance = GetModuleHandleA(nullptr);
        session_.filter = &filter_;
        session_.library = &library_;
        output_ = directory_ + "\\Made.8bf";
    }
    void TearDown() override {
        DeleteFileA(output_.c_str());
        DeleteFileA((directory_ + "\\settings.reg").c_str());
        RemoveDirectoryA(directory_.c_str());
    }

    // CreateStandalone on this thread while `user` answers on another.
    void create(const std::function<void()>& user) {
        std::thread answering(user);
        CreateStandalone(nullptr, session_);
        answering.join();
    }

    EmbeddedFilter writtenFilter() {
        std::vector<uint8_t> file;
        EmbeddedFilter out;
        TemplateAreas areas;
        std::string error;
        EXPECT_TRUE(readFileBytes(output_, 16u << 20, file)) << output_;
        EXPECT_TRUE(locateTemplateAreas(file, areas, error)) << error;
        if (file.empty() || !areas.block) return out;
#ifdef TESSEL_NATIVE_X64
        // The 64-bit template of this build: its code is what this build runs.
        EXPECT_EQ(areas.kind, BlockKind::X64);
        EXPECT_TRUE(
            decodeBlock64(file.data() + areas.block, out, out.definition.x64Code, kPlatformAbi, thisBuildLayout()));
#else
        EXPECT_EQ(areas.kind, BlockKind::X86);
        EXPECT_TRUE(decodeBlock(file.data() + areas.block, out));
#endif
        return out;
    }

    std::string directory_, output_;
    std::unique_ptr<FileSettingsStore> store_;
    LibraryContext library_;
    FilterState filter_;
    UiSession session_;
};

// The template's property list, byte for byte: the name and category are
// fixed 24-byte fields (length, text, zero, the rest zero), the mode lists
// grayscale and RGB.
TEST(TemplatePropertyList, FixedWidthFieldsAndBothModes) {
    HMODULE module = LoadLibraryExA(TESSEL_TEMPLATE_FILE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << TESSEL_TEMPLATE_FILE;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "PIPL");
    ASSERT_NE(found, nullptr);
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    std::vector<uint8_t> actual(data, data + SizeofResource(module, found));
    FreeLibrary(module);
    std::vector<uint8_t> expected = {1, 0, 0, 0, 0, 0, 7, 0, 0, 0};
    auto property = [&](const char(&key)[5], std::vector<uint8_t> value) {
        const uint8_t head[] = {'M',
                                'I',
                                'B',
                                '8',
                                uint8_t(key[3]),
                                uint8_t(key[2]),
                                uint8_t(key[1]),
                                uint8_t(key[0]),
                                0,
                                0,
                                0,
                                0,
                                uint8_t(value.size()),
                                0,
                                0,
                                0};
        expected.insert(expected.end(), std::begin(head), std::end(head));
        expected.insert(expected.end(), value.begin(), value.end());
    };
    auto field = [](const std::string& text) {
        std::vector<uint8_t> f(24, 0);
        f[0] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), f.begin() + 1);
        return f;
    };
    property("kind", {'M', 'F', 'B', '8'});
    property("name", field("Zedururez"));
    property("catg", field("Tessel"));
    property("vers", {0, 0, 4, 0});
    property(sizeof(void*) == 8 ? "8664" : "wx86", {'E', 'N', 'T', 'R', 'Y', 'P', 'O', 'I', 'N', 'T', 0, 0});
    property("mode", {0x50, 0, 0, 0});
    std::vector<uint8_t> cases;
    for (int k = 0; k < 7; ++k) cases.insert(cases.end(), {1, 1, 7, 0});
    property("fici", cases);
    EXPECT_EQ(actual, expected);
}

// With no template remembered, the one of the plug-in's own kind installed
// beside it is offered, not the other kind's. Run in a process of its own
// (standalone_creation_default_template): the chosen template is
// plug-in-wide, and the other tests choose theirs.
class DefaultTemplate : public StandaloneCreation {
protected:
    void SetUp() override {
        StandaloneCreation::SetUp();
        if (IsSkipped()) return;
        WriteSetting(library_, "TemplateFile", "");
        for (const char* name : {"tesselstand.tpl", "tesselstand64.tpl"}) {
            std::string copy = directory_ + "\\" + name;
            ASSERT_TRUE(CopyFileA(TESSEL_TEMPLATE_FILE, copy.c_str(), FALSE)) << copy;
            copies_.push_back(copy);
        }
    }
    void TearDown() override {
        for (const std::string& copy : copies_) DeleteFileA(copy.c_str());
        StandaloneCreation::TearDown();
    }
    std::vector<std::string> copies_;
};

TEST_F(DefaultTemplate, IsTheOneOfThePluginsKind) {
    std::string offered;
    create([&] {
        HWND naming = waitFor(kNaming);
        offered = testing::dialogText(naming, IDC_STAND_TEMPLATE_PATH);
        PostMessageA(naming, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(offered, directory_ + (sizeof(void*) == 8 ? "\\tesselstand64.tpl" : "\\tesselstand.tpl"));
}

TEST_F(StandaloneCreation, NamingChecksThenWritesTheChosenFile) {
    std::string nameError, classError, warning, written;
    create([&] {
        HWND naming = waitFor(kNaming);
        EXPECT_EQ(testing::dialogText(naming, 201), "Swap");
        SetDlgItemTextA(naming, 201, "Bad\\Name");
        pressOk(naming);
        nameError = answerBox("Tessaline Error", IDOK);
        // 23 characters pasted: the name keeps 22.
        SetDlgItemTextA(naming, 201, "ABCDEFGHIJKLMNOPQRSTUVW");
        SetDlgItemTextA(naming, 202, "Cl\\ass");
        pressOk(naming);
        classError = answerBox("Tessaline Error", IDOK);
        SetDlgItemTextA(naming, 202, "Stories");
        SetDlgItemTextA(naming, 203, "Two\r\nlines");
        testing::saveScreenshot(naming, "create_standalone");
        pressOk(naming);
        warning = answerBox("Tessaline", IDOK);
        saveAs(waitFor(kSave), output_);
        written = answerBox("Tessaline", IDOK);
    });
    EXPECT_EQ(nameError, "Name must not contain Backslash characters (\\)");
    EXPECT_EQ(classError, "Class must not contain Backslash characters (\\)");
    EXPECT_NE(warning.find("no check box 3"), std::string::npos) << warning;
    EXPECT_NE(written.find("was written to"), std::string::npos) << written;
    EmbeddedFilter back = writtenFilter();
    EXPECT_STREQ(back.definition.filterName, "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_STREQ(back.definition.groupName, "Stories");
    EXPECT_STREQ(back.definition.description, "Two\r\nlines");
#ifdef TESSEL_NATIVE_X64
    RunnableCode own = runnableCode(filter_.definition);
    // The plug-in's code up to its vector row, which only this build's own code has (no block holds one).
    const int32_t vectorRow = filter_.definition.x64Code.vectorRowEntry;
    const int32_t ownLength = vectorRow >= 0 && vectorRow < own.length ? vectorRow : own.length;
#else
    // A 32-bit standalone runs the stored code (the plug-in its i386 code): the block holds the stored code.
    FilterDefinition& def = filter_.definition;
    RunnableCode own{def.codeBuffer, def.entryOffsets, def.codeLength, false};
    const int32_t ownLength = own.length;
#endif
    RunnableCode embedded = runnableCode(back.definition);
    ASSERT_EQ(embedded.length, ownLength);
    EXPECT_EQ(std::memcmp(embedded.buffer.data(), own.buffer.data(), static_cast<size_t>(ownLength)), 0);
    EXPECT_EQ(std::memcmp(embedded.entryOffsets, own.entryOffsets, sizeof(int32_t) * kSectionCount), 0);
    EXPECT_STREQ(filter_.definition.filterName, "ABCDEFGHIJKLMNOPQRSTUV") << "the texts belong to the definition";
}

TEST_F(StandaloneCreation, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    std::vector<uint8_t> before(100, 0x5A);
    std::string error;
    ASSERT_TRUE(writeFileSafely(output_, before.data(), before.size(), WriteMode::Replace, error)) << error;
    bool asked = false;
    create([&] {
        pressOk(waitFor(kNaming));
        answerBox("Tessaline", IDOK);  // the warning about check box 3
        HWND save = waitFor(kSave);
        saveAs(save, output_);
        HWND question = nullptr;
        asked = waitUntil([&] { return (question = ownedWindow(save)) != nullptr; });
        if (question) PostMessageA(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
        waitUntil([&] { return !IsWindow(question); });
        PostMessageA(save, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_TRUE(asked) << "no question before replacing the file";
    std::vector<uint8_t> after;
    ASSERT_TRUE(readFileBytes(output_, 1000, after));
    EXPECT_EQ(after, before) << "the file was replaced although the user said No";
}

TEST_F(StandaloneCreation, CancelInTheNamingDialogWritesNothing) {
    create([&] { PostMessageA(waitFor(kNaming), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    EXPECT_TRUE(fileIsMissing(output_));
}

}  // namespace
}  // namespace tessel
