/*
 * Control options are handled in two stages. The rows from controlOptionRows check each value as
 * it is parsed and collect it in a ControlOptions, without touching a filter; applyControlOptions
 * later carries the collection into a FilterState. Checks that need only the option's own text
 * belong to the first stage, while clamping waits for the second, when the slider ranges are
 * settled. The row handlers keep a reference to the ControlOptions, so it must outlive them.
 */
#include "cli/control_options.h"

#include <cstdio>
#include <cstring>

#include "ui/dialog_logic.h"

namespace tessel {
namespace {

// "K=REST" with K in lo..hi.
bool parseKeyedText(const char* text, long lo, long hi, int& key, std::string& rest) {
    long k = 0;
    const char* after = nullptr;
    if (!parseKeyed(text, lo, hi, k, after)) return false;
    key = static_cast<int>(k);
    rest = after;
    return true;
}

// The field after the last comma of text as a number; text keeps what is before it.
bool takeLastNumber(std::string& text, long& value) {
    // The text is cut only on success, so repeated calls peel fields off from the right:
    // "A,B,0,255" yields 255, then 0, and leaves the label "A,B".
    size_t comma = text.rfind(',');
    if (comma == std::string::npos || !parseLong(text.substr(comma + 1).c_str(), value)) return false;
    text.resize(comma);
    return true;
}

// Both limits must fit a signed 16-bit number, and a range of a single value, such as 5 to 5, is
// refused.
bool validRange(long lo, long hi) { return lo >= -32768 && hi <= 32767 && lo < hi; }

// "LABEL,LO,HI" or "LABEL,LO,HI,DEFAULT": the label may hold commas, so the
// four-field form counts when its last three fields make a range with its
// default inside it.
bool parseSlider(const std::string& text, ControlOptions::Slider& slider) {
    // Works on a copy, so a failed attempt leaves the text whole for the three-field reading.
    // "Size,0,100,50" gives the range 0 to 100 with default 50. In "Size,0,100,200" the 200 lies
    // outside 0 to 100, so it is read as the label "Size,0" with the range 100 to 200.
    std::string four = text;
    long lo = 0, hi = 0, value = 0;
    if (takeLastNumber(four, value) && takeLastNumber(four, hi) && takeLastNumber(four, lo) && validRange(lo, hi) &&
        value >= lo && value <= hi && four.size() <= 31) {
        slider.label = four;
        slider.lo = lo;
        slider.hi = hi;
        slider.haveValue = true;
        slider.value = value;
        return true;
    }
    std::string three = text;
    if (!takeLastNumber(three, hi) || !takeLastNumber(three, lo) || !validRange(lo, hi) || three.size() > 31)
        return false;
    // haveValue stays false here, so the slider's present value is left alone when the options are
    // applied.
    slider.label = three;
    slider.lo = lo;
    slider.hi = hi;
    return true;
}

// A label into its slot.
void setLabel(ControlSlot& slot, const std::string& label) {
    // Clearing the whole slot removes the rest of a longer old label and leaves a terminating NUL,
    // as at most one byte less than the slot is copied.
    std::memset(slot.label, 0, sizeof slot.label);
    std::memcpy(slot.label, label.data(), label.size() < sizeof slot.label ? label.size() : sizeof slot.label - 1);
}

}  // namespace

std::vector<Option> controlOptionRows(ControlOptions& o, int lastCheck, int mostCoordinates) {
    // Static because the check box row keeps a pointer into these strings after the return.
    // lastCheck is the index, so it must lie within 0 to 3.
    static const std::string checkWants[] = {"", "K=LABEL or K=0|1 with K 1 and a label of at most 31 characters",
                                             "K=LABEL or K=0|1 with K 1 or 2 and a label of at most 31 characters",
                                             "K=LABEL or K=0|1 with K 1-3 and a label of at most 31 characters"};
    return {
        {"--slider", Takes::Value,
         "K=LABEL,LO,HI[,DEFAULT] or K=V with K 1-8, a label of at most 31 characters, -32768 <= LO < HI <= 32767 "
         "and LO <= DEFAULT <= HI",
         [&o](const char* value, std::string&) {
             ControlOptions::Slider slider;
             std::string rest;
             if (!parseKeyedText(value, 1, 8, slider.k, rest)) return false;
             // A plain number is tried first: "3=40" sets a value, whereas "3=Size,0,100" is no
             // number and goes on to parseSlider.
             if (parseLong(rest.c_str(), slider.value)) {
                 // A long may be wider than 32 bits, and the value is later narrowed to int32_t.
                 if (slider.value < INT32_MIN || slider.value > INT32_MAX) return false;
                 slider.haveValue = true;
             } else if (parseSlider(rest, slider)) {
                 slider.described = true;
             } else {
                 return false;
             }
             // Repeated options are all kept and applied in order, so after "1=Size,0,100,50" a
             // further "1=70" leaves slider 1 at 70.
             o.sliders.push_back(slider);
             return true;
         }},
        {"--check", Takes::Value, checkWants[lastCheck].c_str(),
         [&o, lastCheck](const char* value, std::string&) {
             ControlOptions::Check check;
             if (!parseKeyedText(value, 1, lastCheck, check.k, check.label) || check.label.size() > 31) return false;
             // A text of just 0 or 1 is a state, so neither can serve as a label.
             if (check.label == "0" || check.label == "1") {
                 check.value = check.label == "1" ? 1 : 0;
             } else {
                 check.described = true;
             }
             o.checks.push_back(check);
             return true;
         }},
        {"--colours", Takes::Value, "a number 0-6",
         [&o](const char* value, std::string&) {
             return parseLong(value, o.colours) && o.colours >= 0 && o.colours <= 6;
         }},
        {"--coordinates", Takes::Value, mostCoordinates == 1 ? "0 or 1" : "a number 0-6",
         [&o, mostCoordinates](const char* value, std::string&) {
             return parseLong(value, o.coordinates) && o.coordinates >= 0 && o.coordinates <= mostCoordinates;
         }},
    };
}

// k counts from 0 here, unlike the K of the options, hence the k + 1 in the warning. With a range
// of 0 to 100, a value of 150 becomes 100.
int32_t clampedSliderValue(const FilterDefinition& def, int k, long value, const char* command) {
    SliderRange range = shownRange(def.controls[k]);
    long clamped = value < range.lo ? range.lo : value > range.hi ? range.hi : value;
    if (clamped != value)
        std::fprintf(stderr, "%s: warning: --slider %d=%ld lies outside the range %d..%d of slider %d; %ld is used\n",
                     command, k + 1, value, static_cast<int>(range.lo), static_cast<int>(range.hi), k + 1, clamped);
    return static_cast<int32_t>(clamped);
}

void applyControlOptions(const ControlOptions& o, FilterState& filter, const char* command) {
    FilterDefinition& def = filter.definition;
    bool described = false;
    for (const ControlOptions::Slider& s : o.sliders) described = described || s.described;
    for (const ControlOptions::Check& c : o.checks) described = described || c.described;
    // Must precede the loops below, which switch the named controls on again. Options that give
    // only a value hide nothing and show nothing.
    if (described) {
        for (int k = 0; k < kSliderCount; ++k) def.controls[k].enabled = 0;
        for (int n = 1; n <= 3; ++n) def.controls[checkBoxSlot(n)].enabled = 0;
    }
    for (const ControlOptions::Slider& s : o.sliders) {
        if (!s.described) continue;
        ControlSlot& slot = def.controls[s.k - 1];
        setLabel(slot, s.label);
        slot.enabled = 1;
        slot.lo = static_cast<int32_t>(s.lo);
        slot.hi = static_cast<int32_t>(s.hi);
    }
    for (const ControlOptions::Check& c : o.checks) {
        ControlSlot& slot = def.controls[checkBoxSlot(c.k)];
        if (c.described) {
            setLabel(slot, c.label);
            slot.enabled = 1;
        } else {
            filter.settings.ControlValues[checkBoxSlot(c.k)] = c.value;
        }
    }
    // Values last, against the ranges the options left.
    for (const ControlOptions::Slider& s : o.sliders) {
        if (!s.haveValue) continue;
        int32_t value = clampedSliderValue(def, s.k - 1, s.value, command);
        def.defaultValues[s.k - 1] = value;
        def.defaultSpans[s.k - 1] = 0;
        filter.settings.ControlValues[s.k - 1] = value;
    }
    // -1 marks an option that was not given, and the filter then keeps its own count.
    if (o.colours >= 0) def.colourCount = static_cast<int32_t>(o.colours);
    if (o.coordinates >= 0) def.coordinateCount = static_cast<int32_t>(o.coordinates);
}

}  // namespace tessel
