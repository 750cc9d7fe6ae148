/*
 * Fills the control part of a filter record with its new-filter values and turns stored slider
 * defaults into run-time settings. The two steps fit together: resetDefinition leaves zero values
 * and zero spans, so applyDefaults right after it sets the eight sliders to 0 and draws no random
 * number.
 */
#include "contracts/filter_definition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contracts/shared_random.h"

namespace tessel {

bool storedCodeForced() {
    // The environment is read on the first call only; changing the variable later has no effect in
    // the running process.
    static const bool forced = [] {
        const char* code = std::getenv("TESSEL_CODE");
        return code && std::strcmp(code, "document") == 0;
    }();
    return forced;
}

void resetDefinition(FilterDefinition& def, CoordinatePair (&coordinates)[kCoordinateCount]) {
    for (int k = 0; k < kSliderCount; ++k) {
        ControlSlot& slot = def.controls[k];
        std::memset(slot.label, 0, sizeof slot.label);
        std::snprintf(slot.label, sizeof slot.label, "Slider %d:", k + 1);
        slot.enabled = k == 0 ? 1 : 0;
        slot.lo = 0;
        slot.hi = 255;
        def.defaultValues[k] = 0;
        def.defaultSpans[k] = 0;
    }
    for (int n = 1; n <= 3; ++n) {
        // Boxes 1, 2 and 3 land in slots 15, 14 and 13; their lo, hi and default entries are left
        // alone.
        ControlSlot& slot = def.controls[checkBoxSlot(n)];
        std::memset(slot.label, 0, sizeof slot.label);
        std::snprintf(slot.label, sizeof slot.label, "Check %d", n);
        slot.enabled = 1;
    }
    std::memset(def.backgroundPath, 0, sizeof def.backgroundPath);
    std::memset(def.selectorText, 0, sizeof def.selectorText);
    for (CoordinatePair& c : coordinates) c = CoordinatePair{};
}

void applyDefaults(const FilterDefinition& def, FilterSettings& settings, SharedRandom& random) {
    for (int k = 0; k < kSliderCount; ++k) {
        // Skipping before the draw keeps the slider's current value and does not advance the
        // generator.
        if (def.defaultValues[k] == kNoDefault) continue;
        int32_t value = def.defaultValues[k];
        if (def.defaultSpans[k] > 0) {
            uint32_t r = static_cast<uint32_t>(random.next());
            // While the product fits 32 bits, the truncated quotient runs from 0 to the span
            // inclusive. Default 10, span 5 and r = 16838 give 84190 / 32767 = 2, so 12; only r =
            // 32767 reaches 15.
            value = static_cast<int32_t>(static_cast<uint32_t>(value) +
                                         r * static_cast<uint32_t>(def.defaultSpans[k]) / 32767u);
        }
        settings.ControlValues[k] = value;
    }
}

}  // namespace tessel
