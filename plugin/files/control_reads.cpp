#include "files/control_reads.h"

#include <cstring>
#include <string>

namespace tessel {
namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_'; }

// Skips blanks and comments from p on.
const char* skipBlank(const char* p) {
    for (;;) {
        while (isSpace(*p)) ++p;
        if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\n' && *p != '\r') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            return p;
        }
    }
}

// The index after "name(": a plain decimal number followed by ',' or ')',
// else -1 (any index).
long literalIndex(const char* p) {
    p = skipBlank(p);
    if (!isDigit(*p)) return -1;
    long n = 0;
    while (isDigit(*p) && n < 1000) n = n * 10 + (*p++ - '0');
    if (isIdentChar(*p)) return -1;
    p = skipBlank(p);
    return *p == ',' || *p == ')' ? n : -1;
}

template <size_t N>
void markRead(bool (&read)[N], long index) {
    if (index < 0) {
        for (bool& r : read) r = true;
    } else if (static_cast<size_t>(index) < N) {
        read[index] = true;
    }
}

}  // namespace

ControlReads controlsReadBy(const char* source) {
    ControlReads reads;
    const char* p = source;
    for (;;) {
        p = skipBlank(p);
        if (!*p) break;
        if (!isIdentChar(*p)) {
            ++p;
            continue;
        }
        const char* start = p;
        while (isIdentChar(*p)) ++p;
        std::string word(start, p);
        const char* open = skipBlank(p);
        if (*open != '(') continue;
        if (word == "ctl" || word == "val") markRead(reads.sliders, literalIndex(open + 1));
        if (word == "chk") markRead(reads.checks, literalIndex(open + 1));
        if (word == "sel") reads.selector = true;
    }
    return reads;
}

}  // namespace tessel
