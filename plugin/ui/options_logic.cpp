/*
 * Translates between a FilterDefinition and the texts of the options dialog, without touching a
 * window. optionsFromDefinition turns the record into text; applyOptions parses the text back,
 * checks it and returns the message for the first check that fails, or an empty string. A slider's
 * default is one text for two stored numbers, a value and a span, written by defaultText and read
 * by readDefaultText. Both directions must agree on the slot order, above all on the check boxes,
 * which count down from slot 15.
 */
#include "ui/options_logic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ui/dialog_logic.h"

namespace tessel {
namespace {

constexpr int32_t kMaxStorageSize = 65535;
// The trackbar's 16-bit positions; slider bounds outside them are refused, not clamped.
constexpr int32_t kSliderMin = -32768, kSliderMax = 32767;
constexpr int32_t kMaxCount = 6;

std::string number(int32_t v) { return std::to_string(v); }

// A fixed-width text field: at most `length` characters, NUL-padded.
template <size_t N>
void putText(char (&field)[N], const std::string& text, size_t length) {
    // Clearing the whole field first leaves no rest of a longer old text, and the limit N - 1
    // keeps a NUL at the end.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min({text.size(), length, N - 1}));
}

template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// An unsigned count field: digits only (leading blanks allowed).
bool readCount(const std::string& text, int32_t& value) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    // A minus is refused even before 0. A number too large for int32 saturates and then fails the
    // caller's upper limit.
    return *p != '-' && parseFieldNumber(p, value);
}

bool isBlankChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One signed integer as scanf reads it: blanks, a sign, digits.
bool readInteger(const char*& p, int32_t& value) {
    // Works on a copy: p moves past the number only on success, so a failed read leaves it in
    // place.
    const char* q = p;
    while (isBlankChar(*q)) ++q;
    bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (*q < '0' || *q > '9') return false;
    int64_t magnitude = 0;
    for (; *q >= '0' && *q <= '9'; ++q)
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*q - '0');
    int64_t v = negative ? -magnitude : magnitude;
    value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    p = q;
    return true;
}

}  // namespace

std::string defaultText(int32_t value, int32_t span) {
    if (value == kNoDefault) return "";
    // The second number is the sum: value 10 with span 20 gives "10:30". It is formed in 64 bits,
    // since the two may exceed int32 together.
    if (span != 0) return number(value) + ":" + std::to_string(int64_t{value} + span);
    return number(value);
}

// Returns how many numbers were read: "10:30" gives 2, "10" and "10:x" give 1, an empty text 0. A
// blank may follow the colon but not precede it, so "3 :7" gives 1. Other text after the numbers
// is ignored.
int readDefaultText(const std::string& text, int32_t& a, int32_t& b) {
    const char* p = text.c_str();
    if (!readInteger(p, a)) return 0;
    if (*p != ':') return 1;
    ++p;
    return readInteger(p, b) ? 2 : 1;
}

OptionsFields optionsFromDefinition(FilterDefinition& def) {
    OptionsFields f;
    // Raises a storage size that is too small in the definition itself, not just in the text
    // shown; the other bits of runOptions are kept.
    if ((def.runOptions & kStorageSizeMask) < kMinStorageSize)
        def.runOptions = (def.runOptions & ~kStorageSizeMask) | kMinStorageSize;
    f.storage = number(static_cast<int32_t>(def.runOptions & kStorageSizeMask));
    for (int k = 0; k < kSliderCount; ++k) {
        const ControlSlot& slot = def.controls[k];
        OptionsFields::SliderRow& row = f.sliders[k];
        row.label = fieldText(slot.label).substr(0, 32);
        row.enabled = slot.enabled != 0;
        row.lo = number(slot.lo);
        row.hi = number(slot.hi);
        row.defaultText = defaultText(def.defaultValues[k], def.defaultSpans[k]);
    }
    for (int n = 0; n < kOptionCheckRows; ++n) {
        // Check box row 0 is slot 15, row 1 slot 14 and so on downwards; applyOptions uses the
        // same mapping.
        const ControlSlot& slot = def.controls[15 - n];
        f.checks[n].label = fieldText(slot.label).substr(0, 32);
        f.checks[n].enabled = slot.enabled != 0;
    }
    f.selectorEnabled = def.controls[kSelectorSlot].enabled != 0;
    f.selectorText = fieldText(def.selectorText);
    // Shown as unsigned, so a stored -1 appears as 4294967295 and not with a minus, which
    // readCount would refuse.
    f.colourCount = std::to_string(static_cast<uint32_t>(def.colourCount));
    f.coordinateCount = std::to_string(static_cast<uint32_t>(def.coordinateCount));
    f.background = fieldText(def.backgroundPath);
    return f;
}

