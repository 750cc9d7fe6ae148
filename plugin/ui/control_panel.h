// The controls the main dialog and the standalone's dialog share: the eight
// sliders with their value fields, and the custom colour buttons.
#pragma once

#include <windows.h>

#include <cstdint>

#include "contracts/filter_definition.h"
#include "ui/ui_session.h"

namespace tessel {

// The range a slider shows: a stored range brought into the trackbar's
// 16-bit positions, never upside down.
struct SliderRange {
    int32_t lo, hi;
};
SliderRange shownRange(const ControlSlot& slot);

// Range, clamped value, trackbar position and value field of slider k.
void setSliderControls(UiSession& s, int k);
void redrawColourButtons(const UiSession& s);

// A change in value field k: clamped into the range, the trackbar follows,
// the preview recomputes.
void onValueField(UiSession& s, int k);
// WM_HSCROLL from a slider's trackbar.
void onSlider(UiSession& s, HWND bar, int code, int16_t thumb);
// Colour button k: the host's colour picker, or picking mode with Shift.
void onColourButton(UiSession& s, int k);
// WM_DRAWITEM of a colour button: its colour, or grey when it is not offered.
void drawColourButton(const UiSession& s, const DRAWITEMSTRUCT& item);

}  // namespace tessel
