// Compile messages on a terminal: errors and warnings on stderr in the form
// compilers use (FILE:LINE:COLUMN: error: TEXT, then the source line with a
// caret under the construct), and optionally the whole message list on
// stdout, one line per entry.
#pragma once

#include <string>

#include "compiler/compile_driver.h"

namespace tessel {

// A message's text as the console form shows it: a warning without its own
// leading "Warning: ", every text on one line.
std::string consoleMessageText(MessageKind kind, const std::string& text);

// What stderr shows of a warning or an error: its FILE:LINE:COLUMN: line
// (FILE: alone for a message about no place in the text), and the source
// line with the caret line below it.
std::string consoleMessage(const char* path, const CompileMessage& message);

class ConsoleMessages : public CompilerMessageSink {
public:
    ConsoleMessages(const char* path, bool listOnStdout) : path_(path), listOnStdout_(listOnStdout) {}
    void clearList() override {}
    void addListLine(const CompileMessage& message) override;
    void showErrorBox(const std::string&, int, int) override {}

private:
    const char* path_;
    bool listOnStdout_;
};

}  // namespace tessel
