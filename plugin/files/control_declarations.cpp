/*
 * Keeps a filter's controls and the comment block at the head of its source text in step, in both
 * directions. Reading finds the block, has each line parsed into a ControlDeclarations and
 * collects a problem for each line it cannot use. setControlsFromSource puts the result into a
 * definition and adds the controls that the code merely reads; applyDeclaredValues comes after it,
 * because the slider values are drawn from the definition's defaults. Writing turns a definition
 * back into a block of the same syntax, which replaces the old block or goes in front of the text.
 */
#include "files/control_declarations.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/control_reads.h"

namespace tessel {
namespace {

// setControlsFromSource copies labels and selector text at their declared length with no check of
// its own, so the parser has to enforce these limits. The problem texts and the header comments of
// the parser repeat the numbers and must change with them.
constexpr size_t kLabelLimit = 31;
constexpr size_t kSelectorEntryLimit = 127;
constexpr size_t kSelectorTextLimit = 511;

struct Line {
    size_t begin;  // offset of its first character
    size_t end;    // offset of its line break (or of the text's end)
    size_t next;   // offset of the next line
};

// A "\r\n" pair is one break, and so is either character alone: in "ab\r\ncd" the line at 0 has
// end 2 and next 4. For a begin inside the text, next is always greater than begin, which is what
// lets the loops over lines finish.
Line lineAt(const std::string& text, size_t begin) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) return {begin, text.size(), text.size()};
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    return {begin, end, next};
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// What follows "//" on a comment line, trimmed; false for any other line.
bool commentBody(const std::string& text, const Line& line, std::string& body) {
    std::string s = trimmed(text.substr(line.begin, line.end - line.begin));
    // A bare "//" still counts as a comment line, with an empty body. On false, body keeps its old
    // content, so callers must test the result first.
    if (s.compare(0, 2, "//") != 0) return false;
    body = trimmed(s.substr(2));
    return true;
}

bool isBlankLine(const std::string& text, const Line& line) {
    return trimmed(text.substr(line.begin, line.end - line.begin)).empty();
}

// Where the block lies: from the start of its "controls" line to the start
// of the line after "end controls" (or after its last comment line when the
// end is missing). False when the leading comments hold no block.
bool findBlock(const std::string& text, size_t& from, size_t& to, bool& ended, int& firstLine) {
    size_t pos = 0;
    int number = 1;
    std::string body;
    while (pos < text.size()) {
        Line line = lineAt(text, pos);
        bool comment = commentBody(text, line, body);
        // The first line that is neither blank nor a comment ends the search, so a "controls"
        // comment further down in the code is not taken for a block.
        if (!comment && !isBlankLine(text, line)) return false;
        if (comment && body == "controls") break;
        pos = line.next;
        ++number;
    }
    // The search leaves pos inside the text when it breaks at a "controls" line; reaching the end
    // means there was none.
    if (pos >= text.size()) return false;
    from = pos;
    firstLine = number;
    ended = false;
    to = lineAt(text, pos).next;
    while (to < text.size()) {
        Line line = lineAt(text, to);
        // A blank line is no comment and therefore ends the block, although blank lines are
        // allowed above it. The block then stops in front of that line with ended still false.
        if (!commentBody(text, line, body)) break;
        to = line.next;
        if (body == "end controls") {
            ended = true;
            break;
        }
    }
    return true;
}

// Reads the words, numbers and quoted texts of one declaration line.
class LineReader {
public:
    explicit LineReader(const std::string& s) : s_(s) {}

