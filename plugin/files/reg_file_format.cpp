/*
 * Converts between registry export text and a RegDocument. Parsing splits the text into lines and
 * walks them with one index, which the hex reader also advances when a list runs over several
 * lines. Values go into the current section through a map of folded names, so a repeated name
 * replaces the earlier value in place. Formatting picks the most readable form that keeps a
 * value's type and bytes, and falls back to hex. The find functions search a document in order
 * without regard to case.
 */
#include "files/reg_file_format.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "contracts/byte_order.h"

namespace tessel {
namespace {

// Folds ASCII letters and leaves other bytes alone, so the result does not depend on the locale.
char foldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits the text into lines without their CR LF or LF.
std::vector<std::string> splitLines(const char* text, size_t size) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A newline at the very end adds no empty line: "a\r\nb\n" gives "a" and "b". The last line
    // needs no newline.
    while (start < size) {
        const void* found = std::memchr(text + start, '\n', size - start);
        size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - text) : size;
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r') --length;
        lines.emplace_back(text + start, length);
        start = end + 1;
    }
    return lines;
}

bool isBlankLine(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Reads a quoted string starting at text[pos] == '"'; \\ and \" are the escapes.
bool readQuoted(const std::string& text, size_t& pos, std::string& out) {
    // On success pos stands just after the closing quote, so the caller can check what follows. A
    // backslash before any other character, or a missing closing quote, fails.
    if (pos >= text.size() || text[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '"') return true;
        if (c == '\\') {
            if (pos >= text.size() || (text[pos] != '\\' && text[pos] != '"')) return false;
            c = text[pos++];
        }
        out.push_back(c);
    }
    return false;
}

// Comma-separated hex bytes; a trailing backslash continues on the next line.
bool readHexList(const std::vector<std::string>& lines, size_t& lineIndex, std::string rest, std::vector<uint8_t>& data,
                 std::string& message) {
    // Each round reads one physical line. On success lineIndex stays on the last line used, so the
    // caller's own step moves on to the next entry.
    for (;;) {
        std::string s = trim(rest);
        bool continues = !s.empty() && s.back() == '\\';
        if (continues) s = trim(s.substr(0, s.size() - 1));
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            // Reached after a final comma, as in "01,02,\" once the backslash is gone, so a comma
            // at the end of a line is accepted. An empty list is valid too and gives no bytes. Two
            // commas in a row fail below.
            if (i == s.size()) break;
            if (i + 1 >= s.size() || hexDigit(s[i]) < 0 || hexDigit(s[i + 1]) < 0) {
                message = "a hex byte is expected";
                return false;
            }
            data.push_back(static_cast<uint8_t>(hexDigit(s[i]) * 16 + hexDigit(s[i + 1])));
            i += 2;
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            if (i < s.size()) {
                if (s[i] != ',') {
                    message = "a comma is expected between hex bytes";
                    return false;
                }
                ++i;
            }
        }
        if (!continues) return true;
        if (lineIndex + 1 >= lines.size()) {
            message = "the hex list continues past the end of the file";
            return false;
        }
        rest = lines[++lineIndex];
    }
}

