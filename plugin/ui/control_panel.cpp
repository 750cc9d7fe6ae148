#include "ui/control_panel.h"

#include <commctrl.h>

#include "ui/colour_about.h"
#include "ui/dialog_logic.h"
#include "ui/preview_window.h"
#include "ui/ui_ids.h"

namespace tessel {


SliderRange shownRange(const ControlSlot& slot) {
    int32_t lo = clampToRange(slot.lo, INT16_MIN, INT16_MAX);
    int32_t hi = clampToRange(slot.hi, INT16_MIN, INT16_MAX);
    return SliderRange{lo, hi < lo ? lo : hi};
}

void setSliderControls(UiSession& s, int k) {
    const ControlSlot& slot = s.filter->definition.controls[k];
    SliderRange range = shownRange(slot);
    int32_t& value = s.filter->settings.ControlValues[k];
    value = clampToRange(value, range.lo, range.hi);
    HWND bar = GetDlgItem(s.dialog, IDC_SLIDER1 + k);
    SendMessageA(bar, TBM_SETRANGE, TRUE,
                 MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(range.lo)),
                            static_cast<WORD>(static_cast<int16_t>(range.hi))));
    SendMessageA(bar, TBM_SETPOS, TRUE, value);
    SetDlgItemInt(s.dialog, IDC_VALUE1 + k, static_cast<UINT>(value), TRUE);
}

void redrawColourButtons(const UiSession& s) {
    for (int k = 0; k < kShownColours; ++k) InvalidateRect(GetDlgItem(s.dialog, IDC_COLOUR1 + k), nullptr, TRUE);
}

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
        HBRUSH brush = CreateSolidBrush(s.filter->settings.colours[k] & 0x00FFFFFF);
        HGDIOBJ oldPen = SelectObject(item.hDC, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(item.hDC, brush);
        Rectangle(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
        SelectObject(item.hDC, oldBrush);
        SelectObject(item.hDC, oldPen);
        DeleteObject(brush);
    } else {
        FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
}


}  // namespace tessel