    void skipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool atEnd() {
        skipBlanks();
        return pos_ >= s_.size();
    }
    std::string rest() {
        skipBlanks();
        return s_.substr(pos_);
    }
    // Takes letters alone, so "slider3" gives "slider" and leaves the 3 for number(). The result
    // is empty when something else comes next.
    std::string word() {
        skipBlanks();
        size_t start = pos_;
        while (pos_ < s_.size() && ((s_[pos_] >= 'a' && s_[pos_] <= 'z') || (s_[pos_] >= 'A' && s_[pos_] <= 'Z')))
            ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // A failed match skips blanks and nothing more, so the caller can go on to try another token
    // at the same place.
    bool literal(const char* text) {
        skipBlanks();
        size_t n = std::strlen(text);
        if (s_.compare(pos_, n, text) != 0) return false;
        pos_ += n;
        return true;
    }
    bool number(long& value) {
        skipBlanks();
        size_t start = pos_;
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
        size_t digits = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9' && pos_ - digits < 10) ++pos_;
        if (pos_ == digits) {
            // A sign without digits is handed back, so that the message about leftovers can still
            // show it.
            pos_ = start;
            return false;
        }
        // At most ten digits are taken: "12345678901" gives 1234567890 and leaves the last 1
        // behind. Where long has 32 bits strtol clamps a larger value, which the callers' range
        // checks then reject.
        value = std::strtol(s_.substr(start, pos_ - start).c_str(), nullptr, 10);
        return true;
    }
    // A text in double quotes; \" and \\ stand for " and \.
    bool quoted(std::string& text, bool& closed) {
        skipBlanks();
        // False means that no quote starts here. A text that runs to the end of the line returns
        // true with closed false, so callers have to look at both.
        closed = false;
        if (pos_ >= s_.size() || s_[pos_] != '"') return false;
        text.clear();
        for (++pos_; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                closed = true;
                return true;
            }
            // A backslash before any other character is an ordinary one: "a\b" stays as it is.
            if (c == '\\' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == '"' || s_[pos_ + 1] == '\\')) c = s_[++pos_];
            text += c;
        }
        return true;
    }
    bool colour(uint32_t& bgr) {
        skipBlanks();
        if (pos_ + 7 > s_.size() || s_[pos_] != '#') return false;
        for (size_t k = 1; k <= 6; ++k)
            if (!std::isxdigit(static_cast<unsigned char>(s_[pos_ + k]))) return false;
        unsigned long rgb = std::strtoul(s_.substr(pos_ + 1, 6).c_str(), nullptr, 16);
        pos_ += 7;
        // Red and blue change places: #FF8000 is read as 0xFF8000 and becomes 0x0080FF, with red
        // in the lowest byte.
        bgr = static_cast<uint32_t>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
        return true;
    }

private:
    // Only a reference is kept, so the string must outlive the reader.
    const std::string& s_;
    size_t pos_ = 0;
};

std::string numberText(long n) { return std::to_string(n); }

// Reads one declaration into declared; an empty result means it was understood.
class DeclarationReader {
public:
    explicit DeclarationReader(ControlDeclarations& declared) : d_(declared) {}

    std::string read(const std::string& body) {
        // The check for leftovers comes after the handler has stored its values, so they need a
        // copy to be undone from: "colours 3 x" has already set the count to 3 when the x is
        // found.
        const ControlDeclarations before = d_;
        LineReader in(body);
        std::string kind = in.word();
        std::string problem;
        if (kind == "slider")
            problem = slider(in);
        else if (kind == "check")
            problem = check(in);
        else if (kind == "selector")
            problem = selector(in);
        else if (kind == "colours")
            problem = count(in, "colours", d_.colourCount);
        else if (kind == "coordinates")
            problem = count(in, "coordinates", d_.coordinateCount);
        else if (kind == "colour")
            problem = colour(in);
        else if (kind == "point")
            problem = point(in);
        else
            return "unknown declaration '" + body + "' (slider, check, selector, colours, colour, coordinates, point)";
        if (problem.empty() && !in.atEnd()) problem = "unexpected '" + in.rest() + "' after the " + kind;
        if (!problem.empty()) d_ = before;  // a line counts whole or not at all
        return problem;
    }

private:
    // "K" from 1 to most.
    static std::string index(LineReader& in, const char* kind, long most, long& k) {
        // The number counts from 1, and the callers index their arrays with k - 1, so nothing
        // outside 1 to most may pass.
        if (!in.number(k) || k < 1 || k > most)
            return std::string(kind) + " wants a number from 1 to " + numberText(most);
        return {};
    }

    static std::string label(LineReader& in, const std::string& what, std::string& text) {
        bool closed = false;
        if (!in.quoted(text, closed)) return what + " needs a label in double quotes";
        if (!closed) return "the label of " + what + " lacks its closing quote";
        if (text.size() > kLabelLimit) return "the label of " + what + " is longer than 31 characters";
        return {};
    }

