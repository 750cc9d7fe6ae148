#include "cli/console_messages.h"

#include <cstdio>

namespace tessel {

std::string consoleMessageText(MessageKind kind, const std::string& text) {
    // The compiler's own warning texts begin with "Warning: ", which the
    // console form already says once.
    static const std::string kWarningPrefix = "Warning: ";
    size_t start = kind == MessageKind::Warning && text.compare(0, kWarningPrefix.size(), kWarningPrefix) == 0
                       ? kWarningPrefix.size()
                       : 0;
    // One line per message: the line breaks of a text become single spaces.
    std::string line;
    bool lineBreak = false;
    for (size_t k = start; k < text.size(); ++k) {
        char c = text[k];
        if (c == '\n' || c == '\r') {
            lineBreak = true;
            continue;
        }
        if (lineBreak && !line.empty() && line.back() != ' ') line += ' ';
        lineBreak = false;
        line += c;
    }
    return line;
}

void ConsoleMessages::addListLine(MessageKind kind, const std::string& listLine, const std::string& text,
                                  int sourceLine) {
    if (listOnStdout_) std::printf("%s\n", listLine.c_str());
    if (kind == MessageKind::Progress) return;
    std::fprintf(stderr, "%s:%d: %s: %s\n", path_, sourceLine, kind == MessageKind::Error ? "error" : "warning",
                 consoleMessageText(kind, text).c_str());
}

}  // namespace tessel
