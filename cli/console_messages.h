// Compile messages on a terminal: errors and warnings on stderr in the form
// compilers use (FILE:LINE: error: TEXT), and optionally the whole message
// list on stdout, one line per entry.
#pragma once

#include <string>

#include "compiler/compile_driver.h"

namespace tessel {

// A message's text as the console form shows it: a warning without its own
// leading "Warning: ", every text on one line.
std::string consoleMessageText(MessageKind kind, const std::string& text);

class ConsoleMessages : public CompilerMessageSink {
public:
    ConsoleMessages(const char* path, bool listOnStdout) : path_(path), listOnStdout_(listOnStdout) {}
    void clearList() override {}
    void addListLine(MessageKind kind, const std::string& listLine, const std::string& text, int sourceLine) override;
    void showErrorBox(const std::string&, int) override {}

private:
    const char* path_;
    bool listOnStdout_;
};

}  // namespace tessel
