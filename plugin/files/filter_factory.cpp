#include "files/filter_factory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/platform/safe_file.h"

namespace tessel {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr int kStoredLineBreaks = 9;  // the header line and the eight slider values
constexpr size_t kHeaderSearch = 128;
constexpr int32_t kSliderTop = 255;

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isIdentifierByte(unsigned char c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Files passed around on other systems end their lines in CR LF or LF: each
// of these becomes the CR that Filter Factory texts break lines with.
std::string withCrLineBreaks(const uint8_t* data, size_t size) {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == CR && i + 1 < size && data[i + 1] == LF) ++i;
        out.push_back(c == LF ? CR : c);
    }
    return out;
}

// After the first nine CRs each CR is dropped and the byte after it kept
// unexamined: one line break joins two lines, an empty line leaves one CR
// that ends a channel.
std::string readJoinedLines(const std::string& in) {
    std::string out;
    int lineBreaks = 0;
    for (size_t i = 0; i < in.size() && out.size() < kFilterFactoryReadLimit; ++i) {
        char c = in[i];
        if (c == CR && ++lineBreaks > kStoredLineBreaks) {
            if (++i == in.size()) break;
            c = in[i];
        }
        out.push_back(c);
    }
    return out;
}

// A slider line's number: an optional sign and digits after leading blanks,
// the rest ignored; no number is 0, and a value outside 0..255 the nearest end.
int32_t sliderValue(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    bool negative = i < line.size() && line[i] == '-';
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    int32_t v = 0;
    for (; i < line.size() && isDigit(static_cast<unsigned char>(line[i])); ++i)
        if (v <= kSliderTop) v = v * 10 + (line[i] - '0');
    if (negative) return 0;
    return v > kSliderTop ? kSliderTop : v;
}

// The eight lines between the header line and the ninth CR, which ends at `end`.
void readSliderValues(const std::string& in, size_t end, FilterFactorySliders& sliders) {
    size_t start = in.find(CR) + 1;
    for (int k = 0; k < kSliderCount && start <= end; ++k) {
        size_t stop = in.find(CR, start);
        sliders.value[k] = sliderValue(in.substr(start, stop - start));
        start = stop + 1;
    }
}

// Marks the slider that the call of ctl or val whose name ends at `pos`
// reads: a literal index marks its own slider (none when it is past 7), any
// other index all eight, since the formula may reach each of them.
void markSliderRead(const std::string& in, size_t pos, bool isCtl, bool (&read)[kSliderCount]) {
    auto skipBlanks = [&] {
        while (pos < in.size() && isBlank(in[pos])) ++pos;
    };
    skipBlanks();
    if (pos >= in.size() || in[pos] != '(') return;
    ++pos;
    skipBlanks();
    size_t digits = pos;
    int32_t index = 0;
    for (; pos < in.size() && isDigit(static_cast<unsigned char>(in[pos])); ++pos)
        if (index < kSliderCount) index = index * 10 + (in[pos] - '0');
    skipBlanks();
    bool literal = pos > digits && pos < in.size() && in[pos] == (isCtl ? ')' : ',');
    if (!literal) {
        for (bool& r : read) r = true;
    } else if (index < kSliderCount) {
        read[index] = true;
    }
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

// The four channel statements, from the first expression at `pos` on.
std::string channelStatements(const std::string& in, size_t pos, bool (&read)[kSliderCount]) {
    std::string text;
    const size_t end = in.size();
    for (int channel = 0; channel < 4; ++channel) {
        text += std::string(1, "RGBA"[channel]) + "=";
        while (pos < end) {
            unsigned char c = static_cast<unsigned char>(in[pos]);
            if (c == CR) {
                ++pos;
                break;
            }
            if (c == '\\' && pos + 1 < end && in[pos + 1] == 'r') {
                text += "\r\n";
                pos += 2;
                // The byte after \r is taken as it is, even a CR or a backslash.
                if (pos < end && (in[pos] == CR || in[pos] == '\\')) text += in[pos++];
                continue;
            }
            if (isLetter(c)) {
                size_t start = pos;
                while (pos < end && isIdentifierByte(static_cast<unsigned char>(in[pos]))) ++pos;
                std::string name = in.substr(start, pos - start);
                if (name == "ctl" || name == "val") markSliderRead(in, pos, name == "ctl", read);
                char scratch[8];
                const char* swap = replacement(name, channel, scratch);
                text += swap ? swap : name;
                continue;
            }
            text += static_cast<char>(c);
            ++pos;
        }
        text += ";\r\n";
    }
    return text;
}

// Until sources carry control declarations, the values of the sliders read
// travel with the text as a comment: "// Filter Factory sliders: ctl(0)=128".
std::string sliderComment(const FilterFactorySliders& sliders) {
    std::string comment;
    for (int k = 0; k < kSliderCount; ++k)
        if (sliders.read[k])
            comment += (comment.empty() ? "" : " ") + std::string("ctl(") + std::to_string(k) +
                       ")=" + std::to_string(sliders.value[k]);
    return comment.empty() ? comment : "// Filter Factory sliders: " + comment + "\r\n";
}

void enableSlidersRead(const FilterFactorySliders& sliders, FilterDefinition& def) {
    for (int k = 0; k < kSliderCount; ++k) {
        if (!sliders.read[k]) continue;
        def.controls[k].enabled = 1;
        def.controls[k].lo = 0;
        def.controls[k].hi = kSliderTop;
        def.defaultValues[k] = sliders.value[k];
        def.defaultSpans[k] = 0;
    }
}

}  // namespace

int convertFilterFactoryBytes(const uint8_t* data, size_t size, FilterDefinition& def,
                              FilterFactorySliders* slidersOut) {
    std::string in = readJoinedLines(withCrLineBreaks(data, size));
    std::memset(def.sourceText, 0, sizeof def.sourceText);
    if (in.compare(0, 8, "%RGB-1.0") != 0) return 2;
    size_t pos = 0;
    int lineBreaks = 0;
    for (; pos < in.size() && pos < kHeaderSearch; ++pos)
        if (in[pos] == CR && ++lineBreaks == kStoredLineBreaks) break;
    if (lineBreaks < kStoredLineBreaks) return 2;

    FilterFactorySliders sliders;
    readSliderValues(in, pos, sliders);
    // The first expression starts after the ninth line break.
    std::string statements = channelStatements(in, pos + 1, sliders.read);
    std::string text = "!{fonlysel=1}\r\n" + sliderComment(sliders) + statements;
    // The 16384-byte text buffer bounds the output, its NUL included.
    text.resize(std::min(text.size(), static_cast<size_t>(kSourceTextSize - 1)));
    std::memcpy(def.sourceText, text.data(), text.size());
    enableSlidersRead(sliders, def);
    if (slidersOut) *slidersOut = sliders;
    return 0;
}

int ConvertFilterFactory(FilterDefinition& def, const char* path, FilterFactorySliders* sliders) {
    // Dropped line breaks do not count against the limit: an empty line
    // ending in CR LF takes four bytes for the one CR kept. A FIFO or device
    // is refused without waiting on it.
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, 4 * kFilterFactoryReadLimit + 4, bytes)) return 1;
    return convertFilterFactoryBytes(bytes.data(), bytes.size(), def, sliders);
}

int ImportFilterFactory(FilterState& state, const char* path) {
    FilterFactorySliders sliders;
    int result = ConvertFilterFactory(state.definition, path, &sliders);
    if (result != 0) return result;
    for (int k = 0; k < kSliderCount; ++k)
        if (sliders.read[k]) state.settings.ControlValues[k] = sliders.value[k];
    return 0;
}

}  // namespace tessel
