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

namespace {

// The caret line: '^' under the pointed-at byte, '~' under the rest of the
// construct on that line; the line's tabs are kept so that the marks line up.
std::string caretLine(const SourcePlace& place) {
    const std::string& text = place.lineText;
    const int size = static_cast<int>(text.size());
    const int at = place.column - 1;
    const int begin = place.begin - place.lineOffset;
    const int end = place.end - place.lineOffset;
    std::string marks;
    for (int k = 0; k < at || (k < end && k < size); ++k) {
        if (k == at) {
            marks += '^';
        } else if (k >= begin && k < end) {
            marks += '~';
        } else {
            marks += k < size && text[static_cast<size_t>(k)] == '\t' ? '\t' : ' ';
        }
    }
    if (at >= static_cast<int>(marks.size())) marks += '^';
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    return marks;
}

}  // namespace

std::string consoleMessage(const char* path, const CompileMessage& message) {
    std::string text = consoleMessageText(message.kind, message.text);
    if (!message.detail.empty()) text += ": " + consoleMessageText(message.kind, message.detail);
    const char* kind = message.kind == MessageKind::Error ? "error" : "warning";
    const SourcePlace& place = message.place;
    if (place.line <= 0) return std::string(path) + ": " + kind + ": " + text + "\n";
    return std::string(path) + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": " + kind +
           ": " + text + "\n" + place.lineText + "\n" + caretLine(place) + "\n";
}

void ConsoleMessages::addListLine(const CompileMessage& message) {
    if (listOnStdout_) {
        std::printf("%s\n", message.listLine.c_str());
        if (!message.detail.empty()) std::printf("%s\n", message.detail.c_str());
    }
    if (message.kind == MessageKind::Progress) return;
    std::fputs(consoleMessage(path_, message).c_str(), stderr);
    std::fflush(stderr);  // seen at once, even where stderr is a buffered pipe
}

}  // namespace tessel
