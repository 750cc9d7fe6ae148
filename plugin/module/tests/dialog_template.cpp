/*
 * Decodes a dialog resource in the extended template format into plain structures. A
 * bounds-checked cursor walks the bytes strictly in order: the fixed header, the optional font
 * part, then one item per control. The format has no offsets to jump by, so fields nobody needs
 * must still be read, or everything after them would shift. A read past the end is remembered by
 * the cursor and turns the final result false.
 */
#include "module/tests/dialog_template.h"

#include <cstring>

namespace tessel::testing {
namespace {

// Failure is sticky: a read that does not fit yields 0, leaves the position alone and clears ok_
// for good, so callers may read several fields and check once.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    uint16_t word() {
        uint16_t v = 0;
        take(&v, 2);
        return v;
    }
    uint32_t dword() {
        uint32_t v = 0;
        take(&v, 4);
        return v;
    }
    int16_t shortInt() { return static_cast<int16_t>(word()); }
    uint8_t byte() {
        uint8_t v = 0;
        take(&v, 1);
        return v;
    }
    std::string wideString() {
        std::string s;
        // A failed read also returns 0, so a string without its terminator ends at the end of the
        // data. Units below 256 are kept as one byte, others become a question mark.
        for (uint16_t c = word(); ok_ && c != 0; c = word()) s += static_cast<char>(c < 256 ? c : '?');
        return s;
    }
    // A name or an ordinal: 0 none, 0xFFFF then the ordinal, else a string.
    std::string nameOrOrdinal(uint16_t& ordinal) {
        ordinal = 0;
        // Only peeked, because in the string case this word is already the first character.
        uint16_t first = peekWord();
        if (first == 0) {
            word();
            return "";
        }
        if (first == 0xFFFF) {
            word();
            ordinal = word();
            return "#" + std::to_string(ordinal);
        }
        return wideString();
    }
    // Rounds up to a multiple of four from the start of the resource: 13 becomes 16, and 16 stays.
    void alignDword() { at_ = (at_ + 3) & ~size_t{3}; }
    void skip(size_t n) { at_ += n; }

private:
    uint16_t peekWord() {
        uint16_t v = 0;
        if (at_ + 2 <= size_) std::memcpy(&v, data_ + at_, 2);
        return v;
    }
    void take(void* out, size_t n) {
        if (at_ + n > size_) {
            ok_ = false;
            return;
        }
        std::memcpy(out, data_ + at_, n);
        at_ += n;
    }
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

// The system classes by their ordinals 0x80 to 0x85, or by name in any case.
std::string classOfOrdinal(uint16_t ordinal, const std::string& name) {
    // The order is the order of the ordinals, since the index is ordinal - 0x80: 0x82 gives
    // "Static". A name such as "BUTTON" comes back in the spelling of this table.
    static const char* const kSystemClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    if (ordinal >= 0x80 && ordinal <= 0x85) return kSystemClasses[ordinal - 0x80];
    for (const char* system : kSystemClasses)
        if (lstrcmpiA(system, name.c_str()) == 0) return system;
    return name;
}

}  // namespace

bool readDialogTemplate(HMODULE module, const char* name, DialogTemplate& out) {
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
    if (!found) return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return false;
    Reader r(static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(module, found));
    // Version 1 and the signature 0xFFFF mark the extended format; the older template starts with
    // its style and is turned away.
    if (r.word() != 1 || r.word() != 0xFFFF) return false;
    r.dword();  // help id
    r.dword();  // extended style
    out.style = r.dword();
    int count = r.word();
    r.shortInt();
    r.shortInt();
    out.w = r.shortInt();
    out.h = r.shortInt();
    uint16_t ordinal = 0;
    r.nameOrOrdinal(ordinal);  // menu
    r.nameOrOrdinal(ordinal);  // class
    out.caption = r.wideString();
    // The font fields exist only when this style bit is set. Reading them without it would consume
    // the start of the first control.
    if (out.style & DS_SETFONT) {
        out.fontSize = r.word();
        r.word();  // weight
        r.byte();  // italic
        r.byte();  // character set
        out.font = r.wideString();
    }
    out.controls.clear();
    for (int k = 0; k < count && r.ok(); ++k) {
        r.alignDword();
        TemplateControl c;
        r.dword();  // help id
        r.dword();  // extended style
        c.style = r.dword();
        c.x = r.shortInt();
        c.y = r.shortInt();
        c.w = r.shortInt();
        c.h = r.shortInt();
        // Both forms of a negative id end up equal: 0xFFFF and 0xFFFFFFFF each give -1, while 2007
        // stays 2007.
        uint32_t id = r.dword();
        // Negative ids of statics may arrive as 16-bit values.
        c.id = id >= 0x8000 && id <= 0xFFFF ? static_cast<int16_t>(id) : static_cast<int32_t>(id);
        std::string cls = r.nameOrOrdinal(ordinal);
        // Must come before the text is read, which overwrites ordinal.
        c.cls = classOfOrdinal(ordinal, cls);
        c.text = r.nameOrOrdinal(ordinal);
        // The word gives the number of bytes that follow it; the next item is aligned after them.
        r.skip(r.word());  // creation data
        out.controls.push_back(c);
    }
    return r.ok();
}

}  // namespace tessel::testing