// Chooses the form by how text starts; the prefixes must be in lower case. Only the hex forms can
// move lineIndex.
bool parseData(const std::vector<std::string>& lines, size_t& lineIndex, const std::string& text, RegValue& value,
               std::string& message) {
    if (!text.empty() && text[0] == '"') {
        size_t pos = 0;
        std::string s;
        if (!readQuoted(text, pos, s) || !trim(text.substr(pos)).empty()) {
            message = "a string value is badly quoted";
            return false;
        }
        value.type = kTypeString;
        value.data.assign(s.begin(), s.end());
        // The closing zero is part of the stored data: "ab" becomes three bytes.
        value.data.push_back(0);
        return true;
    }
    if (text.compare(0, 6, "dword:") == 0) {
        std::string digits = trim(text.substr(6));
        // Eight hex digits are just what 32 bits hold, so the sum below cannot overflow: "1f"
        // gives 1 * 16 + 15 = 31.
        if (digits.empty() || digits.size() > 8) {
            message = "a dword needs one to eight hex digits";
            return false;
        }
        uint32_t v = 0;
        for (char c : digits) {
            if (hexDigit(c) < 0) {
                message = "a dword needs one to eight hex digits";
                return false;
            }
            v = v * 16 + static_cast<uint32_t>(hexDigit(c));
        }
        value.type = kTypeDword;
        value.data.assign(4, 0);
        // Stored low byte first: dword:0000000a becomes 0a 00 00 00.
        storeLe32(value.data.data(), v);
        return true;
    }
    if (text.compare(0, 4, "hex:") == 0) {
        value.type = kTypeBinary;
        return readHexList(lines, lineIndex, text.substr(4), value.data, message);
    }
    if (text.compare(0, 4, "hex(") == 0) {
        size_t close = text.find("):", 4);
        // The number starts at index 4, so a close of 4 means no digits and a close of 12 means
        // eight, the most that fit in type. In "hex(7):" close is 5 and the list starts at 7.
        if (close == std::string::npos || close == 4 || close > 12) {
            message = "hex(N): expects a hex type number";
            return false;
        }
        uint32_t type = 0;
        for (size_t i = 4; i < close; ++i) {
            if (hexDigit(text[i]) < 0) {
                message = "hex(N): expects a hex type number";
                return false;
            }
            type = type * 16 + static_cast<uint32_t>(hexDigit(text[i]));
        }
        value.type = type;
        return readHexList(lines, lineIndex, text.substr(close + 2), value.data, message);
    }
    message = "unknown kind of value (expected \"text\", dword:, hex: or hex(N):)";
    return false;
}

// Where each value of a section lies, by folded name, so that a file with many
// values is read in time linear in its size.
using ValuePositions = std::unordered_map<std::string, size_t>;

void putValue(RegSection& section, ValuePositions& positions, RegValue value) {
    // The size before the push is the index the new value will get. A known name keeps its old
    // index, and the whole value there is replaced, the spelling of its name included. The indexes
    // hold because values are appended or replaced here, not removed.
    auto [at, added] = positions.try_emplace(foldedName(value.name), section.values.size());
    if (added)
        section.values.push_back(std::move(value));
    else
        section.values[at->second] = std::move(value);
}

// A string value is written as "text" when that form gives the same bytes back.
bool printableString(const RegValue& v) {
    // Without exactly one closing zero the text form would change the bytes, since parseData adds
    // one. A zero inside, a control character or a byte above 0x7E also sends the value to hex; a
    // lone zero is written as "".
    if (v.type != kTypeString || v.data.empty() || v.data.back() != 0) return false;
    for (size_t i = 0; i + 1 < v.data.size(); ++i)
        if (v.data[i] < 0x20 || v.data[i] > 0x7E) return false;
    return true;
}

void appendQuoted(std::string& out, const std::string& s) {
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// column is the number of characters already on the line, the name and the prefix included, so a
// long name makes the first line hold fewer bytes.
void appendHexList(std::string& out, size_t column, const std::vector<uint8_t>& data) {
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
        column += 2;
        if (i + 1 < data.size()) {
            out += ',';
            ++column;
            // A break comes after a comma, so the last byte is never followed by one. A continued
            // line starts at column 2 and each byte with its comma adds 3, so it breaks after 25
            // bytes, at 77.
            if (column > 76) {
                out += "\\\r\n  ";
                column = 2;
            }
        }
    }
}

}  // namespace

