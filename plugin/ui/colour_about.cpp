#include "ui/colour_about.h"

#include <commdlg.h>

#include <cstring>

namespace tessel {

uint32_t chooseColour(const FilterRecord& record, uint32_t colour) {
    if (!record.colorServices) return colour;
    // The prompt as a length-prefixed string.
    unsigned char prompt[sizeof kPickerPrompt];
    // The count leaves out the terminating zero, so the length byte and the characters fill the
    // array exactly.
    prompt[0] = static_cast<unsigned char>(sizeof kPickerPrompt - 1);
    std::memcpy(prompt + 1, kPickerPrompt, sizeof kPickerPrompt - 1);
    ColorServicesInfo info{};
    info.infoSize = sizeof info;
    info.selector = 0;     // choose a colour
    info.sourceSpace = 0;  // RGB
    info.resultSpace = 0;
    // Red sits in the low byte: 0x00336699 goes out as 0x99, 0x66, 0x33.
    info.colorComponents[0] = static_cast<int16_t>(colour & 0xFF);
    info.colorComponents[1] = static_cast<int16_t>((colour >> 8) & 0xFF);
    info.colorComponents[2] = static_cast<int16_t>((colour >> 16) & 0xFF);
    info.selectorParameter = prompt;
    record.colorServices(&info);
    auto low = [&](int k) { return static_cast<uint32_t>(info.colorComponents[k]) & 0xFF; };
    return low(0) | low(1) << 8 | low(2) << 16;
}

namespace {

// The picker's caption: the prompt a host's picker shows, without its leading blank.
UINT_PTR CALLBACK captionHook(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return 0;
    SetWindowTextA(dialog, kPickerPrompt + 1);
    return TRUE;
}

}  // namespace

uint32_t chooseSystemColour(HWND owner, uint32_t colour) {
    static COLORREF customColours[16];  // the dialog's own row of colours, kept while the module is loaded
    CHOOSECOLORA request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.rgbResult = colour & 0x00FFFFFF;
    request.lpCustColors = customColours;
    request.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
    request.lpfnHook = captionHook;
    return ChooseColorA(&request) ? request.rgbResult & 0x00FFFFFF : colour;
}

void showAbout(HWND owner) { MessageBoxA(owner, kAboutText, kAboutTitle, MB_OK); }

}  // namespace tessel
