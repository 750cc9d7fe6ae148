/*
 * Runs the settings code against real temporary folders and checks three things: what a start-up
 * reads, creates and stores, how single values are read and written, and how the last dialog state
 * and the compile-while-typing option survive a round trip. The parameterised tests run once for
 * each name in backendNames(), so a rule checked here has to hold for each kind of store. StartUp
 * takes a LibraryContext, fills in its directories and count from the store and sets startedUp.
 * The tests then compare the context, the stored values and the prompts recorded on the way, since
 * a failure is reported through all three.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "files/library.h"
#include "files/module_directory.h"
#include "files/platform/library_lock.h"
#include "files/settings.h"
#include "files/settings_file_store.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

// Each test gets its own folder, store, prompts and context, so no stored value or recorded error
// carries over to the next. The context only points at the store and the prompts, which therefore
// have to live as long as it does.
class SettingsTest : public ::testing::TestWithParam<std::string> {
protected:
    SettingsTest() : store(GetParam(), dir) {
        context.store = &store.store();
        context.prompts = &prompts;
        context.pluginDirectory = dir.path();
    }
    // Reads straight from the store instead of through ReadSetting, so the tests see what was
    // really written. A value that does not exist comes out as "", which the lock test below
    // relies on.
    std::string text(const char* name) { return valueText(valueOf(store.store(), KeyId::Settings, name)); }

    // Must stay declared before store: members are built in this order, and the store is
    // constructed from the folder. Destruction runs the other way round, so the folder also
    // outlasts the store.
    TempDir dir;
    TestStore store;
    ScriptedPrompts prompts;
    LibraryContext context;
};

TEST_P(SettingsTest, AFreshKeyGetsTheDirectories) {
    StartUp(context);
    std::string modules = joinPath(dir.path(), "TSModuls");
    EXPECT_TRUE(context.startedUp);
    EXPECT_TRUE(std::filesystem::is_directory(modules));
    EXPECT_EQ(context.moduleDirectory, modules);
    EXPECT_EQ(context.helpDirectory, dir.path());
    EXPECT_EQ(context.moduleCount, 1u);
    EXPECT_EQ(text("BaseModuleDirectory"), modules);
    EXPECT_EQ(text("TessalineDirectory"), dir.path());
    EXPECT_TRUE(prompts.errors.empty());
    EXPECT_TRUE(std::filesystem::is_empty(modules)) << "the write probe is removed again";
}

// Where the modules go when the plug-in's TSModuls cannot be made: the
// user's data folder, else the plug-in's folder itself.
TEST_P(SettingsTest, AnUnwritablePluginFolderSendsTheModulesToTheUserData) {
    struct Case {
        const char* what;
        bool userDataBlocked;
        const char* expected;  // below dir: "userdata/TSModuls" or "" for dir itself
    };
    // The text in expected is only tested for being empty or not. The first case therefore expects
    // userData joined with kModuleSubdirectory, the second the plug-in folder itself.
    for (const Case& c : {Case{"user data usable", false, "userdata/TSModuls"}, Case{"nothing usable", true, ""}}) {
        SCOPED_TRACE(c.what);
        TempDir local;
        TestStore localStore(GetParam(), local);
        std::string plugin = local.file("plugin"), userData = local.file("userdata");
        std::filesystem::create_directory(plugin);
        // A plain file with the directory's name makes creating that directory fail for any user,
        // root included, so this test needs no permissions and no skip.
        writeText(joinPath(plugin, "TSModuls"), "a file in the way");
        // With userData itself being a file, no folder can be made below it either, which leaves
        // the plug-in folder as the last choice.
        if (c.userDataBlocked) writeText(userData, "a file in the way");
        LibraryContext start;
        start.store = &localStore.store();
        start.prompts = &prompts;
        start.pluginDirectory = plugin;
        start.userDataDirectory = userData;
        StartUp(start);
        std::string expected = *c.expected ? joinPath(userData, kModuleSubdirectory) : plugin;
        EXPECT_TRUE(start.startedUp);
        EXPECT_EQ(start.moduleDirectory, expected);
        EXPECT_EQ(valueText(valueOf(localStore.store(), KeyId::Settings, "BaseModuleDirectory")), expected);
        // Only the modules move. The help directory stays the plug-in folder in both cases.
        EXPECT_EQ(valueText(valueOf(localStore.store(), KeyId::Settings, "TessalineDirectory")), plugin);
    }
    // Falling back to another folder is no error for the user. The prompts are shared by both
    // cases, so one check after the loop covers them.
    EXPECT_TRUE(prompts.errors.empty());
}

// A folder that exists but refuses new files (a host under Program Files):
// only the probe's write finds that out.
TEST_P(SettingsTest, AReadOnlyPluginFolderSendsTheModulesToTheUserData) {
    std::string plugin = dir.file("plugin"), userData = dir.file("userdata");
    std::filesystem::create_directories(joinPath(plugin, kModuleSubdirectory));
    std::filesystem::permissions(joinPath(plugin, kModuleSubdirectory), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Asks the same probe that is under test whether the removed right has any effect for this
    // user. If the folder is still writable, the situation cannot be produced here and the test is
    // skipped.
    bool writable = directoryIsWritable(joinPath(plugin, kModuleSubdirectory));
    if (writable) {
        // Has to come before GTEST_SKIP, which returns from the test at once.
        std::filesystem::permissions(joinPath(plugin, kModuleSubdirectory), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "permissions do not bind this user (root); the test host's story covers a read-only folder";
    }
    context.pluginDirectory = plugin;
    context.userDataDirectory = userData;
    // Nothing has created userData yet, so the is_directory check below also shows that start-up
    // makes the missing parent folder along with the subdirectory.
    StartUp(context);
    // The rights go back directly after the call, before any check, so that neither the rest of
    // the test nor the clean-up meets a folder without write permission.
    std::filesystem::permissions(joinPath(plugin, kModuleSubdirectory), std::filesystem::perms::owner_all);
    EXPECT_EQ(context.moduleDirectory, joinPath(userData, kModuleSubdirectory));
    EXPECT_TRUE(std::filesystem::is_directory(context.moduleDirectory));
}

TEST_P(SettingsTest, StoredValuesWinAndStartUpRunsOnce) {
    putDword(store.store(), KeyId::Settings, "ModuleCount", 12);
    // Neither name is an existing folder. Start-up still takes both as they stand: a stored value
    // is not checked against the disk or replaced by a default.
    putText(store.store(), KeyId::Settings, "BaseModuleDirectory", "modules-here");
    putText(store.store(), KeyId::Settings, "TessalineDirectory", "help-here");
    StartUp(context);
    EXPECT_EQ(context.moduleCount, 12u);
    EXPECT_EQ(context.moduleDirectory, "modules-here");
    EXPECT_EQ(context.helpDirectory, "help-here");
    // Changes the stored count after a successful start. The second StartUp finds startedUp set
    // and returns with the 12 it read before, so the 40 is not picked up.
    putDword(store.store(), KeyId::Settings, "ModuleCount", 40);
    StartUp(context);
    EXPECT_EQ(context.moduleCount, 12u);
}

// A read-only start-up creates nothing; a full one writes only what is missing.
TEST_P(SettingsTest, StartUpWritesOnlyWhatIsMissing) {
    context.readOnly = true;
    StartUp(context);
    EXPECT_TRUE(context.startedUp);
    // Without permission to create TSModuls, the context falls back to the plug-in folder itself,
    // and neither directory value is stored.
    EXPECT_EQ(context.moduleDirectory, dir.path());
    EXPECT_FALSE(std::filesystem::exists(joinPath(dir.path(), "TSModuls")));
    EXPECT_TRUE(valueOf(store.store(), KeyId::Settings, "BaseModuleDirectory").empty());
    EXPECT_TRUE(valueOf(store.store(), KeyId::Settings, "TessalineDirectory").empty());

    LibraryContext full = context;
    full.readOnly = false;
    // The copy brings startedUp along as true from the read-only start. Unless it is cleared,
    // StartUp would do nothing and the values would stay missing.
    full.startedUp = false;
    StartUp(full);
    EXPECT_EQ(text("BaseModuleDirectory"), joinPath(dir.path(), "TSModuls"));
    if (GetParam() == "file") {
        // Complete settings: a start-up that tried to write would now fail and say so.
        blockTemporaryFiles(store.store().location());
        // The store may already hold an error text from earlier work, so the check is that the
        // text does not change, not that it is empty.
        std::string errorBefore = store.store().lastError();
        LibraryContext again = context;
        again.readOnly = false;
        again.startedUp = false;
        StartUp(again);
        EXPECT_TRUE(again.startedUp);
        EXPECT_EQ(store.store().lastError(), errorBefore);
    }
}

// A plug-in copied by hand finds no settings: its first start makes them.
TEST_P(SettingsTest, MissingSettingsAreCreatedAtTheFirstStart) {
    store.removeKeys();
    StartUp(context);
    EXPECT_TRUE(context.startedUp);
    EXPECT_TRUE(prompts.errors.empty());
    // The first start makes the Filters key as well as Settings, although it stores no filter
    // there.
    EXPECT_NE(store.store().open(KeyId::Filters), nullptr);
    EXPECT_EQ(text("BaseModuleDirectory"), joinPath(dir.path(), "TSModuls"));
    EXPECT_EQ(text("TessalineDirectory"), dir.path());
    EXPECT_EQ(WriteSetting(context, "FilterFileDir", "x"), 0);
}

// Settings that can be neither opened nor created, and a read-only context
// (which never creates them), leave start-up undone and say so each time.
TEST_P(SettingsTest, SettingsThatCannotBeCreatedAreReportedAtEveryStart) {
    store.removeKeys();
    LibraryContext reading = context;
    reading.readOnly = true;
    // startedUp stays false after a failure, so the second call tries again and reports again.
    // That is why the same message is expected twice.
    StartUp(reading);
    StartUp(reading);
    EXPECT_FALSE(reading.startedUp);
    // Even a failed start leaves a usable module directory in the context, the plug-in folder,
    // while the settings key stays absent.
    EXPECT_EQ(reading.moduleDirectory, dir.path());
    EXPECT_EQ(store.store().open(KeyId::Settings), nullptr);
    EXPECT_EQ(prompts.errors,
              (std::vector<std::string>(2, "Tessaline was not installed! \nPlease run the SETUP utility!")));
    char buffer[16];
    // With no key to open, reading and writing both return 1, and the write does not create the
    // key on the way.
    EXPECT_EQ(ReadSetting(reading, "FilterFileDir", buffer, sizeof buffer), 1);
    EXPECT_EQ(WriteSetting(reading, "FilterFileDir", "x"), 1);
}

// A settings store that refuses everything (a registry without rights, a
// settings file in a folder that cannot be made).
class RefusingStore : public SettingsStore {
public:
    // A null key is how a store says that the key cannot be opened. Together with the -1 from
    // createKeys it leaves start-up no way to go on; the lock test below expects 1 from createKeys
    // when the keys were made.
    std::unique_ptr<SettingsKey> open(KeyId) override { return nullptr; }
    int createKeys() override { return -1; }
    std::string lastError() const override { return "refused"; }
    std::string location() const override { return "nowhere"; }
    std::string realFile() const override { return ""; }
};

TEST(SettingsStartUp, SettingsThatCannotBeCreatedShowTheNotInstalledMessage) {
    RefusingStore refusing;
    ScriptedPrompts prompts;
    LibraryContext context;
    context.store = &refusing;
    context.prompts = &prompts;
    StartUp(context);
    StartUp(context);
    EXPECT_FALSE(context.startedUp);
    EXPECT_EQ(prompts.errors,
              (std::vector<std::string>(2, "Tessaline was not installed! \nPlease run the SETUP utility!")));

    // A damaged settings file is never replaced by fresh settings.
    TempDir dir;
    std::string path = dir.file("settings.reg");
    writeText(path, "not a settings file\n");
    FileSettingsStore damaged(path);
    context.store = &damaged;
    context.pluginDirectory = dir.path();
    StartUp(context);
    EXPECT_FALSE(context.startedUp);
    // The prompts still hold the two messages from the refusing store, so three means that the
    // damaged file added exactly one.
    EXPECT_EQ(prompts.errors.size(), 3u);
    std::vector<uint8_t> kept = readBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "not a settings file\n");
}

// A first start writes the settings under the library's lock: while another
// program holds it, start-up says the library is busy, writes nothing and
// stays undone; settings that are complete need no lock at all.
TEST_P(SettingsTest, FirstStartWritesWaitForTheLibraryLock) {
    std::string modules = joinPath(dir.path(), "TSModuls");
    // complete has no meaning without keys, so the fourth combination is left out. The first two
    // rows need a write at start-up and must wait for the lock; the third needs none.
    const struct {
        const char* label;
        bool keys;      // the settings key exists
        bool complete;  // and holds both directory values
    } cases[] = {
        {"no settings", false, false},
        {"settings without their directories", true, false},
        {"complete settings", true, true},
    };
    for (const auto& c : cases) {
        // Each round has to begin from nothing, because a round that went through leaves complete
        // settings behind.
        store.removeKeys();
        if (c.keys) {
            ASSERT_EQ(store.store().createKeys(), 1) << c.label;
        }
        if (c.complete) {
            putText(store.store(), KeyId::Settings, "BaseModuleDirectory", modules);
            putText(store.store(), KeyId::Settings, "TessalineDirectory", dir.path());
        }
        prompts.errors.clear();
        LibraryContext starting = context;
        // A short wait keeps the test quick: the lock is held for the whole call, so start-up has
        // to use up this time before it reports the library as busy.
        starting.writeLockWaitMs = 300;
        // Serves only to work out the lock's path. The lock belongs to a module directory, and
        // this must be the one start-up will choose, or the two would lock different things and
        // never meet.
        LibraryContext where = context;
        where.moduleDirectory = modules;
        std::filesystem::create_directories(modules);
        std::string error;
        LibraryLock held;
        // This holder stands for the other program although it lives in the same process, so the
        // lock has to conflict between two holders in one process as well.
        ASSERT_TRUE(held.acquire(libraryLockPath(where), LockKind::Exclusive, error)) << error;

        StartUp(starting);
        EXPECT_EQ(starting.startedUp, c.complete) << c.label;
        if (c.complete) {
            EXPECT_TRUE(prompts.errors.empty()) << c.label;
            continue;
        }
        EXPECT_EQ(prompts.errors, (std::vector<std::string>{kLibraryBusyMessage})) << c.label;
        // A busy start leaves the key as it found it: still absent in the first case, still
        // present but without values in the second.
        EXPECT_EQ(store.store().open(KeyId::Settings) != nullptr, c.keys) << c.label;
        EXPECT_EQ(text("BaseModuleDirectory"), "") << c.label;
        EXPECT_EQ(text("TessalineDirectory"), "") << c.label;

        // Once it is free, the next start makes them.
        held.release();
        // The same context can be used again because the busy start left startedUp false.
        StartUp(starting);
        EXPECT_TRUE(starting.startedUp) << c.label;
        EXPECT_EQ(text("BaseModuleDirectory"), modules) << c.label;
        EXPECT_EQ(text("TessalineDirectory"), dir.path()) << c.label;
    }
}

TEST_P(SettingsTest, ReadAndWriteSetting) {
    EXPECT_EQ(WriteSetting(context, "FilterFileDir", "/a/b.tss"), 0);
    char buffer[260];
    ASSERT_EQ(ReadSetting(context, "FilterFileDir", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "/a/b.tss");
    char small[4];
    // The stored text has 8 characters and needs 9 bytes with its zero. A buffer of 4 gives the
    // failure value 1, not a shortened path.
    EXPECT_EQ(ReadSetting(context, "FilterFileDir", small, sizeof small), 1);
    // A value that was never written gives the same 1 as a buffer that is too small, so callers
    // cannot tell the two apart by the result.
    EXPECT_EQ(ReadSetting(context, "WMFDir", buffer, sizeof buffer), 1);
}

TEST_P(SettingsTest, LastStateRoundTrip) {
    FilterSettings settings;
    // Gives the slots -5, -2, 1, 4 and so on: all different and some negative, so that swapped
    // slots or a lost sign would show in the comparison.
    for (int k = 0; k < kControlSlotCount; ++k) settings.ControlValues[k] = k * 3 - 5;
    settings.colours[2] = 0x00FF8000;
    // The first field is the text shown in the list, the second the filter that is loaded. The
    // settings are stored under the second, behind the fixed prefix in the value's name.
    MainDialogFields dialog{"Blur", "Blur"};
    WriteLastState(context, settings, dialog);
    EXPECT_EQ(valueOf(store.store(), KeyId::Filters, "-sl@id#er-Blur").size(), 96u);

    FilterSettings back;
    MainDialogFields shown;
    ReadLastState(context, back, shown);
    EXPECT_EQ(shown.filterListText, "Blur");
    EXPECT_EQ(std::memcmp(&back, &settings, sizeof settings), 0);
}

TEST_P(SettingsTest, MistypedOrMissingLastStateValuesGiveZeros) {
    putText(store.store(), KeyId::Settings, "SliderSettings", "not binary");
    FilterSettings settings;
    // Slider and colour start out nonzero, so the zeros expected below prove that reading clears
    // the fields when it finds no proper value. SliderSettings has the wrong type here, and this
    // test stores no colours.
    settings.ControlValues[3] = 8;
    settings.colours[1] = 9;
    MainDialogFields dialog{"kept", ""};
    ReadLastState(context, settings, dialog);
    EXPECT_EQ(settings.ControlValues[3], 0);
    EXPECT_EQ(settings.colours[1], 0u);
    // No CurrentFilterName has been written, and in that case the list text is left alone, unlike
    // the values above.
    EXPECT_EQ(dialog.filterListText, "kept");
}

// The values are the loaded filter's: a list that already shows another name
// (a new selection, a name being typed) must not give them to that filter,
// and with no filter loaded no filter's settings are written.
TEST_P(SettingsTest, FilterSettingsGoToTheLoadedFilterOnly) {
    FilterSettings settings;
    settings.ControlValues[0] = 4;
    // The list already says Ripple while Blur is loaded: CurrentFilterName follows the list, the
    // 96 bytes of settings go to Blur, and Ripple gets nothing.
    WriteLastState(context, settings, MainDialogFields{"Ripple", "Blur"});
    EXPECT_EQ(text("CurrentFilterName"), "Ripple");
    ASSERT_EQ(valueOf(store.store(), KeyId::Filters, "-sl@id#er-Blur").size(), 96u);
    EXPECT_EQ(valueOf(store.store(), KeyId::Filters, "-sl@id#er-Blur")[0], 4);
    EXPECT_TRUE(valueOf(store.store(), KeyId::Filters, "-sl@id#er-Ripple").empty());

    // With both fields empty the current name is overwritten with "", but no record appears under
    // the bare prefix.
    WriteLastState(context, settings, MainDialogFields{});
    EXPECT_EQ(text("CurrentFilterName"), "");
    EXPECT_TRUE(valueOf(store.store(), KeyId::Filters, "-sl@id#er-").empty());
}

// Settings from before the option have no value: they mean on, as does
// anything but a DWORD 0.
TEST_P(SettingsTest, CompileWhileTypingIsOnUnlessADwordZeroSaysOff) {
    struct Case {
        const char* what;
        void (*put)(SettingsStore&);
        bool expected;
    };
    const Case cases[] = {
        {"missing", [](SettingsStore&) {}, true},
        {"dword 0", [](SettingsStore& s) { putDword(s, KeyId::Settings, kCompileWhileTypingValue, 0); }, false},
        {"dword 1", [](SettingsStore& s) { putDword(s, KeyId::Settings, kCompileWhileTypingValue, 1); }, true},
        {"dword 7", [](SettingsStore& s) { putDword(s, KeyId::Settings, kCompileWhileTypingValue, 7); }, true},
        {"text 0", [](SettingsStore& s) { putText(s, KeyId::Settings, kCompileWhileTypingValue, "0"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A store of its own for each case, so that a value written by one case cannot make the
        // "missing" case or a later one pass.
        TempDir local;
        TestStore localStore(GetParam(), local);
        LibraryContext localContext;
        localContext.store = &localStore.store();
        c.put(localStore.store());
        EXPECT_EQ(ReadCompileWhileTyping(localContext), c.expected);
    }
}

TEST_P(SettingsTest, CompileWhileTypingRoundTrips) {
    // Off comes first because a missing value reads as on: reading back false can only come from
    // the value just written. The later rounds overwrite it in both directions.
    for (bool on : {false, true, false}) {
        SCOPED_TRACE(on);
        ASSERT_EQ(WriteCompileWhileTyping(context, on), 0);
        uint32_t type = 0;
        std::vector<uint8_t> stored = valueOf(store.store(), KeyId::Settings, kCompileWhileTypingValue, &type);
        EXPECT_EQ(type, static_cast<uint32_t>(kTypeDword));
        // A DWORD is stored as four bytes with the lowest first, so on is 1, 0, 0, 0.
        EXPECT_EQ(stored, (std::vector<uint8_t>{static_cast<uint8_t>(on ? 1 : 0), 0, 0, 0}));
        EXPECT_EQ(ReadCompileWhileTyping(context), on);
    }
}

TEST_P(SettingsTest, CompileWhileTypingWithoutSettingsIsOnAndNotWritten) {
    store.removeKeys();
    EXPECT_TRUE(ReadCompileWhileTyping(context));
    // Writing the option reports failure with 1 when the settings key is missing, as WriteSetting
    // does.
    EXPECT_EQ(WriteCompileWhileTyping(context, false), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsTest, ::testing::ValuesIn(backendNames()), backendLabel);

}  // namespace
}  // namespace tessel