// Serves as the map key while parsing, so it must fold exactly as sameName does; both go through
// foldCase.
std::string foldedName(const std::string& name) {
    std::string folded = name;
    for (char& c : folded) c = foldCase(c);
    return folded;
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

// Returns null when there is no such section. The pointer goes into the vector, so adding a
// section to doc may invalidate it.
RegSection* findSection(RegDocument& doc, const std::string& path) {
    for (RegSection& s : doc.sections)
        if (sameName(s.path, path)) return &s;
    return nullptr;
}

RegValue* findValue(RegSection& section, const std::string& name) {
    for (RegValue& v : section.values)
        if (sameName(v.name, name)) return &v;
    return nullptr;
}

// Replaces whatever doc held. After a return of 2, doc may still hold the sections and values read
// before the bad line.
int parseRegText(const char* text, size_t size, RegDocument& doc, RegParseError& error) {
    doc.sections.clear();
    std::vector<std::string> lines = splitLines(text, size);
    // Drops a UTF-8 byte order mark, which would otherwise make the header comparison fail.
    if (!lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[0].erase(0, 3);

    size_t i = 0;
    while (i < lines.size() && isBlankLine(lines[i])) ++i;
    if (i == lines.size() || trim(lines[i]) != kRegFileHeader) {
        error = {static_cast<int>(i < lines.size() ? i + 1 : lines.size() + 1),
                 std::string("the first line must be \"") + kRegFileHeader + "\""};
        return 2;
    }
    RegSection* current = nullptr;
    std::vector<ValuePositions> positions;  // one for each section, in document order
    ValuePositions* currentPositions = nullptr;
    for (++i; i < lines.size(); ++i) {
        std::string line = trim(lines[i]);
        // Taken before parseData can advance i, so an error in a continued hex list names the line
        // where the value starts.
        int lineNumber = static_cast<int>(i + 1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) {
                error = {lineNumber, "a section must end with ']'"};
                return 2;
            }
            std::string path = line.substr(1, line.size() - 2);
            // A section that appears again is continued, so its values join or replace the earlier
            // ones.
            current = findSection(doc, path);
            if (!current) {
                doc.sections.push_back({path, {}});
                positions.emplace_back();
                // push_back may move all the sections, so current is taken afresh after it. The
                // same goes for positions, whose pointer is set below once both vectors have
                // grown.
                current = &doc.sections.back();
            }
            currentPositions = &positions[static_cast<size_t>(current - doc.sections.data())];
            continue;
        }
        if (!current) {
            error = {lineNumber, "a value must follow a [section] line"};
            return 2;
        }
        RegValue value;
        size_t pos = 0;
        // '@' stands for the value without a name, so value.name stays empty; formatRegText turns
        // an empty name back into '@'.
        if (line[0] == '@') {
            pos = 1;
        } else if (!readQuoted(line, pos, value.name)) {
            error = {lineNumber, "a value name must be quoted"};
            return 2;
        }
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size() || line[pos] != '=') {
            error = {lineNumber, "'=' is expected after the value name"};
            return 2;
        }
        std::string message;
        if (!parseData(lines, i, trim(line.substr(pos + 1)), value, message)) {
            error = {lineNumber, message};
            return 2;
        }
        putValue(*current, *currentPositions, std::move(value));
    }
    return 0;
}

std::string formatRegText(const RegDocument& doc) {
    std::string out = std::string(kRegFileHeader) + "\r\n";
    for (const RegSection& section : doc.sections) {
        out += "\r\n[" + section.path + "]\r\n";
        for (const RegValue& v : section.values) {
            size_t start = out.size();
            if (v.name.empty())
                out += '@';
            else
                appendQuoted(out, v.name);
            out += '=';
            if (printableString(v)) {
                appendQuoted(out, std::string(v.data.begin(), v.data.end() - 1));
            } else if (v.type == kTypeDword && v.data.size() == 4) {
                // A dword whose data is not four bytes long cannot be given as dword: and goes to
                // the hex(N) form, which keeps its length.
                char digits[16];
                uint32_t d = loadLe32(v.data.data());
                std::snprintf(digits, sizeof digits, "dword:%08x", d);
                out += digits;
            } else {
                if (v.type == kTypeBinary) {
                    out += "hex:";
                } else {
                    char prefix[24];
                    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(v.type));
                    out += prefix;
                }
                // out.size() - start is the width of the name, '=' and prefix just written, where
                // the hex list begins.
                appendHexList(out, out.size() - start, v.data);
            }
            out += "\r\n";
        }
    }
    return out;
}

}  // namespace tessel