    std::string slider(LineReader& in) {
        long k = 0, lo = 0, hi = 0;
        std::string problem = index(in, "slider", kSliderCount, k);
        if (!problem.empty()) return problem;
        std::string what = "slider " + numberText(k);
        DeclaredSlider s;
        if (!(problem = label(in, what, s.label)).empty()) return problem;
        if (!in.number(lo) || !in.literal("..") || !in.number(hi)) return what + " needs a range LO..HI";
        // With LO below HI, one outer bound for each is enough to hold both inside the 16-bit
        // range.
        if (lo >= hi || lo < -32768 || hi > 32767)
            return "the range of " + what + " must be -32768..32767 with LO below HI";
        s.lo = static_cast<int32_t>(lo);
        s.hi = static_cast<int32_t>(hi);
        if (in.literal("=")) {
            long a = 0, b = 0;
            if (!in.number(a)) return what + " wants a default after '='";
            bool ranged = in.literal(":");
            if (ranged && !in.number(b)) return what + " wants a number after ':'";
            const long values[2] = {a, ranged ? b : a};
            for (long v : values)
                if (v < lo || v > hi)
                    return "the default " + numberText(v) + " of " + what + " is outside its range " + numberText(lo) +
                           ".." + numberText(hi);
            s.defaultValue = static_cast<int32_t>(a);
            // The second number is stored as a distance from the first: "= 10:200" gives the
            // default 10 and span 190, and "= 200:10" gives 200 and -190. A single number has span
            // 0.
            s.span = ranged ? static_cast<int32_t>(b - a) : 0;
        }
        // For sliders and check boxes the first declaration stands and a second is a problem. A
        // repeated colours, coordinates, colour or point line instead replaces the earlier value.
        if (d_.sliders[k - 1].declared) return what + " is declared twice";
        s.declared = true;
        d_.sliders[k - 1] = s;
        return {};
    }

    std::string check(LineReader& in) {
        long k = 0;
        std::string problem = index(in, "check", 3, k);
        if (!problem.empty()) return problem;
        std::string what = "check box " + numberText(k);
        DeclaredCheck c;
        if (!(problem = label(in, what, c.label)).empty()) return problem;
        if (in.literal("=")) {
            std::string state = in.word();
            if (state != "on" && state != "off") return what + " starts 'on' or 'off'";
            c.on = state == "on";
        }
        if (d_.checks[k - 1].declared) return what + " is declared twice";
        c.declared = true;
        d_.checks[k - 1] = c;
        return {};
    }

    std::string selector(LineReader& in) {
        // Starts from the entries already read, so several selector lines add up to one list. The
        // members are assigned at the end, once the whole line has been understood.
        std::string text = d_.selectorText, entry;
        bool closed = false;
        while (in.quoted(entry, closed)) {
            if (!closed) return "a selector entry lacks its closing quote";
            if (entry.empty() || entry.size() > kSelectorEntryLimit)
                return "a selector entry holds 1 to 127 characters";
            text += entry + "\r\n";
        }
        // Each entry costs its length plus two for the line break, so three entries of 127
        // characters make 387 and fit, while a fourth makes 516 and is refused.
        if (text.size() > kSelectorTextLimit) return "the selector entries hold more than 511 characters";
        // A line without "=" keeps the choice made by an earlier selector line.
        int32_t selected = d_.selected;
        if (in.literal("=")) {
            long n = 0;
            // The index is not held against the entries read so far, since later lines may add
            // more.
            if (!in.number(n) || n < -1 || n > 255) return "the selector wants an entry's index (from 0) after '='";
            selected = static_cast<int32_t>(n);
        }
        d_.selectorDeclared = true;
        d_.selectorText = text;
        d_.selected = selected;
        return {};
    }

    static std::string count(LineReader& in, const char* kind, int32_t& value) {
        long n = 0;
        if (!in.number(n) || n < 0 || n > 6) return std::string(kind) + " wants a number from 0 to 6";
        value = static_cast<int32_t>(n);
        return {};
    }

    std::string colour(LineReader& in) {
        long k = 0;
        std::string problem = index(in, "colour", 6, k);
        if (!problem.empty()) return problem;
        uint32_t bgr = 0;
        if (!in.literal("=") || !in.colour(bgr)) return "colour " + numberText(k) + " wants '= #RRGGBB'";
        d_.colourDeclared[k - 1] = true;
        d_.colours[k - 1] = bgr;
        return {};
    }

    std::string point(LineReader& in) {
        long k = 0, x = 0, y = 0;
        std::string problem = index(in, "point", 6, k);
        if (!problem.empty()) return problem;
        if (!in.literal("=") || !in.number(x) || !in.literal(",") || !in.number(y) || x < 0 || y < 0 || x > 32767 ||
            y > 32767)
            return "point " + numberText(k) + " wants '= X,Y' with X and Y from 0 to 32767";
        d_.pointDeclared[k - 1] = true;
        d_.points[k - 1] = CoordinatePair{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        return {};
    }

    ControlDeclarations& d_;
};

// The counterpart of LineReader::quoted: a label such as 5" wide is written as "5\" wide" and
// reads back unchanged.
std::string quotedText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The label of a slot, at most 31 characters, without its NUL.
std::string slotLabel(const ControlSlot& slot) { return std::string(slot.label, strnlen(slot.label, kLabelLimit)); }

}  // namespace

