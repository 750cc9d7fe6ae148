// The console form of compile messages: one "Warning:" and one line each.
#include <gtest/gtest.h>

#include "cli/console_messages.h"

namespace tessel {
namespace {

struct Case {
    MessageKind kind;
    const char* text;
    const char* shown;
};

TEST(ConsoleMessages, TextsAreShownOnceOnOneLine) {
    const Case cases[] = {
        {MessageKind::Warning, "Warning: Numeric overflow: \"99999999999\" results in 1215752191!",
         "Numeric overflow: \"99999999999\" results in 1215752191!"},
        {MessageKind::Warning, "Usage of a name", "Usage of a name"},
        {MessageKind::Warning, "Warning:Warning", "Warning:Warning"},
        {MessageKind::Error, "Warning: kept in an error", "Warning: kept in an error"},
        {MessageKind::Error, "Wrong number of arguments:\nmix: 2 instead of 4!\n",
         "Wrong number of arguments: mix: 2 instead of 4!"},
        {MessageKind::Error, "Error! Invalid Baum entry!\n", "Error! Invalid Baum entry!"},
        {MessageKind::Error, "a\r\n\r\nb", "a b"},
        {MessageKind::Error, "a \nb", "a b"},
        {MessageKind::Error, "\nb", "b"},
        {MessageKind::Warning, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(consoleMessageText(c.kind, c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace tessel
