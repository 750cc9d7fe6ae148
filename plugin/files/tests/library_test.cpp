#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "files/definition_file.h"
#include "files/library.h"
#include "files/platform/library_lock.h"
#include "files/platform/safe_file.h"
#include "files/reg_file_format.h"
#include "files/settings.h"
#include "files/store_journal.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

// A process cut off at a chosen write: the writes through this store go
// to the store it wraps until `writesLeft` of them are done; the next one
// throws, which leaves the store's caller at that step as a crash would.
// A store that writes several values in turn (the registry) can be cut
// between them; a settings file's one replacement cannot.
struct CutOff {};

class CuttingStore : public SettingsStore {
public:
    CuttingStore(SettingsStore& inner, int writesLeft) : inner_(inner), left_(writesLeft) {}
    std::unique_ptr<SettingsKey> open(KeyId id) override {
        auto key = inner_.open(id);
        return key ? std::make_unique<Key>(std::move(key), *this) : nullptr;
    }
    int createKeys() override { return inner_.createKeys(); }
    std::string lastError() const override { return inner_.lastError(); }
    std::string location() const override { return inner_.location(); }
    std::string realFile() const override { return inner_.realFile(); }

private:
    void step() {
        if (left_-- == 0) throw CutOff{};
    }
    class Key : public SettingsKey {
    public:
        Key(std::unique_ptr<SettingsKey> inner, CuttingStore& store) : inner_(std::move(inner)), store_(store) {}
        int read(const std::string& name, uint32_t& type, std::vector<uint8_t>& data) override {
            return inner_->read(name, type, data);
        }
        int write(const std::string& name, uint32_t type, const void* data, size_t size) override {
            store_.step();
            return inner_->write(name, type, data, size);
        }
        int writeTogether(const std::vector<SettingsValue>& values) override {
            if (store_.realFile().empty()) return SettingsKey::writeTogether(values);  // in turn, through write
            store_.step();
            return inner_->writeTogether(values);
        }
        int enumerate(uint32_t index, std::string& name) override { return inner_->enumerate(index, name); }
        int remove(const std::string& name) override {
            store_.step();
            return inner_->remove(name);
        }

    private:
        std::unique_ptr<SettingsKey> inner_;
        CuttingStore& store_;
    };
    SettingsStore& inner_;
    int left_;
};

class LibraryTest : public ::testing::TestWithParam<std::string> {
protected:
    LibraryTest() : lib(GetParam()), state(std::make_unique<FilterState>()) {}

    SettingsStore& store() { return lib.store.store(); }
    std::string moduleFile(const std::string& name) { return joinPath(lib.context.moduleDirectory, name); }
    std::string indexOf(const std::string& name) { return valueText(valueOf(store(), KeyId::Filters, name)); }

    // A compiled filter with a few recognisable fields and values.
    void makeFilter(const char* source, int32_t sliderValue) {
        ASSERT_TRUE(compileSource(*state, source));
        std::strcpy(state->definition.controls[0].label, "Amount:");
        std::strcpy(state->definition.filterName, "Test filter");
        state->settings.ControlValues[0] = sliderValue;
        state->settings.colours[5] = 0x00123456;
    }

    std::set<std::string> moduleFiles() {
        std::set<std::string> files;
        for (const auto& f : std::filesystem::directory_iterator(lib.context.moduleDirectory))
            if (f.path().extension() == ".tsm") files.insert(f.path().filename().string());
        return files;
    }

    // Installs a fixture module under a name.
    void installModule(const std::string& name, const char* fixtureName, const std::string& fileName) {
        writeBytes(moduleFile(fileName), readBytes(fixture(fixtureName)));
        putText(store(), KeyId::Filters, name, fileName);
    }

    TestLibrary lib;
    std::unique_ptr<FilterState> state;
};

