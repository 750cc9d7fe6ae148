// The compiler options dialog without its window: what its fields show for a
// definition, and the checks of OK that bring the fields' texts back into
// the definition in order, storing as they go.
#pragma once

#include <string>

#include "contracts/filter_definition.h"

namespace tessel {

constexpr char kStorageRangeMessage[] = "Storage size out of range!";
constexpr char kNumericInputMessage[] = "Error in numeric input!";
constexpr char kSliderRangeMessage[] = "Invalid slider range (-32768..32767, lo<hi)!";
constexpr char kColourCountMessage[] = "Invalid number of colors (0..6)";
constexpr char kDefaultRangeMessage[] = "Default values outside range!";
constexpr char kCoordinateCountMessage[] = "Invalid number of coordinates (0..6)";

constexpr int kOptionCheckRows = 3;  // rows n = 0..2 show slots 15 - n
constexpr size_t kOptionLabelLength = 31;
constexpr size_t kDefaultTextLength = 98;
constexpr size_t kSelectorTextLength = 511;
constexpr size_t kBackgroundPathLength = 255;

// The dialog's fields as texts and check states.
struct OptionsFields {
    std::string storage;
    struct SliderRow {
        std::string label, lo, hi, defaultText;
        bool enabled = false;
    } sliders[kSliderCount];
    struct CheckRow {
        std::string label;
        bool enabled = false;
    } checks[kOptionCheckRows];
    bool selectorEnabled = false;
    std::string selectorText;
    std::string colourCount, coordinateCount;
    std::string background;
};

// What the fields show when the dialog opens. A storage size below 256 in
// runOptions is raised to 256 first.
OptionsFields optionsFromDefinition(FilterDefinition& def);

// "": every check passed and everything is stored. Otherwise the message of
// the first failing check; what came before it is stored.
std::string applyOptions(const OptionsFields& fields, FilterDefinition& def);

// The default text of a slider: empty without a default, "a:b" with a span,
// else "a".
std::string defaultText(int32_t value, int32_t span);

// A default text read as the dialog reads it: a signed integer a, and after
// a colon directly behind it a second one b. Returns how many were read (0,
// 1 or 2); values beyond int32 saturate.
int readDefaultText(const std::string& text, int32_t& a, int32_t& b);

}  // namespace tessel