std::string applyOptions(const OptionsFields& f, FilterDefinition& def) {
    int32_t storage = 0;
    if (!parseFieldNumber(f.storage.c_str(), storage)) storage = 0;
    // Text that is no number counts as 0 and gets the range message.
    if (storage < static_cast<int32_t>(kMinStorageSize) || storage > kMaxStorageSize) return kStorageRangeMessage;
    def.runOptions = (def.runOptions & ~kStorageSizeMask) | static_cast<uint32_t>(storage);

    int32_t lo[kSliderCount], hi[kSliderCount];
    for (int k = 0; k < kSliderCount; ++k) {
        if (!parseFieldNumber(f.sliders[k].lo.c_str(), lo[k]) || !parseFieldNumber(f.sliders[k].hi.c_str(), hi[k]))
            return kNumericInputMessage;
        // Equal bounds are refused too, so a slider has at least two positions. The ranges of all
        // sliders are checked before the first slot is written.
        if (lo[k] >= hi[k] || lo[k] < kSliderMin || hi[k] > kSliderMax) return kSliderRangeMessage;
    }

    int32_t colours = 0;
    if (!readCount(f.colourCount, colours) || colours > kMaxCount) return kColourCountMessage;
    def.colourCount = colours;

    for (int k = 0; k < kSliderCount; ++k) {
        const OptionsFields::SliderRow& row = f.sliders[k];
        ControlSlot& slot = def.controls[k];
        slot.lo = lo[k];
        slot.hi = hi[k];
        putText(slot.label, row.label, kOptionLabelLength);
        // A slider without a label gets one that counts from 1: the first becomes "Slider 1:".
        if (!slot.label[0]) std::snprintf(slot.label, sizeof slot.label, "Slider %d:", k + 1);
        slot.enabled = row.enabled ? 1 : 0;
        int32_t a = 0, b = 0;
        // The text is cut to its limit before it is parsed, so digits beyond that do not count.
        int read = readDefaultText(row.defaultText.substr(0, kDefaultTextLength), a, b);
        if (read == 0) {
            def.defaultValues[k] = kNoDefault;
            def.defaultSpans[k] = 0;
        } else if (read == 1) {
            def.defaultValues[k] = a;
            def.defaultSpans[k] = 0;
        } else {
            // Both ends must lie in the slider's new range, not in the one stored before.
            if (a < lo[k] || a > hi[k] || b < lo[k] || b > hi[k]) return kDefaultRangeMessage;
            def.defaultValues[k] = a;
            // The span is signed: "30:10" gives value 30 and span -20, which defaultText writes as
            // "30:10" again.
            def.defaultSpans[k] = b - a;  // both within -32768..32767: no overflow
        }
    }

    for (int n = 0; n < kOptionCheckRows; ++n) {
        ControlSlot& slot = def.controls[15 - n];
        putText(slot.label, f.checks[n].label, kOptionLabelLength);
        slot.enabled = f.checks[n].enabled ? 1 : 0;
    }

    def.controls[kSelectorSlot].enabled = f.selectorEnabled ? 1 : 0;
    putText(def.selectorText, f.selectorText, kSelectorTextLength);

    int32_t coordinates = 0;
    if (!readCount(f.coordinateCount, coordinates) || coordinates > kMaxCount) return kCoordinateCountMessage;
    def.coordinateCount = coordinates;

    putText(def.backgroundPath, f.background, kBackgroundPathLength);
    return "";
}

}  // namespace tessel
