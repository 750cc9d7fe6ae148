#include "cli/console_messages.h"

#include <cstdio>

namespace tessel {

void ConsoleMessages::addListLine(MessageKind kind, const std::string& listLine, const std::string& text,
                                  int sourceLine) {
    if (listOnStdout_) std::printf("%s\n", listLine.c_str());
    if (kind == MessageKind::Progress) return;
    std::fprintf(stderr, "%s:%d: %s: %s\n", path_, sourceLine, kind == MessageKind::Error ? "error" : "warning",
                 text.c_str());
}

}  // namespace tessel
