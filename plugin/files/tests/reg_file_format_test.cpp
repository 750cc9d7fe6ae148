/*
 * Checks that registry export text and the in-memory document convert into each other without
 * loss. Values go out through formatRegText and come back through parseRegText, one small document
 * pins the exact output, malformed texts must be refused with a line number, and a looser
 * hand-written text must still be read. Value data is raw bytes throughout: a string holds its own
 * terminating zero if it has one, and a dword is four bytes with the lowest first.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/reg_file_format.h"

namespace tessel {
namespace {

// The terminating zero counts as data: "abc" gives four bytes with it and three without, and the
// round trip must keep the two apart.
std::vector<uint8_t> bytesOf(const std::string& s, bool withNul) {
    std::vector<uint8_t> v(s.begin(), s.end());
    if (withNul) v.push_back(0);
    return v;
}

TEST(RegFileFormat, ValuesSurviveFormattingAndParsing) {
    // The cast wraps the pattern, so index 37 gives 259 and is stored as 3. The 96 bytes still all
    // differ, so a lost, repeated or swapped byte shows up in the comparison.
    std::vector<uint8_t> longBinary(96);
    for (size_t i = 0; i < longBinary.size(); ++i) longBinary[i] = static_cast<uint8_t>(i * 7);
    // Mostly values that strain the quoted form: characters needing escapes, a string without its
    // zero, a line break inside the data, a type given only by number, and the empty name, which
    // in the registry is a key's default value.
    const RegValue cases[] = {
        {"Text", kTypeString, bytesOf("C:\\Tessaline\\TSModuls", true)},
        {"Quote \"and\" slash", kTypeString, bytesOf("say \"hi\"", true)},
        {"Empty", kTypeString, bytesOf("", true)},
        {"NoNul", kTypeString, bytesOf("abc", false)},
        {"Newline", kTypeString, bytesOf("a\r\nb", true)},
        {"Count", kTypeDword, {7, 0, 0, 0}},
        {"Big", kTypeDword, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"-sl@id#er-Blur", kTypeBinary, longBinary},
        {"EmptyBinary", kTypeBinary, {}},
        {"Expand", 2, bytesOf("%PATH%", true)},
        {"", kTypeString, bytesOf("default", true)},
    };
    for (const RegValue& v : cases) {
        RegDocument doc;
        doc.sections.push_back({"HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline", {v}});
        std::string text = formatRegText(doc);
        RegDocument back;
        RegParseError error;
        // The checks below index the first section and value, so a failed parse has to end the
        // test here.
        ASSERT_EQ(parseRegText(text.data(), text.size(), back, error), 0) << v.name << ": " << error.message << "\n"
                                                                          << text;
        ASSERT_EQ(back.sections.size(), 1u) << v.name;
        ASSERT_EQ(back.sections[0].values.size(), 1u) << v.name;
        const RegValue& r = back.sections[0].values[0];
        EXPECT_EQ(r.name, v.name);
        EXPECT_EQ(r.type, v.type) << v.name;
        EXPECT_EQ(r.data, v.data) << v.name;
    }
}

TEST(RegFileFormat, WritesTheRegistryExportForms) {
    RegDocument doc;
    doc.sections.push_back({"HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline",
                            {{"ModuleCount", kTypeDword, {8, 0, 0, 0}},
                             {"BaseModuleDirectory", kTypeString, bytesOf("/home/u/TSModuls", true)},
                             {"CustomColors", kTypeBinary, {1, 2, 0xAB}}}});
    // The dword bytes 8, 0, 0, 0 come out as the number 00000008, the string loses its zero inside
    // the quotes, and hex digits are lower case.
    EXPECT_EQ(formatRegText(doc),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline]\r\n"
              "\"ModuleCount\"=dword:00000008\r\n"
              "\"BaseModuleDirectory\"=\"/home/u/TSModuls\"\r\n"
              "\"CustomColors\"=hex:01,02,ab\r\n");
}

TEST(RegFileFormat, ParseErrorsNameTheirLine) {
    struct Case {
        const char* text;
        // Counted from 1, blank lines included. A hex list that breaks off after its continuation
        // mark is reported at the line where the value began.
        int line;
    } cases[] = {
        {"", 1},
        {"REGEDIT4\n", 1},
        {"Windows Registry Editor Version 5.00\n\"A\"=\"b\"\n", 2},
        {"Windows Registry Editor Version 5.00\n[K]\n\"A\"=\"unterminated\n", 3},
        {"Windows Registry Editor Version 5.00\n[K]\n\"A\"=dword:123456789\n", 3},
        {"Windows Registry Editor Version 5.00\n[K]\n\"A\"=dword:xyz\n", 3},
        {"Windows Registry Editor Version 5.00\n[K]\n\n\"A\"=hex:01,zz\n", 4},
        {"Windows Registry Editor Version 5.00\n[K]\n\"A\"=hex:01,\\\n", 3},
        {"Windows Registry Editor Version 5.00\n[K\n", 2},
        {"Windows Registry Editor Version 5.00\n[K]\nA=\"b\"\n", 3},
        {"Windows Registry Editor Version 5.00\n[K]\n\"A\"=-\n", 3},
        {"Windows Registry Editor Version 5.00\n[K]\n\"A\"=\"bad \\q escape\"\n", 3},
    };
    for (const Case& c : cases) {
        RegDocument doc;
        RegParseError error;
        std::string text = c.text;
        EXPECT_EQ(parseRegText(text.data(), text.size(), doc, error), 2) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_FALSE(error.message.empty()) << c.text;
    }
}

TEST(RegFileFormat, ReadsWhatWindowsExports) {
    // CR LF lines, a BOM, comments, continued hex lists and names in other cases.
    std::string text =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
        "; written by hand\r\n"
        "[HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline]\r\n"
        "\"SliderSettings\"=hex:01,00,00,00,\\\r\n"
        "  02,00,00,00\r\n"
        "\"modulecount\"=dword:00000003\r\n"
        "\"MODULECOUNT\"=dword:00000004\r\n"
        "[hkey_current_user\\software\\dravik\\tessaline]\r\n"
        "\"Other\"=\"x\"\r\n";
    RegDocument doc;
    RegParseError error;
    ASSERT_EQ(parseRegText(text.data(), text.size(), doc, error), 0) << error.line << ": " << error.message;
    // The second header differs from the first only in case, so its value joins the section
    // already there.
    ASSERT_EQ(doc.sections.size(), 1u);
    RegSection& s = doc.sections[0];
    ASSERT_EQ(s.values.size(), 3u);
    EXPECT_EQ(s.values[0].data, (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
    // A third spelling finds the value that the two lines above share. The later line wins, so it
    // holds 4 and not 3.
    RegValue* count = findValue(s, "ModuleCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->data, (std::vector<uint8_t>{4, 0, 0, 0}));
}

}  // namespace
}  // namespace tessel
