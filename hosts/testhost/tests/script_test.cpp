// Reading user stories: words, quotes, comments, ${NAME} values, and errors
// that name the line.
#include <gtest/gtest.h>

#include "hosts/testhost/script.h"

namespace tessel::testhost {
namespace {

TEST(Script, SplitsLinesIntoCommandsAndWords) {
    const std::map<std::string, std::string> values{{"DIR", "/tmp/shots"}, {"KIND", "2"}};
    Script script;
    std::string error;
    ASSERT_TRUE(parseScript("story.tst",
                            "# a comment\n"
                            "  # with \"a quote it does not close\n"
                            "window \"Probe Dialog\" 5000\r\n"
                            "\n"
                            "   set-text 101 \"say \\\"hi\\\" \\\\ there\\n\"\n"
                            "expect-text 160 \"Host: ${KIND}\"\n"
                            "screenshot ${DIR}/a.png\n"
                            "set-text 101 \"\"\n"
                            "echo $ {KIND} ${unclosed\n",
                            values, script, error))
        << error;
    struct Expected {
        int line;
        const char* command;
        std::vector<std::string> args;
    };
    // Values are filled in both inside and outside quotes. Empty quotes give an empty word, while
    // a dollar sign apart from its brace and a ${ that is never closed stay plain text.
    const Expected expected[] = {
        {3, "window", {"Probe Dialog", "5000"}},
        {5, "set-text", {"101", "say \"hi\" \\ there\n"}},
        {6, "expect-text", {"160", "Host: 2"}},
        {7, "screenshot", {"/tmp/shots/a.png"}},
        {8, "set-text", {"101", ""}},
        {9, "echo", {"$", "{KIND}", "${unclosed"}},
    };
    // Fatal on purpose: the loop below indexes script.lines by the length of expected.
    ASSERT_EQ(script.lines.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(expected[k].command);
        EXPECT_EQ(script.lines[k].number, expected[k].line);
        EXPECT_EQ(script.lines[k].command, expected[k].command);
        EXPECT_EQ(script.lines[k].args, expected[k].args);
    }
}

TEST(Script, RefusesWhatCannotBeReadNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"window \"Probe\n", "s.tst:1: unterminated quote"},
        {"idle\nexpect-text 1 ${NOPE}\n", "s.tst:2: no value for ${NOPE} (give it with --set)"},
    };
    for (const auto& c : cases) {
        Script script;
        std::string error;
        EXPECT_FALSE(parseScript("s.tst", c.text, {}, script, error)) << c.text;
        // The whole message is compared, so a change of wording in the parser has to be made here
        // too.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace tessel::testhost
