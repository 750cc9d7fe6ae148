// The controls the main dialog and the standalone's dialog share: the eight
// sliders with their value fields, the check boxes and the custom colour
// buttons, set up and handled here for both.
#pragma once

#include <windows.h>

#include <cstdint>

#include "contracts/filter_definition.h"
#include "ui/dialog_logic.h"
#include "ui/ui_session.h"

namespace tessel {

// What sets one dialog's panel apart: how many check boxes it has (1 to n,
// slots 15 down), and whether a control its filter does not offer is hidden
// (the standalone) or disabled (the main dialog, which leaves the slider
// labels as they are).
struct PanelLayout {
    int checkBoxes;
    bool hideUnused;
};

// Labels (an empty slider label reads "Slider N:"), ranges and values of the
// sliders and the check boxes, each offered or not as the definition says.
void setUpPanel(UiSession& s, const PanelLayout& layout);

// The panel's messages, for the dialog procedure to hand over first:
// WM_COMMAND of a value field, colour button or check box (ignored while
// s.initialising), WM_HSCROLL of a slider, WM_DRAWITEM of a colour button.
// True when the message was the panel's: the procedure returns TRUE.
bool onPanelMessage(UiSession& s, const PanelLayout& layout, UINT message, WPARAM wParam, LPARAM lParam);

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
