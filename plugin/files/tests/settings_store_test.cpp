/*
 * Tests the settings store, first the behaviour that the backends share and then that of the text
 * file backend. The parameterised tests run for the names from backendNames() and reach the store
 * through TestStore, so their expectations must hold for each of them. The others mostly put a
 * FileSettingsStore on a file in a TempDir and check the text on disk, the handling of broken
 * files and failed writes, and the reading time of a large file. Opening a key does not create it,
 * so tests that start without a file call createKeys first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "files/platform/safe_file.h"
#include "files/reg_file_format.h"
#include "files/settings.h"
#include "files/settings_file_store.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

// The parameter is a backend name. The fixture holds no state, so each test builds its own folder
// and store.
class SettingsStoreTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SettingsStoreTest, TypedValuesReadBackAsWritten) {
    TempDir dir;
    TestStore test(GetParam(), dir);
    SettingsStore& store = test.store();
    putText(store, KeyId::Settings, "TessalineDirectory", "C:\\Tessaline");
    putDword(store, KeyId::Settings, "ModuleCount", 7);
    putValue(store, KeyId::Filters, "-sl@id#er-Blur", kTypeBinary, std::vector<uint8_t>(96, 0x5A));

    uint32_t type = 0;
    EXPECT_EQ(valueOf(store, KeyId::Settings, "TessalineDirectory", &type),
              (std::vector<uint8_t>{'C', ':', '\\', 'T', 'e', 's', 's', 'a', 'l', 'i', 'n', 'e', 0}));
    EXPECT_EQ(type, kTypeString);
    // Written as ModuleCount and read in lower case: a lookup ignores case, but the type and bytes
    // come back exactly.
    EXPECT_EQ(valueOf(store, KeyId::Settings, "modulecount", &type), (std::vector<uint8_t>{7, 0, 0, 0}));
    EXPECT_EQ(type, kTypeDword);
    EXPECT_EQ(valueOf(store, KeyId::Filters, "-SL@ID#ER-blur", &type), std::vector<uint8_t>(96, 0x5A));
    EXPECT_EQ(type, kTypeBinary);
    // The two keys are apart.
    EXPECT_TRUE(valueOf(store, KeyId::Filters, "ModuleCount").empty());
}

TEST_P(SettingsStoreTest, NamesDifferingInCaseAreOneValue) {
    TempDir dir;
    TestStore test(GetParam(), dir);
    SettingsStore& store = test.store();
    putText(store, KeyId::Filters, "Blur", "Tmod0001.tsm");
    putText(store, KeyId::Filters, "BLUR", "Tmod0002.tsm");
    putText(store, KeyId::Filters, "Sharpen", "Tmod0003.tsm");

    auto key = store.open(KeyId::Filters);
    ASSERT_TRUE(key);
    std::vector<std::string> names;
    std::string name;
    // Indexes run from 0 without gaps, and the first result other than 0 marks the end.
    for (uint32_t i = 0; key->enumerate(i, name) == 0; ++i) names.push_back(name);
    ASSERT_EQ(names.size(), 2u);
    // Which of the two spellings survives is left open to the backend, so this compares without
    // case. Sharpen was written once and must come back exactly.
    EXPECT_TRUE(sameName(names[0], "blur")) << names[0];
    EXPECT_EQ(names[1], "Sharpen");
    // The 12 characters of Tmod0002.tsm and the terminating zero make 13 bytes. Byte 7 is the last
    // digit, and '2' shows that the second write won.
    EXPECT_EQ(valueOf(store, KeyId::Filters, "blur").size(), 13u);
    EXPECT_EQ(valueOf(store, KeyId::Filters, "blur")[7], '2');

    EXPECT_EQ(key->remove("bLuR"), 0);
    // The first removal took the value under all its spellings, so a repeat finds nothing and
    // returns 1.
    EXPECT_EQ(key->remove("bLuR"), 1);
    EXPECT_TRUE(valueOf(store, KeyId::Filters, "Blur").empty());
}

TEST_P(SettingsStoreTest, MissingKeysAreNotCreatedByOpening) {
    TempDir dir;
    TestStore test(GetParam(), dir);
    // The keys must be gone first, or the checks below could not tell an open that creates from
    // one that only looks.
    test.removeKeys();
    EXPECT_FALSE(test.store().open(KeyId::Settings));
    EXPECT_FALSE(test.store().open(KeyId::Filters));
    // The result is 1 when keys had to be made and 0 when they were already there; a failure gives
    // -1, as the test with the broken file shows.
    EXPECT_EQ(test.store().createKeys(), 1);
    EXPECT_EQ(test.store().createKeys(), 0);
    EXPECT_TRUE(test.store().open(KeyId::Settings));
    EXPECT_TRUE(test.store().open(KeyId::Filters));
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsStoreTest, ::testing::ValuesIn(backendNames()), backendLabel);

TEST(SettingsFile, IsReadableRegistryExportText) {
    TempDir dir;
    FileSettingsStore store(dir.file("settings.reg"));
    ASSERT_EQ(store.createKeys(), 1);
    putDword(store, KeyId::Settings, "ModuleCount", 8);
    putText(store, KeyId::Filters, "Blur", "Tmod0007.tsm");
    std::vector<uint8_t> bytes = readBytes(store.location());
    // Pins the whole file: a blank line before each section, the settings ahead of the filters,
    // and CR LF at each line end.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline]\r\n"
              "\"ModuleCount\"=dword:00000008\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline\\Filters]\r\n"
              "\"Blur\"=\"Tmod0007.tsm\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(temporaryPathFor(store.location())));
}

TEST(SettingsFile, AFileThatCannotBeParsedIsReportedAndKept) {
    TempDir dir;
    std::string path = dir.file("settings.reg");
    // The bad value is on the fourth line, after the heading, a blank line and the section name,
    // which is why the error must contain ":4:" after the path.
    const std::string broken =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline]\n\"A\"=oops\n";
    writeText(path, broken);
    FileSettingsStore store(path);
    EXPECT_FALSE(store.open(KeyId::Settings));
    EXPECT_NE(store.lastError().find(path + ":4:"), std::string::npos) << store.lastError();
    // Creating keys must fail here. Starting over with empty sections would wipe out content that
    // the user may still repair by hand.
    EXPECT_EQ(store.createKeys(), -1);
    std::vector<uint8_t> after = readBytes(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), broken);
}

TEST(SettingsFile, AFailedWriteLosesNothing) {
    TempDir dir;
    FileSettingsStore store(dir.file("settings.reg"));
    ASSERT_EQ(store.createKeys(), 1);
    putDword(store, KeyId::Settings, "ModuleCount", 3);
    std::vector<uint8_t> before = readBytes(store.location());

    // Blocked only now, because the value 3 above has to reach the disk before writes start to
    // fail.
    blockTemporaryFiles(store.location());
    auto key = store.open(KeyId::Settings);
    ASSERT_TRUE(key);
    uint8_t four[4] = {4, 0, 0, 0};
    EXPECT_EQ(key->write("ModuleCount", kTypeDword, four, 4), 1);
    EXPECT_NE(store.lastError().find("cannot"), std::string::npos) << store.lastError();
    EXPECT_EQ(readBytes(store.location()), before);
    // The store must go on answering 3 as well. Keeping the 4 in memory after a failed save would
    // make it disagree with the file.
    EXPECT_EQ(valueOf(store, KeyId::Settings, "ModuleCount"), (std::vector<uint8_t>{3, 0, 0, 0}));
}

// 25 000 filters, each with its index and settings value: reading them all
// once took minutes when every value was looked up from the start.
TEST(SettingsFile, ALargeLibraryIsReadInLinearTime) {
    TempDir dir;
    RegDocument doc;
    // The order matters: the loop below adds the filters through index 1.
    doc.sections.push_back({settingsSectionPath(), {}});
    doc.sections.push_back({filtersSectionPath(), {}});
    constexpr int kFilters = 25000;
    for (int i = 0; i < kFilters; ++i) {
        std::string name = "Filter " + std::to_string(i);
        std::string file = "Tmod" + std::to_string(i) + ".tsm";
        // The range runs one past the size to take in the terminating zero that c_str()
        // guarantees.
        doc.sections[1].values.push_back(
            {name, kTypeString, std::vector<uint8_t>(file.c_str(), file.c_str() + file.size() + 1)});
        doc.sections[1].values.push_back({"-sl@id#er-" + name, kTypeBinary, std::vector<uint8_t>(96, 1)});
    }
    std::string text = formatRegText(doc);
    // The text is written in one go, since a put through the store reaches the disk at once and
    // would do so 50 000 times here.
    writeText(dir.file("settings.reg"), text);

    // The clock starts before the store is built, so that reading and parsing the file count
    // towards the time.
    auto start = std::chrono::steady_clock::now();
    FileSettingsStore store(dir.file("settings.reg"));
    auto key = store.open(KeyId::Filters);
    ASSERT_TRUE(key) << store.lastError();
    std::string name;
    uint32_t index = 0, type = 0;
    std::vector<uint8_t> data;
    // Each value is read by name right after it is enumerated. A search from the start would pass
    // about 25 000 entries on average, or some 1.25 billion steps for the 50 000 values.
    for (; key->enumerate(index, name) == 0; ++index) ASSERT_EQ(key->read(name, type, data), 0) << name;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0) << "text of " << text.size() << " bytes";
    EXPECT_EQ(index, 2u * kFilters);
    EXPECT_EQ(valueText(valueOf(store, KeyId::Filters, "filter 24999")), "Tmod24999.tsm");
}

TEST(SettingsFile, RefusesNamesThatCannotBeWrittenOnOneLine) {
    TempDir dir;
    FileSettingsStore store(dir.file("settings.reg"));
    ASSERT_EQ(store.createKeys(), 1);
    auto key = store.open(KeyId::Filters);
    ASSERT_TRUE(key);
    // A value takes up a line that begins with its quoted name, so a line break in the name would
    // split it. The length 2 covers the x and its zero.
    EXPECT_EQ(key->write("two\nlines", kTypeString, "x", 2), 1);
    // The key must still open, so the refused name has not spoiled the file.
    EXPECT_TRUE(store.open(KeyId::Filters));
}

#ifndef _WIN32
// A null value removes the variable, which is not the same as setting it to an empty string.
void setVariable(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(SettingsFile, DefaultPlacesFollowTheEnvironment) {
    // The first row has only HOME and gets the usual places below it. In the second, the XDG
    // folders take over and get "tessaline" appended. In the third, the program's own variables
    // win and are used just as given.
    struct Case {
        const char* settings;
        const char* configHome;
        const char* tessalineHome;
        const char* dataHome;
        const char* expectedSettings;
        const char* expectedHome;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "/h/.config/tessaline/settings.reg", "/h/.local/share/tessaline"},
        {nullptr, "/cfg", nullptr, "/data", "/cfg/tessaline/settings.reg", "/data/tessaline"},
        {"/x/s.reg", "/cfg", "/plug", "/data", "/x/s.reg", "/plug"},
    };
    const char* const names[] = {"HOME", "TESSALINE_SETTINGS", "XDG_CONFIG_HOME", "TESSALINE_HOME", "XDG_DATA_HOME"};
    // The values are copied because setenv may invalidate what getenv returned. An empty optional
    // records that a variable was not set.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* n : names)
        saved.push_back({n, std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt});
    for (const Case& c : cases) {
        // All five are set or removed on every pass, so nothing from the row before or from the
        // user's own environment shows through.
        setVariable("HOME", "/h");
        setVariable("TESSALINE_SETTINGS", c.settings);
        setVariable("XDG_CONFIG_HOME", c.configHome);
        setVariable("TESSALINE_HOME", c.tessalineHome);
        setVariable("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(defaultSettingsFilePath(), c.expectedSettings);
        EXPECT_EQ(pluginDirectory(), c.expectedHome);
    }
    // The loop above uses EXPECT and not ASSERT, so a mismatch does not skip this restore.
    for (const auto& [n, value] : saved) setVariable(n, value ? value->c_str() : nullptr);
}
#endif

}  // namespace
}  // namespace tessel
