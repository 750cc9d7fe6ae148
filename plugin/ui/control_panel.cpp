/*
 * Loads the sliders, value fields, check boxes and colour buttons from the session's filter and
 * carries user input back into its ControlValues and colours. onPanelMessage picks the handler by
 * message and control id; a handler stores the new value, keeps trackbar and field in step and
 * asks for a recompute. Writing a value field from code raises EN_CHANGE again, so s.initialising
 * is the shared guard: while it is set, commands and slider moves are swallowed. s.dialog and the
 * filter's definition must be in place before setUpPanel runs.
 */
#include "ui/control_panel.h"

#include <commctrl.h>

#include <cstdio>

#include "ui/colour_about.h"
#include "ui/dialog_logic.h"
#include "ui/preview_window.h"
#include "ui/ui_ids.h"

namespace tessel {
namespace {

// Shows or hides, enables or disables a control of the panel.
void offer(HWND dialog, int id, bool offered, const PanelLayout& layout) {
    HWND control = GetDlgItem(dialog, id);
    if (layout.hideUnused)
        ShowWindow(control, offered ? SW_SHOW : SW_HIDE);
    else
        EnableWindow(control, offered);
}

// A click on check box n (0-based) stores its state in its slot.
void onCheckBox(UiSession& s, int n) {
    s.filter->settings.ControlValues[checkBoxSlot(n + 1)] = IsDlgButtonChecked(s.dialog, IDC_CHECK1 + n) == BST_CHECKED;
    requestRecompute(s);
}

// WM_COMMAND: false when the control is none of the panel's.
bool onPanelCommand(UiSession& s, const PanelLayout& layout, int id, int code) {
    if (id >= IDC_VALUE1 && id < IDC_VALUE1 + kSliderCount) {
        // EN_CHANGE also arrives for text the panel writes itself; a field's other notifications
        // are claimed without action.
        if (code == EN_CHANGE && !s.initialising) onValueField(s, id - IDC_VALUE1);
        return true;
    }
    if (id >= IDC_COLOUR1 && id < IDC_COLOUR1 + kShownColours) {
        if (code == BN_CLICKED && !s.initialising) onColourButton(s, id - IDC_COLOUR1);
        return true;
    }
    if (id >= IDC_CHECK1 && id < IDC_CHECK1 + layout.checkBoxes) {
        if (!s.initialising) onCheckBox(s, id - IDC_CHECK1);
        return true;
    }
    return false;
}

// WM_DRAWITEM: false when the control is no colour button.
bool onPanelDrawItem(const UiSession& s, const DRAWITEMSTRUCT& item) {
    if (item.CtlID < IDC_COLOUR1 || item.CtlID >= IDC_COLOUR1 + kShownColours) return false;
    drawColourButton(s, item);
    return true;
}

}  // namespace

void setUpPanel(UiSession& s, const PanelLayout& layout) {
    HWND d = s.dialog;
    FilterDefinition& def = s.filter->definition;
    const int32_t* values = s.filter->settings.ControlValues;
    for (int k = 0; k < kSliderCount; ++k) {
        ControlSlot& slot = def.controls[k];
        // A label may fill its array to the last byte, so a terminator is forced before it is read
        // as a string. The default name for an empty one is written into the definition, not just
        // onto the screen.
        slot.label[sizeof slot.label - 1] = '\0';
        if (!slot.label[0]) std::snprintf(slot.label, sizeof slot.label, "Slider %d:", k + 1);
        SetDlgItemTextA(d, IDC_SLIDER_LABEL1 + k, slot.label);
        if (layout.hideUnused) offer(d, IDC_SLIDER_LABEL1 + k, slot.enabled != 0, layout);
        offer(d, IDC_SLIDER1 + k, slot.enabled != 0, layout);
        offer(d, IDC_VALUE1 + k, slot.enabled != 0, layout);
        setSliderControls(s, k);
    }
    for (int n = 0; n < layout.checkBoxes; ++n) {
        ControlSlot& slot = def.controls[checkBoxSlot(n + 1)];
        slot.label[sizeof slot.label - 1] = '\0';
        SetDlgItemTextA(d, IDC_CHECK1 + n, slot.label);
        offer(d, IDC_CHECK1 + n, slot.enabled != 0, layout);
        CheckDlgButton(d, IDC_CHECK1 + n, values[checkBoxSlot(n + 1)] ? BST_CHECKED : BST_UNCHECKED);
    }
}

bool onPanelMessage(UiSession& s, const PanelLayout& layout, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: return onPanelCommand(s, layout, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
        // The thumb position travels in 16 bits and may be negative: -5 arrives as 65531, and the
        // int16_t cast turns it back.
        onSlider(s, reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
        return true;
    case WM_DRAWITEM: return onPanelDrawItem(s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    default: return false;
    }
}

void setSliderControls(UiSession& s, int k) {
    const ControlSlot& slot = s.filter->definition.controls[k];
    SliderRange range = shownRange(slot);
    int32_t& value = s.filter->settings.ControlValues[k];
    // The reference makes this a write to the settings: a stored value outside the range is
    // replaced, not just shown clamped.
    value = clampToRange(value, range.lo, range.hi);
    HWND bar = GetDlgItem(s.dialog, IDC_SLIDER1 + k);
    // The range goes before the position, because a trackbar clamps a position to the range it has
    // at that moment. Each limit is packed into one 16-bit word, which shownRange makes sure it
    // fits.
    SendMessageA(bar, TBM_SETRANGE, TRUE,
                 MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(range.lo)),
                            static_cast<WORD>(static_cast<int16_t>(range.hi))));
    SendMessageA(bar, TBM_SETPOS, TRUE, value);
    SetDlgItemInt(s.dialog, IDC_VALUE1 + k, static_cast<UINT>(value), TRUE);
}

void redrawColourButtons(const UiSession& s) {
    for (int k = 0; k < kShownColours; ++k) InvalidateRect(GetDlgItem(s.dialog, IDC_COLOUR1 + k), nullptr, TRUE);
}

// Text that is no number counts as 0 before clamping. Rewriting the field raises EN_CHANGE and so
// runs this method a second time inside the first: with range 0 to 255, typing 300 writes 255, the
// inner call finds 255 valid, stores it and moves the trackbar, and the outer call then sees
// nothing left to move.
void onValueField(UiSession& s, int k) {
    char text[32] = {};
    GetDlgItemTextA(s.dialog, IDC_VALUE1 + k, text, sizeof text);
    int32_t value = 0;
    bool isNumber = parseFieldNumber(text, value);
    SliderRange range = shownRange(s.filter->definition.controls[k]);
    int32_t clamped = clampToRange(isNumber ? value : 0, range.lo, range.hi);
    if (!isNumber || clamped != value) SetDlgItemInt(s.dialog, IDC_VALUE1 + k, static_cast<UINT>(clamped), TRUE);
    int32_t& stored = s.filter->settings.ControlValues[k];
    if (clamped != stored) SendDlgItemMessageA(s.dialog, IDC_SLIDER1 + k, TBM_SETPOS, TRUE, clamped);
    stored = clamped;
    requestRecompute(s);
}

void onColourButton(UiSession& s, int k) {
    if (k >= clampCount(s.filter->definition.colourCount, kShownColours)) return;
    enableRendering(s, false);
    if (GetKeyState(VK_SHIFT) & 0x8000) {
        // Returns with rendering still off; the call below that switches it on belongs to the
        // picker path.
        s.preview.pickColour = k;  // the preview finishes the pick
        return;
    }
    if (s.host->record) {
        uint32_t& colour = s.filter->settings.colours[k];
        const FilterRecord& record = *s.host->record;
        colour = record.colorServices ? chooseColour(record, colour) : chooseSystemColour(s.dialog, colour);
    }
    enableRendering(s, true);
    requestRecompute(s);
    InvalidateRect(GetDlgItem(s.dialog, IDC_COLOUR1 + k), nullptr, TRUE);
}

void onSlider(UiSession& s, HWND bar, int code, int16_t thumb) {
    int k = GetDlgCtrlID(bar) - IDC_SLIDER1;
    if (k < 0 || k >= kSliderCount || s.initialising) return;
    SliderRange range = shownRange(s.filter->definition.controls[k]);
    int32_t& value = s.filter->settings.ControlValues[k];
    // The step starts from the stored value, not from the bar's position, so the bar is set to the
    // result afterwards.
    value = sliderStep(code, value, range.lo, range.hi, thumb);
    bool wasInitialising = s.initialising;
    s.initialising = true;  // the field's change notification is ours
    SetDlgItemInt(s.dialog, IDC_VALUE1 + k, static_cast<UINT>(value), TRUE);
    s.initialising = wasInitialising;
    SendMessageA(bar, TBM_SETPOS, TRUE, value);
    requestRecompute(s);
}

void drawColourButton(const UiSession& s, const DRAWITEMSTRUCT& item) {
    int k = static_cast<int>(item.CtlID) - IDC_COLOUR1;
    if (k >= 0 && k < clampCount(s.filter->definition.colourCount, kShownColours)) {
        // The mask clears the top byte, which in a COLORREF selects palette lookups instead of
        // plain RGB.
        HBRUSH brush = CreateSolidBrush(s.filter->settings.colours[k] & 0x00FFFFFF);
        HGDIOBJ oldPen = SelectObject(item.hDC, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
        Rectangle(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
        // The brush has to leave the device context before DeleteObject, which must not be given a
        // selected object; the stock pen needs no deletion.
        SelectObject(item.hDC, oldBrush);
        SelectObject(item.hDC, oldPen);
        DeleteObject(brush);
    } else {
        FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
}

}  // namespace tessel