ControlDeclarations readControlDeclarations(const char* source, std::vector<DeclarationProblem>& problems) {
    ControlDeclarations declared;
    const std::string text(source);
    size_t from = 0, to = 0;
    bool ended = false;
    int firstLine = 0;
    if (!findBlock(text, from, to, ended, firstLine)) return declared;
    declared.present = true;
    DeclarationReader reader(declared);
    // number is the line before the one being read: the "controls" line at first, hence the + 1
    // when a problem is recorded. The loop header advances it, so lines passed over by continue
    // are counted too.
    int number = firstLine;
    std::string body;
    for (size_t pos = lineAt(text, from).next; pos < to; ++number) {
        Line line = lineAt(text, pos);
        pos = line.next;
        // The result can be ignored because findBlock took nothing but comment lines into the
        // block.
        commentBody(text, line, body);
        if (body.empty() || body == "end controls") continue;
        std::string problem = reader.read(body);
        if (!problem.empty()) problems.push_back({number + 1, problem});
    }
    // Reported at the block's first line. The declarations that were read still count.
    if (!ended) problems.push_back({firstLine, "the controls block has no '// end controls' line"});
    return declared;
}

// Writes the controls' set-up, not their present state: the check boxes' on or off, the selected
// entry and the values of colours and points are left out. Slider defaults belong to the
// definition and are written.
std::string writeControlDeclarations(const FilterDefinition& def, const char* eol) {
    std::string out = std::string("// controls") + eol;
    for (int k = 0; k < kSliderCount; ++k) {
        const ControlSlot& slot = def.controls[k];
        if (!slot.enabled) continue;
        out += "// slider " + numberText(k + 1) + " " + quotedText(slotLabel(slot)) + " " + numberText(slot.lo) + ".." +
               numberText(slot.hi);
        int32_t a = def.defaultValues[k];
        if (a != kNoDefault) {
            out += " = " + numberText(a);
            // Turns the span back into the second number, so a default of 10 with span 190 is
            // written "10:190" plus 10, that is "10:200". The sum is made in long.
            if (def.defaultSpans[k] != 0) out += ":" + numberText(long{a} + def.defaultSpans[k]);
        }
        out += eol;
    }
    for (int n = 1; n <= 3; ++n) {
        const ControlSlot& slot = def.controls[checkBoxSlot(n)];
        if (slot.enabled) out += "// check " + numberText(n) + " " + quotedText(slotLabel(slot)) + eol;
    }
    if (def.controls[kSelectorSlot].enabled) {
        std::string line = "// selector";
        const char* p = def.selectorText;
        const char* end = p + strnlen(def.selectorText, sizeof def.selectorText);
        // One entry a line, as the main dialog splits the text.
        bool any = false;
        while (p < end) {
            const char* stop = p;
            while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
            // Spaces and control characters in front of an entry are dropped, and an entry with
            // nothing else in it is not written.
            const char* first = p;
            while (first < stop && static_cast<unsigned char>(*first) <= 32) ++first;
            std::string entry(first, stop);
            // The reader refuses longer entries, and with them the whole line, so the text is cut
            // to what it accepts.
            if (entry.size() > kSelectorEntryLimit) entry.resize(kSelectorEntryLimit);
            if (!entry.empty()) {
                out += line + " " + quotedText(entry) + eol;
                any = true;
            }
            p = stop;
            if (p < end && *p == '\r') ++p;
            if (p < end && *p == '\n') ++p;
        }
        // An enabled selector without entries still needs a bare line, or reading the block back
        // would lose its declaration.
        if (!any) out += line + eol;
    }
    // 6 colours and 1 coordinate pair are what setControlsFromSource assumes when a block has no
    // such line, so leaving them out reads back the same. The numbers must agree in both places.
    if (def.colourCount != 6) out += "// colours " + numberText(def.colourCount) + eol;
    if (def.coordinateCount != 1) out += "// coordinates " + numberText(def.coordinateCount) + eol;
    return out + "// end controls" + eol;
}