TEST_P(LibraryTest, NewFiltersTakeTheNextModuleNumber) {
    putDword(store(), KeyId::Settings, "ModuleCount", 7);
    lib.context.startedUp = false;
    StartUp(lib.context);
    makeFilter("R=r/2;", 1);

    ASSERT_EQ(StoreFilter(lib.context, *state, "Half"), 0);
    EXPECT_EQ(indexOf("Half"), "Tmod0007.tsm");
    EXPECT_EQ(valueOf(store(), KeyId::Settings, "ModuleCount"), (std::vector<uint8_t>{8, 0, 0, 0}));
    std::vector<uint8_t> module = readBytes(moduleFile("Tmod0007.tsm"));
    EXPECT_EQ(module.size(), 2267u + 6 + static_cast<size_t>(state->definition.codeLength));
    EXPECT_EQ(std::string(module.begin(), module.begin() + 12), "//Tesln1.08\n");

    // The same entry, other case: its new module takes the next number and
    // the old one goes once the entry names the new one.
    ASSERT_EQ(StoreFilter(lib.context, *state, "half"), 0);
    EXPECT_EQ(indexOf("Half"), "Tmod0008.tsm");
    EXPECT_EQ(valueOf(store(), KeyId::Settings, "ModuleCount"), (std::vector<uint8_t>{9, 0, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(moduleFile("Tmod0007.tsm")));

    ASSERT_EQ(StoreFilter(lib.context, *state, "Other"), 0);
    EXPECT_EQ(indexOf("Other"), "Tmod0009.tsm");
}

// Module numbers are unsigned: a count past the signed range names no file
// with a minus sign.
TEST_P(LibraryTest, ModuleNumbersNeverTurnNegative) {
    const struct {
        uint32_t count;
        const char* file;
        uint32_t next;
    } cases[] = {
        {0x7FFFFFFF, "Tmod2147483647.tsm", 0x80000000},
        {0x80000000, "Tmod2147483648.tsm", 0x80000001},
        {0xFFFFFFFF, "Tmod4294967295.tsm", 0},
    };
    makeFilter("R=r/2;", 1);
    for (const auto& c : cases) {
        putDword(store(), KeyId::Settings, "ModuleCount", c.count);
        std::string name = "At " + std::to_string(c.count);
        ASSERT_EQ(StoreFilter(lib.context, *state, name), 0) << c.count;
        EXPECT_EQ(indexOf(name), c.file);
        EXPECT_TRUE(std::filesystem::exists(moduleFile(c.file))) << c.file;
        uint8_t next[4] = {static_cast<uint8_t>(c.next), static_cast<uint8_t>(c.next >> 8),
                           static_cast<uint8_t>(c.next >> 16), static_cast<uint8_t>(c.next >> 24)};
        EXPECT_EQ(valueOf(store(), KeyId::Settings, "ModuleCount"), std::vector<uint8_t>(next, next + 4)) << c.count;
    }
}

TEST_P(LibraryTest, BlankOrUnsafeIndexValuesGetANewName) {
    makeFilter("R=r;", 0);
    std::string outside = joinPath(lib.dir.path(), "outside.tsm");
    writeText(outside, "keep me");
    const char* const values[] = {"", " \t\r\n", "../outside.tsm", "sub/x.tsm"};
    for (const char* value : values) {
        putText(store(), KeyId::Filters, "F", value);
        ASSERT_EQ(StoreFilter(lib.context, *state, "F"), 0) << value;
        std::string file = indexOf("F");
        EXPECT_EQ(file.substr(0, 4), "Tmod") << value;
        EXPECT_TRUE(std::filesystem::exists(moduleFile(file))) << value;
    }
    EXPECT_EQ(readBytes(outside), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
}

TEST_P(LibraryTest, StoredFiltersLoadWithOrWithoutTheirSettings) {
    makeFilter("R=r/2;", 42);
    ASSERT_EQ(StoreFilter(lib.context, *state, "Half"), 0);
    std::vector<uint8_t> code(state->definition.codeBuffer.data(),
                              state->definition.codeBuffer.data() + state->definition.codeLength);

    auto loaded = std::make_unique<FilterState>();
    ASSERT_EQ(LoadFilter(lib.context, *loaded, "HALF", true), 0);
    EXPECT_TRUE(loaded->definitionReady);
    EXPECT_TRUE(loaded->compiledOk);
    EXPECT_STREQ(loaded->currentFilterName, "HALF");
    EXPECT_STREQ(loaded->definition.sourceText, "R=r/2;");
    EXPECT_EQ(std::vector<uint8_t>(loaded->definition.codeBuffer.data(),
                                   loaded->definition.codeBuffer.data() + loaded->definition.codeLength),
              code);
    EXPECT_STREQ(loaded->definition.controls[0].label, "Amount:");
    EXPECT_STREQ(loaded->definition.filterName, "Test filter");
    EXPECT_EQ(loaded->settings.ControlValues[0], 42);
    EXPECT_EQ(loaded->settings.colours[5], 0x00123456u);

    auto without = std::make_unique<FilterState>();
    without->settings.ControlValues[0] = 9;
    ASSERT_EQ(LoadFilter(lib.context, *without, "Half", false), 0);
    EXPECT_EQ(without->settings.ControlValues[0], 9);

    // Without a stored settings value the defaults apply.
    auto key = store().open(KeyId::Filters);
    ASSERT_TRUE(key);
    key->remove(std::string(kSettingsValuePrefix) + "Half");
    ASSERT_EQ(LoadFilter(lib.context, *without, "Half", true), 0);
    EXPECT_EQ(without->settings.ControlValues[0], 0);
}

TEST_P(LibraryTest, ListingSkipsSettingsValues) {
    makeFilter("R=r;", 0);
    ASSERT_EQ(StoreFilter(lib.context, *state, "Blur"), 0);
    ASSERT_EQ(StoreFilter(lib.context, *state, "Sharpen"), 0);
    putValue(store(), KeyId::Filters, "-sl@id#anything", kTypeBinary, {1});
    putValue(store(), KeyId::Filters, "-sl@id#", kTypeBinary, {1});
    putText(store(), KeyId::Filters, "-sl@id", "Tmod0099.tsm");  // six characters: a filter

    std::vector<std::string> names;
    ListFilters(lib.context, names);
    std::sort(names.begin(), names.end());  // the order is the store's own
    EXPECT_EQ(names, (std::vector<std::string>{"-sl@id", "Blur", "Sharpen"}));
}

TEST_P(LibraryTest, DeletingKeepsTheSettingsValue) {
    makeFilter("R=r;", 17);
    ASSERT_EQ(StoreFilter(lib.context, *state, "Gone"), 0);
    std::string file = moduleFile(indexOf("Gone"));
    ASSERT_TRUE(std::filesystem::exists(file));

    EXPECT_EQ(DeleteFilter(lib.context, "gone"), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(valueOf(store(), KeyId::Filters, "Gone").empty());
    EXPECT_EQ(valueOf(store(), KeyId::Filters, "-sl@id#er-Gone").size(), 96u);
    EXPECT_EQ(DeleteFilter(lib.context, "Gone"), 1);

    // A new filter of the same name starts with those settings.
    makeFilter("R=g;", 0);
    ASSERT_EQ(StoreFilter(lib.context, *state, "Other"), 0);
    putValue(store(), KeyId::Filters, "Gone", kTypeString, valueOf(store(), KeyId::Filters, "Other"));
    auto loaded = std::make_unique<FilterState>();
    LoadFilter(lib.context, *loaded, "Gone", true);
    EXPECT_EQ(loaded->settings.ControlValues[0], 17);
}

TEST_P(LibraryTest, DeletingNeverRemovesFilesOutsideTheModuleDirectory) {
    std::string outside = joinPath(lib.dir.path(), "precious.txt");
    writeText(outside, "x");
    putText(store(), KeyId::Filters, "Evil", "../precious.txt");
    EXPECT_EQ(DeleteFilter(lib.context, "Evil"), 0);
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(valueOf(store(), KeyId::Filters, "Evil").empty());
}

// What each module version brings, over a definition that held another filter.
TEST_P(LibraryTest, OlderModuleVersionsLoadWithTheirRules) {
    struct Case {
        const char* fixture;
        bool ready;
        const char* selector;
        int32_t default0;
        const char* filterName;  // the previous filter's is "Previous"
        const char* slot0Label;
    } cases[] = {
        {"module_1.08.tsm", true, "one\r\ntwo", 10, "Soft", "Strength:"},
        {"module_1.07.tsm", true, "one\r\ntwo", 10, "Previous", "Strength:"},
        {"module_1.06.tsm", true, "", 0, "Previous", "Strength:"},
        {"module_ends_in_controls.tsm", true, "", 0, "", "Slider 1:"},
        {"module_unknown_version.tsm", false, "", 0, "Previous", "Slider 1:"},
        {"module_code_too_long.tsm", false, "", 0, "Previous", "Slider 1:"},
    };
    for (const Case& c : cases) {
        installModule("M", c.fixture, "Tmod0500.tsm");
        auto s = std::make_unique<FilterState>();
        std::strcpy(s->definition.filterName, "Previous");
        std::strcpy(s->definition.selectorText, "old");
        s->definition.defaultValues[0] = 99;
        s->settings.ControlValues[0] = 55;
        int result = LoadFilter(lib.context, *s, "M", true);
        EXPECT_EQ(result, c.ready ? 0 : 2) << c.fixture;
        EXPECT_EQ(s->definitionReady, c.ready) << c.fixture;
        EXPECT_EQ(s->compiledOk, c.ready) << c.fixture;
        EXPECT_STREQ(s->currentFilterName, "M") << c.fixture;
        EXPECT_STREQ(s->definition.sourceText, "R=r+ctl(0);\r\nG=g;\r\n") << c.fixture;
        EXPECT_STREQ(s->definition.selectorText, c.selector) << c.fixture;
        EXPECT_EQ(s->definition.defaultValues[0], c.default0) << c.fixture;
        EXPECT_STREQ(s->definition.filterName, c.filterName) << c.fixture;
        EXPECT_STREQ(s->definition.controls[0].label, c.slot0Label) << c.fixture;
        // Without stored settings the slider starts at its default.
        EXPECT_EQ(s->settings.ControlValues[0], c.default0) << c.fixture;
    }
}

TEST_P(LibraryTest, MissingEntriesAndModulesLeaveTheDefinitionReset) {
    auto s = std::make_unique<FilterState>();
    std::strcpy(s->definition.sourceText, "old text");
    s->definitionReady = s->compiledOk = true;
    EXPECT_EQ(LoadFilter(lib.context, *s, "Nothing", false), 1);
    EXPECT_STREQ(s->definition.sourceText, "");
    EXPECT_FALSE(s->definitionReady);

    putText(store(), KeyId::Filters, "NoFile", "Tmod0404.tsm");
    EXPECT_EQ(LoadFilter(lib.context, *s, "NoFile", false), 2);
    EXPECT_FALSE(s->definitionReady);
    EXPECT_FALSE(s->compiledOk);
}

TEST_P(LibraryTest, AFailedModuleWriteKeepsTheStoredFilter) {
    makeFilter("R=r/2;", 1);
    ASSERT_EQ(StoreFilter(lib.context, *state, "Half"), 0);
    std::string file = moduleFile(indexOf("Half"));
    std::vector<uint8_t> before = readBytes(file);

    blockTemporaryFiles(moduleFile("Tmod0002.tsm"));  // the new module cannot be written
    makeFilter("R=r/3;", 1);
    EXPECT_EQ(StoreFilter(lib.context, *state, "Half"), 2);
    ASSERT_FALSE(lib.prompts.errors.empty());
    EXPECT_EQ(lib.prompts.errors.back(), "Could not open file for writing!");
    EXPECT_EQ(readBytes(file), before);
    auto loaded = std::make_unique<FilterState>();
    EXPECT_EQ(LoadFilter(lib.context, *loaded, "Half", true), 0);
    EXPECT_STREQ(loaded->definition.sourceText, "R=r/2;");
}

// A count below the numbers in use must not hand out a module that a file or
// an entry already has.
TEST_P(LibraryTest, NewModulesMovePastEveryFileInUse) {
    putDword(store(), KeyId::Settings, "ModuleCount", 1);
    writeText(moduleFile("Tmod0001.tsm"), "someone's module");
    putText(store(), KeyId::Filters, "Lost", "Tmod0002.tsm");  // its file is missing, its name still taken
    std::string expected = "Tmod0003.tsm";
#ifndef _WIN32
    // A link that leads nowhere is in use too, and nothing is made through it.
    std::filesystem::create_symlink(lib.dir.file("elsewhere"), moduleFile("Tmod0003.tsm"));
    expected = "Tmod0004.tsm";
#endif
    makeFilter("R=r/2;", 1);
    ASSERT_EQ(StoreFilter(lib.context, *state, "New"), 0);
    EXPECT_EQ(indexOf("New"), expected);
    EXPECT_EQ(valueOf(store(), KeyId::Settings, "ModuleCount"),
              (std::vector<uint8_t>{static_cast<uint8_t>(expected[7] - '0' + 1), 0, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(lib.dir.file("elsewhere")));
    std::vector<uint8_t> kept = readBytes(moduleFile("Tmod0001.tsm"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "someone's module");
    EXPECT_FALSE(std::filesystem::exists(moduleFile("Tmod0002.tsm")));
}

// Until its module is in place a new filter is not listed, and a failure
// says which file and why.
TEST_P(LibraryTest, ANewEntryIsListedOnlyWithItsModule) {
    makeFilter("R=r/2;", 1);
    std::string file = moduleFile("Tmod0001.tsm");
    blockTemporaryFiles(file);
    EXPECT_EQ(StoreFilter(lib.context, *state, "Half"), 2);
    EXPECT_EQ(lib.prompts.errors, (std::vector<std::string>{"Could not open file for writing!"}));
    EXPECT_NE(lib.context.lastError.find(file), std::string::npos) << lib.context.lastError;
    std::vector<std::string> names;
    ListFilters(lib.context, names);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(valueOf(store(), KeyId::Settings, "ModuleCount").empty());
    EXPECT_TRUE(valueOf(store(), KeyId::Filters, "-sl@id#er-Half").empty());
}

// A module's stored code runs only when it is what its own text compiles
// to; otherwise the text is compiled again, the user is told which filter,
// and the file stays as it was.
TEST_P(LibraryTest, StoredCodeRunsOnlyWhenItIsWhatItsTextCompilesTo) {
    auto codeOf = [](const FilterDefinition& def) {
        return std::vector<uint8_t>(def.codeBuffer.data(), def.codeBuffer.data() + def.codeLength);
    };
    auto shown = std::make_unique<FilterState>();
    ASSERT_TRUE(compileSource(*shown, "R=r/2;"));
    std::vector<uint8_t> ownCode = codeOf(shown->definition);
    struct Case {
        const char* label;
        const char* codeFrom;  // the source whose code the module holds
        const char* text;      // the text it holds
        int result;
        const char* warning;  // empty: none
    } cases[] = {
        {"its own code", "R=r/2;", "R=r/2;", 0, ""},
        {"another filter's code", "R=255-r;", "R=r/2;", 0, "it was compiled again"},
        {"code the text does not compile to any more", "R=r/2;", "R=r/2+(;", 2, "the source does not compile"},
    };
    for (const Case& c : cases) {
        auto forged = std::make_unique<FilterState>();
        ASSERT_TRUE(compileSource(*forged, c.codeFrom)) << c.label;
        std::memset(forged->definition.sourceText, 0, sizeof forged->definition.sourceText);
        std::strcpy(forged->definition.sourceText, c.text);
        std::vector<uint8_t> bytes = encodeDefinitionFile(DefinitionFileKind::Module, forged->definition);
        writeBytes(moduleFile("Tmod0600.tsm"), bytes);
        putText(store(), KeyId::Filters, "Forged", "Tmod0600.tsm");
        lib.prompts.errors.clear();

        auto loaded = std::make_unique<FilterState>();
        EXPECT_EQ(LoadFilter(lib.context, *loaded, "Forged", false), c.result) << c.label;
        EXPECT_STREQ(loaded->definition.sourceText, c.text) << c.label;
        if (c.result == 0) {
            EXPECT_TRUE(loaded->definitionReady && loaded->compiledOk) << c.label;
            EXPECT_EQ(codeOf(loaded->definition), ownCode) << c.label;
        } else {
            EXPECT_FALSE(loaded->definitionReady || loaded->compiledOk) << c.label;
            EXPECT_EQ(loaded->definition.codeLength, 0) << c.label;
        }
        if (c.warning[0]) {
            ASSERT_EQ(lib.prompts.errors.size(), 1u) << c.label;
            EXPECT_NE(lib.prompts.errors[0].find("filter 'Forged'"), std::string::npos) << lib.prompts.errors[0];
            EXPECT_NE(lib.prompts.errors[0].find(c.warning), std::string::npos) << lib.prompts.errors[0];
        } else {
            EXPECT_TRUE(lib.prompts.errors.empty()) << c.label;
        }
        EXPECT_EQ(readBytes(moduleFile("Tmod0600.tsm")), bytes) << c.label;
    }
}

// While another program holds the library lock, a writer that waits for it
// a limited time says so and writes nothing.
TEST_P(LibraryTest, AWriterThatCannotGetTheLockWritesNothing) {
    makeFilter("R=r/2;", 1);
    ASSERT_EQ(StoreFilter(lib.context, *state, "Kept"), 0);
    std::string error;
    LibraryLock held;
    ASSERT_TRUE(held.acquire(libraryLockPath(lib.context), LockKind::Exclusive, error)) << error;
    lib.context.writeLockWaitMs = 300;
    std::vector<uint8_t> settingsBefore = valueOf(store(), KeyId::Filters, "-sl@id#er-Kept");
    struct Writer {
        const char* label;
        std::function<void()> write;
    } writers[] = {
        {"store", [&] { EXPECT_EQ(StoreFilter(lib.context, *state, "New"), 2); }},
        {"remove", [&] { EXPECT_EQ(DeleteFilter(lib.context, "Kept"), 2); }},
        {"last state",
         [&] {
             MainDialogFields fields;
             fields.filterListText = "Kept";
             fields.settingsOwner = "Kept";
             FilterSettings other;
             other.ControlValues[0] = 77;
             WriteLastState(lib.context, other, fields);
         }},
        {"setting", [&] { EXPECT_EQ(WriteSetting(lib.context, "FilterFileDir", "/elsewhere"), 1); }},
    };
    for (const Writer& w : writers) {
        lib.prompts.errors.clear();
        auto start = std::chrono::steady_clock::now();
        w.write();
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << w.label;
        EXPECT_EQ(lib.prompts.errors, (std::vector<std::string>{kLibraryBusyMessage})) << w.label;
        std::vector<std::string> names;
        ListFilters(lib.context, names);
        EXPECT_EQ(names, (std::vector<std::string>{"Kept"})) << w.label;
        EXPECT_TRUE(std::filesystem::exists(moduleFile(indexOf("Kept")))) << w.label;
        EXPECT_EQ(valueOf(store(), KeyId::Filters, "-sl@id#er-Kept"), settingsBefore) << w.label;
        EXPECT_TRUE(valueOf(store(), KeyId::Settings, "CurrentFilterName").empty()) << w.label;
        EXPECT_TRUE(valueOf(store(), KeyId::Settings, "FilterFileDir").empty()) << w.label;
    }
    // Once it is free, the same writer goes through.
    held.release();
    EXPECT_EQ(StoreFilter(lib.context, *state, "New"), 0);
}

// Storing a filter again, cut off before each of its writes in turn (the
// new module is in place by then): the library, read afresh, holds the old
// filter or the new one with its own module, source and code, and the old
// module goes only with the store done. A settings file changes the values
// last chosen with the entry; the registry writes them just before the
// entry's one switching write, so cut off between the two the old filter
// has the new values.
// Cut off at each write in turn, then opened afresh under the lock as the
// next writer does: the entry is the old filter or the new one, whole
// (source, code and control values), the old module goes only with the new
// filter, and the journal does not outlive the open.
TEST_P(LibraryTest, ARestoreCutOffLeavesTheOldFilterOrTheNewOne) {
    struct Outcome {
        bool finished;
        const char* source;
        int32_t values;
    };
    const char* before = "R=r/2;";
    const char* after = "R=255-r;";
    const bool inTurnStore = store().realFile().empty();
    // The count, then the values with the entry.
    const std::vector<Outcome> file = {{false, before, 1}, {false, before, 1}, {true, after, 2}};
    // The count, the journal, the values, the entry, the journal's removal.
    const std::vector<Outcome> inTurn = {{false, before, 1}, {false, before, 1}, {false, before, 1},
                                         {false, before, 1}, {false, before, 1}, {true, after, 2}};
    const std::vector<Outcome>& outcomes = inTurnStore ? inTurn : file;

    auto renewed = std::make_unique<FilterState>();
    ASSERT_TRUE(compileSource(*renewed, after));
    renewed->settings.ControlValues[0] = 2;
    for (size_t cut = 0; cut < outcomes.size(); ++cut) {
        const Outcome& want = outcomes[cut];
        std::string name = "Cut" + std::to_string(cut);
        makeFilter(before, 1);
        ASSERT_EQ(StoreFilter(lib.context, *state, name), 0);
        std::string oldFile = moduleFile(indexOf(name));
        std::set<std::string> modulesBefore = moduleFiles();

        CuttingStore cutting(store(), static_cast<int>(cut));
        LibraryContext crashing = lib.context;
        crashing.store = &cutting;
        bool finished = false;
        try {
            EXPECT_EQ(StoreFilter(crashing, *renewed, name), 0) << cut;
            finished = true;
        } catch (const CutOff&) {}
        EXPECT_EQ(finished, want.finished) << "cut before write " << cut;

        std::unique_ptr<SettingsStore> afresh = lib.store.another();
        LibraryContext reading = lib.context;
        reading.store = afresh.get();
        {
            LibraryLock lock;
            std::string error;
            ASSERT_TRUE(lock.acquire(libraryLockPath(reading), LockKind::Exclusive, error, 5000)) << error;
            removeLibraryLeftovers(reading);
        }
        lib.prompts.errors.clear();
        auto loaded = std::make_unique<FilterState>();
        ASSERT_EQ(LoadFilter(reading, *loaded, name, true), 0) << "cut before write " << cut;
        EXPECT_TRUE(lib.prompts.errors.empty()) << "the code is not the text's own: " << cut;
        EXPECT_STREQ(loaded->definition.sourceText, want.source) << "cut before write " << cut;
        EXPECT_EQ(loaded->settings.ControlValues[0], want.values) << "cut before write " << cut;
        EXPECT_EQ(std::filesystem::exists(oldFile), !want.finished) << "cut before write " << cut;
        uint32_t type = 0;
        std::vector<uint8_t> data;
        EXPECT_NE(afresh->open(KeyId::Settings)->read(kStoreJournalValue, type, data), 0) << cut;
        // Once journalled, an undone store leaves no module of its own behind.
        if (inTurnStore && cut > 1 && !want.finished) {
            EXPECT_EQ(moduleFiles(), modulesBefore) << "cut before write " << cut;
        }
    }
}

// A store cut off in the middle is undone by the next store itself, before
// that one journals its own, when no open came between.
TEST(Library, TheNextStoreUndoesAnInterruptedOne) {
    TestLibrary lib("registry");
    if (!lib.store.store().realFile().empty()) GTEST_SKIP() << "the settings file writes the values together";
    auto first = std::make_unique<FilterState>();
    ASSERT_TRUE(compileSource(*first, "R=r/2;"));
    first->settings.ControlValues[0] = 1;
    ASSERT_EQ(StoreFilter(lib.context, *first, "Kept"), 0);
    auto second = std::make_unique<FilterState>();
    ASSERT_TRUE(compileSource(*second, "R=255-r;"));
    second->settings.ControlValues[0] = 2;
    CuttingStore cutting(lib.store.store(), 3);  // after the settings value, before the entry
    LibraryContext crashing = lib.context;
    crashing.store = &cutting;
    EXPECT_THROW(StoreFilter(crashing, *second, "Kept"), CutOff);

    ASSERT_EQ(StoreFilter(lib.context, *second, "Other"), 0);
    auto loaded = std::make_unique<FilterState>();
    ASSERT_EQ(LoadFilter(lib.context, *loaded, "Kept", true), 0);
    EXPECT_STREQ(loaded->definition.sourceText, "R=r/2;");
    EXPECT_EQ(loaded->settings.ControlValues[0], 1);
    ASSERT_EQ(LoadFilter(lib.context, *loaded, "Other", true), 0);
    EXPECT_STREQ(loaded->definition.sourceText, "R=255-r;");
    EXPECT_EQ(loaded->settings.ControlValues[0], 2);
}

// A plug-in's next start undoes a store cut off in the registry before
// anything reads the library, so a reader never sees old code with new values.
TEST(Library, StartUpUndoesAnInterruptedStore) {
    TestLibrary lib("registry");
    if (!lib.store.store().realFile().empty()) GTEST_SKIP() << "the settings file writes the values together";
    auto first = std::make_unique<FilterState>();
    ASSERT_TRUE(compileSource(*first, "R=r/2;"));
    first->settings.ControlValues[0] = 1;
    ASSERT_EQ(StoreFilter(lib.context, *first, "Kept"), 0);
    auto second = std::make_unique<FilterState>();
    ASSERT_TRUE(compileSource(*second, "R=255-r;"));
    second->settings.ControlValues[0] = 2;
    CuttingStore cutting(lib.store.store(), 3);  // after the settings value, before the entry
    LibraryContext crashing = lib.context;
    crashing.store = &cutting;
    EXPECT_THROW(StoreFilter(crashing, *second, "Kept"), CutOff);

    LibraryContext restarted = lib.context;
    restarted.startedUp = false;
    StartUp(restarted);
    ASSERT_TRUE(restarted.startedUp);
    auto settingsKey = lib.store.store().open(KeyId::Settings);
    ASSERT_TRUE(settingsKey);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    EXPECT_NE(settingsKey->read(kStoreJournalValue, type, data), 0) << "the record stays after start-up";
    auto loaded = std::make_unique<FilterState>();
    ASSERT_EQ(LoadFilter(restarted, *loaded, "Kept", true), 0);
    EXPECT_STREQ(loaded->definition.sourceText, "R=r/2;");
    EXPECT_EQ(loaded->settings.ControlValues[0], 1);
}

// Writers of their own, each with its own store as another process has it,
// storing beside each other under the lock: every filter is there with its
// own module and source.
TEST_P(LibraryTest, WritersTakingTheLockLoseNothing) {
    constexpr int kWriters = 2, kStores = 20;
    std::vector<std::unique_ptr<FilterState>> filters;
    for (int w = 0; w < kWriters; ++w) {
        filters.push_back(std::make_unique<FilterState>());
        ASSERT_TRUE(compileSource(*filters.back(), w == 0 ? "R=r/2;" : "R=255-r;"));
    }
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            std::unique_ptr<SettingsStore> own = lib.store.another();
            LibraryContext context = lib.context;
            context.store = own.get();
            context.prompts = nullptr;
            context.writeLockWaitMs = 20000;
            for (int i = 0; i < kStores; ++i) {
                std::string name = "W" + std::to_string(w) + "-" + std::to_string(i);
                if (StoreFilter(context, *filters[static_cast<size_t>(w)], name) != 0) ++failures;
                // Every other one is stored again, which replaces its module.
                if (i % 2 && StoreFilter(context, *filters[static_cast<size_t>(w)], name) != 0) ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    std::vector<std::string> names;
    ListFilters(lib.context, names);
    EXPECT_EQ(names.size(), static_cast<size_t>(kWriters * kStores));
    std::set<std::string> files;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kStores; ++i) {
            std::string name = "W" + std::to_string(w) + "-" + std::to_string(i);
            auto loaded = std::make_unique<FilterState>();
            ASSERT_EQ(LoadFilter(lib.context, *loaded, name, false), 0) << name;
            EXPECT_STREQ(loaded->definition.sourceText, w == 0 ? "R=r/2;" : "R=255-r;") << name;
            files.insert(indexOf(name));
        }
    EXPECT_EQ(files.size(), static_cast<size_t>(kWriters * kStores));
}

// A library edited by hand may list one module file under two entries:
// both stay readable, and storing or removing one never touches the file
// the other still names.
TEST_P(LibraryTest, TwoEntriesOnOneModuleFileStayApart) {
    // The second entry names the file as the first does, or (where file
    // names are compared without case) in other case.
#ifdef _WIN32
    const bool upperCase[] = {false, true};
#else
    const bool upperCase[] = {false};
#endif
    for (bool upper : upperCase) {
        std::string label = upper ? "upper case" : "same name";
        std::string first = "First " + label, second = "Second " + label, third = "Third " + label;
        ASSERT_TRUE(compileSource(*state, "R=r/2;"));
        ASSERT_EQ(StoreFilter(lib.context, *state, first), 0);
        std::string shared = indexOf(first);
        std::string file = moduleFile(shared);
        putText(store(), KeyId::Filters, second, upper ? foldedName(shared) : shared);
        std::vector<uint8_t> firstModule = readBytes(file);

        auto loaded = std::make_unique<FilterState>();
        EXPECT_EQ(LoadFilter(lib.context, *loaded, second, false), 0) << label;
        EXPECT_STREQ(loaded->definition.sourceText, "R=r/2;") << label;

        // Storing under the second name gives it a file of its own.
        auto other = std::make_unique<FilterState>();
        ASSERT_TRUE(compileSource(*other, "R=255-r;"));
        ASSERT_EQ(StoreFilter(lib.context, *other, second), 0) << label;
        std::string secondFile = indexOf(second);
        EXPECT_FALSE(sameName(secondFile, shared)) << label;
        EXPECT_EQ(readBytes(file), firstModule) << label;
        ASSERT_EQ(LoadFilter(lib.context, *loaded, first, false), 0) << label;
        EXPECT_STREQ(loaded->definition.sourceText, "R=r/2;") << label;
        ASSERT_EQ(LoadFilter(lib.context, *loaded, second, false), 0) << label;
        EXPECT_STREQ(loaded->definition.sourceText, "R=255-r;") << label;

        // Removing an entry that shares its file keeps the file for the other;
        // the last entry on it takes the file with it.
        putText(store(), KeyId::Filters, third, upper ? foldedName(shared) : shared);
        ASSERT_EQ(DeleteFilter(lib.context, third), 0) << label;
        EXPECT_EQ(readBytes(file), firstModule) << label;
        EXPECT_EQ(LoadFilter(lib.context, *loaded, first, false), 0) << label;
        ASSERT_EQ(DeleteFilter(lib.context, first), 0) << label;
        EXPECT_FALSE(std::filesystem::exists(file)) << label;
        EXPECT_TRUE(std::filesystem::exists(moduleFile(secondFile))) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, LibraryTest, ::testing::ValuesIn(backendNames()), backendLabel);

// A module installed as it came (the installer's samples) carries only the
// code its own text compiles to.
TEST(ModuleCheck, AModuleToInstallCarriesItsTextsOwnCode) {
    auto moduleOf = [](const char* codeFrom, const char* text) {
        auto state = std::make_unique<FilterState>();
        EXPECT_TRUE(compileSource(*state, codeFrom));
        std::memset(state->definition.sourceText, 0, sizeof state->definition.sourceText);
        std::strcpy(state->definition.sourceText, text);
        return encodeDefinitionFile(DefinitionFileKind::Module, state->definition);
    };
    std::vector<uint8_t> own = moduleOf("R=r/2;", "R=r/2;");
    const std::string garbage = "//Tesln1.08\nnot a module";
    struct Case {
        const char* label;
        std::vector<uint8_t> module;
        LoadedCode expected;
        std::vector<uint8_t> after;
    } cases[] = {
        {"its own code", own, LoadedCode::Stored, own},
        {"an older version with made-up code", readBytes(fixture("module_1.06.tsm")), LoadedCode::Recompiled, {}},
        {"another filter's code", moduleOf("R=255-r;", "R=r/2;"), LoadedCode::Recompiled, own},
        {"a text that does not compile", moduleOf("R=r/2;", "R=(;"), LoadedCode::Refused, {}},
        {"no module", std::vector<uint8_t>(garbage.begin(), garbage.end()), LoadedCode::Refused, {}},
    };
    for (Case& c : cases) {
        std::vector<uint8_t> module = c.module;
        EXPECT_EQ(checkModuleBytes(module), c.expected) << c.label;
        if (c.expected == LoadedCode::Refused) continue;
        if (!c.after.empty()) {
            EXPECT_EQ(module, c.after) << c.label;
        }
        // What comes out holds its text's own code.
        std::vector<uint8_t> again = module;
        EXPECT_EQ(checkModuleBytes(again), LoadedCode::Stored) << c.label;
        EXPECT_EQ(again, module) << c.label;
    }
}

TEST(Library, BlankTest) {
    const struct {
        const char* text;
        bool blank;
    } cases[] = {{"", true}, {" \t\n\v\f\r", true}, {"  x ", false}, {"Tmod0001.tsm", false}};
    for (const auto& c : cases) EXPECT_EQ(isBlank(c.text), c.blank) << '"' << c.text << '"';
}

TEST(Library, AFailedSettingsWriteStoresNothing) {
    TestLibrary lib("file");
    auto state = std::make_unique<FilterState>();
    ASSERT_TRUE(compileSource(*state, "R=r;"));
    std::vector<uint8_t> before = readBytes(lib.store.store().location());
    blockTemporaryFiles(lib.store.store().location());
    EXPECT_EQ(StoreFilter(lib.context, *state, "X"), 2);
    EXPECT_EQ(lib.prompts.errors, (std::vector<std::string>{"Could not write the settings!"}));
    EXPECT_EQ(readBytes(lib.store.store().location()), before);
    EXPECT_FALSE(std::filesystem::exists(joinPath(lib.context.moduleDirectory, "Tmod0001.tsm")));
}

// A re-store cut off before its settings change leaves the old filter whole:
// its module and its settings value; once through, the new one is whole.
TEST(Library, ARestoreLeavesTheOldFilterOrTheNewOneWhole) {
    for (bool cutOff : {true, false}) {
        TestLibrary lib("file");
        auto state = std::make_unique<FilterState>();
        ASSERT_TRUE(compileSource(*state, "R=r/2;"));
        state->settings.ControlValues[0] = 11;
        ASSERT_EQ(StoreFilter(lib.context, *state, "Half"), 0);
        ASSERT_TRUE(compileSource(*state, "R=r/3;"));
        state->settings.ControlValues[0] = 22;
        if (cutOff) blockTemporaryFiles(lib.store.store().location());
        EXPECT_EQ(StoreFilter(lib.context, *state, "Half"), cutOff ? 2 : 0);

        auto loaded = std::make_unique<FilterState>();
        ASSERT_EQ(LoadFilter(lib.context, *loaded, "Half", true), 0) << cutOff;
        EXPECT_STREQ(loaded->definition.sourceText, cutOff ? "R=r/2;" : "R=r/3;");
        EXPECT_EQ(loaded->settings.ControlValues[0], cutOff ? 11 : 22);
        // Exactly one module file is left: the one the entry names.
        std::vector<std::string> modules;
        for (const auto& file : std::filesystem::directory_iterator(lib.context.moduleDirectory))
            modules.push_back(file.path().filename().string());
        EXPECT_EQ(modules, (std::vector<std::string>{cutOff ? "Tmod0001.tsm" : "Tmod0002.tsm"})) << cutOff;
    }
}

TEST(Library, LeftoversOfInterruptedWritesAreRemoved) {
    TestLibrary lib("file");
    std::string settings = lib.store.store().location();
    std::string module = joinPath(lib.context.moduleDirectory, "Tmod0001.tsm");
    writeText(module, "module");
    for (const std::string& leftover : {module + ".tmp77", module + ".tmp78-2", settings + ".tmp77"})
        writeText(leftover, "half written");
    std::string foreign = joinPath(lib.context.moduleDirectory, "notes.txt.tmp77");
    writeText(foreign, "not ours");
    removeLibraryLeftovers(lib.context);
    EXPECT_FALSE(std::filesystem::exists(module + ".tmp77"));
    EXPECT_FALSE(std::filesystem::exists(module + ".tmp78-2"));
    EXPECT_FALSE(std::filesystem::exists(settings + ".tmp77"));
    EXPECT_TRUE(std::filesystem::exists(module));
    EXPECT_TRUE(std::filesystem::exists(foreign));
    EXPECT_TRUE(std::filesystem::exists(settings));
}

}  // namespace
}  // namespace tessel
