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

CompileMessage messageAt(MessageKind kind, const char* text, const char* detail, int line, int column, int begin,
                         int end, int lineOffset, const char* lineText) {
    CompileMessage m;
    m.kind = kind;
    m.text = text;
    m.detail = detail;
    m.place = {line, column, begin, end, lineOffset, lineText};
    return m;
}

// The FILE:LINE:COLUMN: line, the source line and the caret line beneath it.
TEST(ConsoleMessages, PlaceAndCaret) {
    struct Shape {
        CompileMessage message;
        const char* shown;
    };
    const Shape shapes[] = {
        // No place in the text: the file name alone.
        {messageAt(MessageKind::Error, "Cannot prepare", "", 0, 0, -1, -1, 0, ""), "e.tss: error: Cannot prepare\n"},
        // The caret under the pointed-at byte, tildes under the rest of the construct.
        {messageAt(MessageKind::Error, "Division", "", 2, 7, 11, 16, 7, "R = r / 0;"),
         "e.tss:2:7: error: Division\nR = r / 0;\n    ~~^~~\n"},
        // A construct that runs on past its line is underlined to the line's end.
        {messageAt(MessageKind::Warning, "Warning: Long", "", 1, 1, 0, 30, 0, "if (x)"),
         "e.tss:1:1: warning: Long\nif (x)\n^~~~~~\n"},
        // The end of the text just after the last byte; the explanation after the text.
        {messageAt(MessageKind::Error, "syntax error", "unexpected end", 1, 6, 5, 6, 0, "R = x"),
         "e.tss:1:6: error: syntax error: unexpected end\nR = x\n     ^\n"},
        // Tabs before the construct stay tabs.
        {messageAt(MessageKind::Error, "Tab", "", 1, 3, 2, 3, 0, "\t\tq;"), "e.tss:1:3: error: Tab\n\t\tq;\n\t\t^\n"},
    };
    for (const Shape& s : shapes) EXPECT_EQ(consoleMessage("e.tss", s.message), s.shown) << s.message.text;
}

}  // namespace
}  // namespace tessel