std::string replaceControlDeclarations(const std::string& source, const std::string& block) {
    size_t from = 0, to = 0;
    bool ended = false;
    int firstLine = 0;
    // Without a block the new one goes in front of the whole text; otherwise the comments and
    // blank lines above the old block stay where they are.
    if (!findBlock(source, from, to, ended, firstLine)) return block + source;
    std::string out = source.substr(0, from) + block;
    // A block that ended at the text's end without a line break keeps the
    // text's own ending: nothing follows it.
    return out + source.substr(to);
}

std::string sourceWithDeclarations(const FilterDefinition& def) {
    std::string text(def.sourceText, strnlen(def.sourceText, sizeof def.sourceText));
    std::vector<DeclarationProblem> problems;
    ControlDeclarations declared = readControlDeclarations(text.c_str(), problems);
    // One "\r\n" anywhere in the text is enough for the block to be written with that ending.
    const char* eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string block = writeControlDeclarations(def, eol);
    if (!declared.present) {
        auto plain = std::make_unique<FilterDefinition>();
        std::memcpy(plain->sourceText, def.sourceText, sizeof def.sourceText);
        CoordinatePair points[kCoordinateCount];
        setControlsFromSource(*plain, points, declared);
        // The plain definition shows which controls the text would get with no block at all. If
        // these write the same block as def, a block would add nothing and the text stays
        // untouched.
        if (writeControlDeclarations(*plain, eol) == block) return text;
    }
    return replaceControlDeclarations(text, block);
}

void setControlsFromSource(FilterDefinition& def, CoordinatePair (&coordinates)[kCoordinateCount],
                           const ControlDeclarations& declared) {
    resetDefinition(def, coordinates);
    // Read after the reset, so the caller must have put the source text into def beforehand.
    ControlReads reads = controlsReadBy(def.sourceText);
    for (int k = 0; k < kSliderCount; ++k) {
        ControlSlot& slot = def.controls[k];
        const DeclaredSlider& s = declared.sliders[k];
        // A control is on when it is declared or when the code reads it. One that is just read
        // keeps the label, range and default that the reset gave it.
        slot.enabled = s.declared || reads.sliders[k] ? 1 : 0;
        if (!s.declared) continue;
        std::memset(slot.label, 0, sizeof slot.label);
        // The label is cleared first, so a shorter one leaves no tail of the previous text behind
        // it.
        std::memcpy(slot.label, s.label.data(), s.label.size());
        slot.lo = s.lo;
        slot.hi = s.hi;
        def.defaultValues[k] = s.defaultValue;
        def.defaultSpans[k] = s.span;
    }
    for (int n = 1; n <= 3; ++n) {
        ControlSlot& slot = def.controls[checkBoxSlot(n)];
        const DeclaredCheck& c = declared.checks[n - 1];
        slot.enabled = c.declared || reads.checks[n - 1] ? 1 : 0;
        if (!c.declared) continue;
        std::memset(slot.label, 0, sizeof slot.label);
        std::memcpy(slot.label, c.label.data(), c.label.size());
    }
    def.controls[kSelectorSlot].enabled = declared.selectorDeclared || reads.selector ? 1 : 0;
    std::memcpy(def.selectorText, declared.selectorText.data(), declared.selectorText.size());
    // Without a block both counts stay as the reset left them; with one, a count below 0 stands
    // for a missing line and gets the usual number.
    if (declared.present) {
        def.colourCount = declared.colourCount >= 0 ? declared.colourCount : 6;
        def.coordinateCount = declared.coordinateCount >= 0 ? declared.coordinateCount : 1;
    }
}

void applyDeclaredValues(const ControlDeclarations& declared, FilterState& state, SharedRandom& random) {
    FilterSettings& settings = state.settings;
    // Runs first so that the declared values below have the last word. Sliders need no step of
    // their own here, as their declared defaults are already in the definition.
    applyDefaults(state.definition, settings, random);
    for (int n = 1; n <= 3; ++n)
        if (declared.checks[n - 1].declared) settings.ControlValues[checkBoxSlot(n)] = declared.checks[n - 1].on;
    if (declared.selectorDeclared) settings.ControlValues[kSelectorSlot] = declared.selected;
    for (int k = 0; k < 6; ++k) {
        if (declared.colourDeclared[k]) settings.colours[k] = declared.colours[k];
        if (declared.pointDeclared[k]) state.customCoordinates[k] = declared.points[k];
    }
}

}  // namespace tessel
