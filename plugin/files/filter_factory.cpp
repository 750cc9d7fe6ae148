#include "files/filter_factory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tessel {
namespace {

constexpr char CR = '\r';
constexpr int kStoredLineBreaks = 9;  // the header line and the eight slider values
constexpr size_t kHeaderSearch = 128;

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isIdentifierByte(unsigned char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// Filter Factory texts break lines with CR. After the first nine CRs each CR
// is dropped and the byte after it kept unexamined: one line break joins two
// lines, an empty line leaves one CR that ends a channel.
std::string readJoinedLines(const uint8_t* data, size_t size) {
    std::string out;
    int lineBreaks = 0;
    for (size_t i = 0; i < size && out.size() < kFilterFactoryReadLimit; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == CR && ++lineBreaks > kStoredLineBreaks) {
            if (++i == size) break;
            c = static_cast<char>(data[i]);
        }
        out.push_back(c);
    }
    return out;
}

// The replacement of a complete identifier in channel c, or null to keep it.
const char* replacement(const std::string& name, int channel, char (&scratch)[8]) {
    static const char* const kLower[] = {"r", "g", "b", "a"};
    static const char* const kConvert[] = {"cnv_r", "cnv_g", "cnv_b", "cnv_a"};
    if (name == "z") {
        std::snprintf(scratch, sizeof scratch, "%d", channel);
        return scratch;
    }
    if (name == "c") return kLower[channel];
    if (name == "cnv") return kConvert[channel];
    static const char* const kFull[] = {"C", "R", "G", "B", "A", "I", "U", "V"};
    for (const char* full : kFull)
        if (name == full) return "255";
    return nullptr;
}

// Appends within the 16384-byte text buffer (NUL included).
void append(std::string& text, const std::string& part) {
    size_t room = kSourceTextSize - 1 - text.size();
    text.append(part, 0, part.size() < room ? part.size() : room);
}

}  // namespace

int convertFilterFactoryBytes(const uint8_t* data, size_t size, FilterDefinition& def) {
    std::string in = readJoinedLines(data, size);
    std::memset(def.sourceText, 0, sizeof def.sourceText);
    if (in.compare(0, 8, "%RGB-1.0") != 0) return 2;
    size_t pos = 0;
    int lineBreaks = 0;
    for (; pos < in.size() && pos < kHeaderSearch; ++pos)
        if (in[pos] == CR && ++lineBreaks == kStoredLineBreaks) break;
    if (lineBreaks < kStoredLineBreaks) return 2;
    ++pos;  // the first expression starts after the ninth line break

    std::string text = "!{fonlysel=1}\r\n";
    const size_t end = in.size();
    for (int channel = 0; channel < 4; ++channel) {
        append(text, std::string(1, "RGBA"[channel]) + "=");
        while (pos < end) {
            unsigned char c = static_cast<unsigned char>(in[pos]);
            if (c == CR) {
                ++pos;
                break;
            }
            if (c == '\\' && pos + 1 < end && in[pos + 1] == 'r') {
                append(text, "\r\n");
                pos += 2;
                // The byte after \r is taken as it is, even a CR or a backslash.
                if (pos < end && (in[pos] == CR || in[pos] == '\\')) append(text, std::string(1, in[pos++]));
                continue;
            }
            if (isLetter(c)) {
                size_t start = pos;
                while (pos < end && isIdentifierByte(static_cast<unsigned char>(in[pos]))) ++pos;
                std::string name = in.substr(start, pos - start);
                char scratch[8];
                const char* swap = pos < end && in[pos] == CR ? nullptr : replacement(name, channel, scratch);
                append(text, swap ? swap : name);
                continue;
            }
            append(text, std::string(1, static_cast<char>(c)));
            ++pos;
        }
        append(text, ";\r\n");
    }
    std::memcpy(def.sourceText, text.data(), text.size());
    return 0;
}

int ConvertFilterFactory(FilterDefinition& def, const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 1;
    // Dropped line breaks do not count against the limit, so read a little more.
    std::string bytes;
    char chunk[4096];
    size_t got;
    while (bytes.size() < 2 * kFilterFactoryReadLimit + 2 && (got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, got);
    std::fclose(f);
    return convertFilterFactoryBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), def);
}

}  // namespace tessel
