/*
 * Turns the program text into tokens for the parser, one per ScanToken call. scanNextToken skips
 * blanks and comments, applies an options statement on the spot without yielding a token, then
 * picks a number, a word or an operator by the first character. The functions share CompilerState:
 * scanPos moves forward through the NUL-terminated source, and labels and user variables enter its
 * tables when first met. The meaning of a word also depends on previousToken and section, which
 * the caller must keep current between calls.
 */
#include "compiler/lexer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "compiler/vocabulary.h"
#include "contracts/variable_block.h"
#include "parser.hpp"

namespace tessel {
namespace {

// Plain ASCII classes; bytes 128-255 belong to none.
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isIdentChar(unsigned char c) { return isLetter(c) || isDigit(c) || c == '_'; }
int hexValue(unsigned char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Where char is signed, the cast keeps byte 255 from coming out as token -1. Callers look at pos +
// 1 once the character at pos is known not to be the NUL.
unsigned char at(const CompilerState& cs, int pos) { return static_cast<unsigned char>(cs.source[pos]); }

struct Keyword {
    const char* text;
    int token;
};
const Keyword kKeywords[] = {
    {"if", TK_IF},       {"else", TK_ELSE},         {"while", TK_WHILE}, {"for", TK_FOR},
    {"break", TK_BREAK}, {"continue", TK_CONTINUE}, {"goto", TK_GOTO},   {"init", TK_INIT},
    {"pass1", TK_PASS1}, {"init1", TK_INIT1},       {"mcx86", TK_MCX86},
};

struct TwoCharOperator {
    char first, second;
    int token;
};
// Compared in this order.
const TwoCharOperator kTwoCharOperators[] = {
    {'=', '=', TK_EQ},         {'<', '=', TK_LE},         {'>', '=', TK_GE},         {'!', '=', TK_NE},
    {'+', '=', TK_ADD_ASSIGN}, {'-', '=', TK_SUB_ASSIGN}, {'*', '=', TK_MUL_ASSIGN}, {'/', '=', TK_DIV_ASSIGN},
    {'%', '=', TK_MOD_ASSIGN}, {'+', '+', TK_INC},        {'-', '-', TK_DEC},        {'&', '&', TK_ANDAND},
    {'|', '|', TK_OROR},       {'>', '>', TK_SHR},        {'<', '<', TK_SHL},        {'&', '=', TK_AND_ASSIGN},
    {'|', '=', TK_OR_ASSIGN},  {'^', '=', TK_XOR_ASSIGN},
};

// Skips white space (counting lines) and comments. Returns false when the
// program text ends here: at the NUL, at "/.", or inside an unclosed comment.
bool skipSpaceAndComments(CompilerState& cs) {
    for (;;) {
        while (isSpace(at(cs, cs.scanPos))) {
            if (at(cs, cs.scanPos) == '\n') ++cs.line;
            ++cs.scanPos;
        }
        unsigned char c = at(cs, cs.scanPos);
        if (c == '\0') return false;
        if (c != '/') return true;
        unsigned char next = at(cs, cs.scanPos + 1);
        if (next == '/') {
            // Stops before the line end so that the white space loop above counts the '\n';
            // consuming it here would lose a line.
            cs.scanPos += 2;
            while (at(cs, cs.scanPos) != '\n' && at(cs, cs.scanPos) != '\r' && at(cs, cs.scanPos) != '\0') ++cs.scanPos;
        } else if (next == '*') {
            cs.scanPos += 2;
            for (;;) {
                unsigned char d = at(cs, cs.scanPos);
                // The position stays at the NUL, so the next call ends here too.
                if (d == '\0') return false;
                if (d == '*' && at(cs, cs.scanPos + 1) == '/') {
                    cs.scanPos += 2;
                    break;
                }
                if (d == '\n') ++cs.line;
                ++cs.scanPos;
            }
        } else if (next == '.') {
            return false;  // "/." ends the program text; the position stays, so it ends again
        } else {
            return true;
        }
    }
}

int scanNumber(CompilerState& cs, SyntaxNode& value) {
    uint32_t v = 0;
    bool overflow = false;
    int digitsStart;
    if (at(cs, cs.scanPos) == '0' && (at(cs, cs.scanPos + 1) == 'x' || at(cs, cs.scanPos + 1) == 'X')) {
        cs.scanPos += 2;
        digitsStart = cs.scanPos;
        for (int d; (d = hexValue(at(cs, cs.scanPos))) >= 0; ++cs.scanPos) {
            // Checked before the multiplication: from 0x10000000 on, the top digit would be
            // shifted out of 32 bits. 0xFFFFFFFF has reached 0x0FFFFFFF before its last digit, so
            // it passes without a warning and is stored as -1.
            if (v >= 0x10000000u) overflow = true;
            v = v * 16u + static_cast<uint32_t>(d);
        }
    } else {
        digitsStart = cs.scanPos;
        for (; isDigit(at(cs, cs.scanPos)); ++cs.scanPos) {
            if (v >= 429496729u) overflow = true;
            // Wraps modulo 2^32 and is later read as signed: 3000000000 gives no warning and
            // becomes -1294967296, while 5000000000 warns and becomes 705032704.
            v = v * 10u + static_cast<uint32_t>(at(cs, cs.scanPos) - '0');
        }
    }
    value.kind = kNodeConstant;
    value.count = 1;
    value.value = static_cast<int32_t>(v);
    if (overflow) {
        std::string digits(cs.source + digitsStart, static_cast<size_t>(cs.scanPos - digitsStart));
        AddMessage(cs, MessageKind::Warning,
                   "Warning: Numeric overflow: \"" + digits + "\" results in " + std::to_string(value.value) + "!");
    }
    return TK_NUMBER;
}

// A label definition ("name:" at the start of a statement) or reference
// (after "goto"): its index in the label table, or -1 after an error.
int lookUpLabel(CompilerState& cs, std::string_view name) {
    // A name met first in a goto takes its index here, and the later definition finds the same
    // one.
    for (int i = 0; i < cs.labelCount; ++i)
        if (name == cs.labelNames[i]) return i;
    if (cs.labelCount >= kMaxLabels) {
        ReportError(cs, "Too many labels defined!");
        return -1;
    }
    // The entry must also hold the closing NUL. A refused name leaves the table as it was.
    if (name.size() >= kLabelNameSize) {
        ReportError(cs, "Label name too long(>32)!");
        return -1;
    }
    char* entry = cs.labelNames[cs.labelCount];
    std::memcpy(entry, name.data(), name.size());
    entry[name.size()] = '\0';
    return cs.labelCount++;
}

bool startsStatement(int token) { return token == -1 || token == ';' || token == '{' || token == '}'; }

int scanIdentifier(CompilerState& cs, SyntaxNode& value) {
    int start = cs.scanPos;
    while (isIdentChar(at(cs, cs.scanPos))) {
        // A name of exactly kMaxIdentifier characters passes; the check fires when one more would
        // be taken.
        if (cs.scanPos - start == kMaxIdentifier) {
            ReportError(cs, "Identifier too long");
            return -1;
        }
        ++cs.scanPos;
    }
    std::string_view name(cs.source + start, static_cast<size_t>(cs.scanPos - start));

    for (const Keyword& k : kKeywords)
        if (name == k.text) return k.token;

    // The colon must follow directly and stays unread. The statement-start test tells a label from
    // a conditional: in "x = a ? b:1" the token before b is '?', so b goes on to the lookups
    // below.
    bool labelDefinition = at(cs, cs.scanPos) == ':' && startsStatement(cs.previousToken);
    if (labelDefinition || cs.previousToken == TK_GOTO) {
        int label = lookUpLabel(cs, name);
        if (label < 0) return TK_END;
        value.value = label;
        return TK_LABEL;
    }

    // From here the order decides what a name means: built-in function, constant, predefined
    // variable, then user variable. A name found earlier never reaches the user table.
    if (int f = findBuiltin(name); f >= 0) {
        value.kind = kNodeFunctionName;
        value.value = f;
        return TK_FUNCTION;
    }
    if (const NamedConstant* c = findConstant(name)) {
        value.kind = kNodeConstant;
        value.count = 1;
        value.value = c->value;
        return TK_NUMBER;
    }
    if (name == "z" || name == "c")
        AddMessage(
            cs, MessageKind::Warning,
            "Warning: Usage of Varibles \"z\" and \"c\" is a possible error cause (if used like in Filter Factory)!");
    if (int slot = findPredefined(name); slot >= 0) {
        cs.filter->definition.variableUse[sectionNumber(cs.section)][slot] = 1;
        value.kind = kNodePredefined;
        value.count = 1;
        value.value = slotOffset(slot);
        return TK_VARIABLE;
    }

    // User variables are numbered in order of first appearance. The third one has index 2 and so
    // gets the value kUserVariableOffset + 8.
    int index = 0;
    while (index < cs.userCount && name != cs.userNames[index]) ++index;
    if (index == cs.userCount) {
        if (cs.userCount >= kUserVariableCount) {
            ReportError(cs, "Too many variables defined!");
            return TK_END;
        }
        // name points into the source without a closing NUL, so the table needs its own copy.
        // userCount grows after the copy succeeds, so a full heap leaves no null entry.
        const char* stored = cs.heap.copyName(name);
        if (!stored) {
            ReportHeapOverflow(cs);
            return -1;
        }
        cs.userNames[cs.userCount++] = stored;
    }
    value.kind = kNodeUserVariable;
    value.count = 1;
    value.value = kUserVariableOffset + 4 * index;
    return TK_VARIABLE;
}

// Moves past the rest of a bad options statement: to just after the next "}".
void skipOptions(CompilerState& cs) {
    for (;;) {
        unsigned char c = at(cs, cs.scanPos);
        if (c == '\0') return;
        ++cs.scanPos;
        if (c == '\n') ++cs.line;
        if (c == '}') return;
    }
}

// "key=N" with optional blanks and sign before the digits; false when the
// item does not begin with the key text or has no digit after it.
bool matchOption(const std::string& item, const char* key, long long& n) {
    size_t len = std::strlen(key);
    if (item.compare(0, len, key) != 0) return false;
    size_t i = len;
    while (i < item.size() && item[i] == ' ') ++i;
    bool negative = false;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
    if (i >= item.size() || !isDigit(static_cast<unsigned char>(item[i]))) return false;
    // Growth stops at 12 digits at most, well inside long long, so a long run of digits fails the
    // caller's range check instead of wrapping into range.
    n = 0;
    for (; i < item.size() && isDigit(static_cast<unsigned char>(item[i])); ++i)
        if (n < 100000000000LL) n = n * 10 + (item[i] - '0');  // saturates: any such value is out of range
    if (negative) n = -n;
    return true;
}

}  // namespace

// Expects scanPos just after "!{". Values are applied one by one, so those read before an error
// stay in runOptions. A value out of range is reported and reading goes on; an unknown key or a
// wrong character returns 1 and leaves the rest to skipOptions.
int ReadOptions(CompilerState& cs) {
    uint32_t& options = cs.filter->definition.runOptions;
    for (;;) {
        for (unsigned char c; (c = at(cs, cs.scanPos)) == ',' || isSpace(c); ++cs.scanPos)
            if (c == '\n') ++cs.line;
        if (at(cs, cs.scanPos) == '}') {
            ++cs.scanPos;
            return 0;
        }
        // The NUL lands here as well, so an unclosed statement is an error.
        if (!isLetter(at(cs, cs.scanPos))) {
            cs.tokenBegin = cs.scanPos;
            ReportError(cs, "Invalid options statement!");
            return 1;
        }
        // An item runs to the next character outside this set; the buffer keeps 99 of them.
        cs.tokenBegin = cs.scanPos;
        std::string item;
        for (unsigned char c; (c = at(cs, cs.scanPos)) != '\0' &&
                              (isLetter(c) || isDigit(c) || c == ' ' || c == '.' || c == '-' || c == '=');
             ++cs.scanPos)
            if (item.size() < 99) item.push_back(static_cast<char>(c));

        long long n = 0;
        if (matchOption(item, "ssize=", n)) {
            if (n >= 0 && n <= 65535)
                options = (options & ~kStorageSizeMask) | static_cast<uint32_t>(n);
            else
                ReportError(cs, "Invalid ssize value!");
        } else if (matchOption(item, "fonlysel=", n)) {
            if (n == 0 || n == 1)
                options = (options & ~kOptionFonlysel) | (n ? kOptionFonlysel : 0u);
            else
                ReportError(cs, "Invalid value for fonlysel!");
        } else if (matchOption(item, "outsidesel=", n)) {
            if (n == 0 || n == 1) {
                options = (options & ~kOptionOutsidesel) | (n ? kOptionOutsidesel : 0u);
                // Turning outsidesel on clears fonlysel; outsidesel=0 leaves it as it was.
                if (n == 1) options &= ~kOptionFonlysel;
            } else {
                ReportError(cs, "Invalid value for outsidesel!");
            }
        } else {
            ReportError(cs, "unknown run option: " + item);
            return 1;
        }
    }
}

namespace {

int scanNextToken(CompilerState& cs, SyntaxNode& value) {
    for (;;) {
        if (cs.abort) return TK_END;
        bool more = skipSpaceAndComments(cs);
        cs.tokenBegin = cs.scanPos;
        if (!more) return TK_END;
        unsigned char c = at(cs, cs.scanPos);
        if (c == '!' && at(cs, cs.scanPos + 1) == '{') {
            cs.scanPos += 2;
            // A failed statement is skipped to its "}" so that the program after it is still
            // scanned.
            if (ReadOptions(cs) != 0) skipOptions(cs);
            continue;
        }
        if (isDigit(c)) return scanNumber(cs, value);
        if (isLetter(c) || c == '_') return scanIdentifier(cs, value);
        unsigned char next = at(cs, cs.scanPos + 1);
        // Pairs go before single characters, so "<<=" comes out as TK_SHL and then '='.
        for (const TwoCharOperator& op : kTwoCharOperators) {
            if (c == static_cast<unsigned char>(op.first) && next == static_cast<unsigned char>(op.second)) {
                cs.scanPos += 2;
                return op.token;
            }
        }
        // Any other byte is its own token, for the parser to accept or refuse.
        ++cs.scanPos;
        return c;
    }
}

}  // namespace

int ScanToken(CompilerState& cs, SyntaxNode& value) {
    int token = scanNextToken(cs, value);
    // Filled in after the scan has moved scanPos: for two blanks and "ab" at the start of the
    // text, the span runs from 2 to 4.
    value.span = {cs.tokenBegin, cs.scanPos, cs.tokenBegin};
    return token;
}

}  // namespace tessel
