/*
 * Turns a Win32 error code into one line without its final full stop, ready to end a message; a
 * code without system text gives its number.
 */
#include "files/platform/win32_error.h"

#include <windows.h>

namespace tessel {

std::string windowsErrorText(uint32_t code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    return s.empty() ? "system error " + std::to_string(code) : s;
}

}  // namespace tessel
