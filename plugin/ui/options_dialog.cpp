/*
 * Shows the options of the filter in memory in a modal dialog and takes them back on OK. The
 * values travel as text: onInit spreads the OptionsFields from optionsFromDefinition over the
 * controls, and readFields gathers them again for applyOptions, which checks and stores them. The
 * session arrives with WM_INITDIALOG and is kept in DWLP_USER for later messages. Whether to
 * compile while typing is a setting of the library, not of the definition, so it is read and
 * written separately.
 */
#include "ui/options_dialog.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "files/settings.h"
#include "ui/code_dialog_ids.h"
#include "ui/options_logic.h"
#include "ui/win32_messages.h"

namespace tessel {
namespace {

constexpr int kLabelFieldChars = 32;
constexpr size_t kDirectoryChars = 260;

std::string fieldText(HWND d, int id) {
    HWND field = GetDlgItem(d, id);
    // One more character for the NUL; an empty field still gives a buffer of one, so the text
    // returned is terminated.
    std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(field)) + 1, '\0');
    GetWindowTextA(field, text.data(), static_cast<int>(text.size()));
    return text.data();
}

bool checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void setText(HWND d, int id, const std::string& text) { SetDlgItemTextA(d, id, text.c_str()); }

void onInit(HWND d, UiSession& s) {
    SetWindowLongPtrA(d, DWLP_USER, reinterpret_cast<LONG_PTR>(&s));
    FilterDefinition& def = s.filter->definition;
    // The length is bounded by the array, so a path that fills it without a NUL is not read past
    // its end.
    s.chosenBackground.assign(def.backgroundPath, strnlen(def.backgroundPath, sizeof def.backgroundPath));
    OptionsFields f = optionsFromDefinition(def);
    setText(d, IDC_STORAGE, f.storage);
    setText(d, IDC_BACKGROUND, f.background);
    for (int k = 0; k < kSliderCount; ++k) {
        const OptionsFields::SliderRow& row = f.sliders[k];
        // Each row's ids lie 10 apart, so the third slider's name is at IDC_SLIDER_NAME + 20. The
        // limit holds for typing, not for text set by the program.
        SendDlgItemMessageA(d, IDC_SLIDER_NAME + 10 * k, EM_LIMITTEXT, kLabelFieldChars, 0);
        setText(d, IDC_SLIDER_NAME + 10 * k, row.label);
        check(d, IDC_SLIDER_ENABLE + 10 * k, row.enabled);
        setText(d, IDC_SLIDER_LO + 10 * k, row.lo);
        setText(d, IDC_SLIDER_HI + 10 * k, row.hi);
        setText(d, IDC_SLIDER_DEFAULT + 10 * k, row.defaultText);
    }
    for (int n = 0; n < kOptionCheckRows; ++n) {
        SendDlgItemMessageA(d, IDC_CHECK_NAME + 10 * n, EM_LIMITTEXT, kLabelFieldChars, 0);
        setText(d, IDC_CHECK_NAME + 10 * n, f.checks[n].label);
        check(d, IDC_CHECK_ENABLE + 10 * n, f.checks[n].enabled);
    }
    check(d, IDC_SELECTOR_ENABLE, f.selectorEnabled);
    setText(d, IDC_SELECTOR_TEXT, f.selectorText);
    setText(d, IDC_COLOUR_COUNT, f.colourCount);
    setText(d, IDC_COORDINATE_COUNT, f.coordinateCount);
    check(d, IDC_COMPILE_WHILE_TYPING, ReadCompileWhileTyping(*s.library));
}

// The mirror of onInit: a control added there has to be read here with the same id spacing, or its
// value is lost on OK.
OptionsFields readFields(HWND d) {
    OptionsFields f;
    f.storage = fieldText(d, IDC_STORAGE);
    for (int k = 0; k < kSliderCount; ++k) {
        OptionsFields::SliderRow& row = f.sliders[k];
        row.label = fieldText(d, IDC_SLIDER_NAME + 10 * k);
        row.enabled = checked(d, IDC_SLIDER_ENABLE + 10 * k);
        row.lo = fieldText(d, IDC_SLIDER_LO + 10 * k);
        row.hi = fieldText(d, IDC_SLIDER_HI + 10 * k);
        row.defaultText = fieldText(d, IDC_SLIDER_DEFAULT + 10 * k);
    }
    for (int n = 0; n < kOptionCheckRows; ++n) {
        f.checks[n].label = fieldText(d, IDC_CHECK_NAME + 10 * n);
        f.checks[n].enabled = checked(d, IDC_CHECK_ENABLE + 10 * n);
    }
    f.selectorEnabled = checked(d, IDC_SELECTOR_ENABLE);
    f.selectorText = fieldText(d, IDC_SELECTOR_TEXT);
    f.colourCount = fieldText(d, IDC_COLOUR_COUNT);
    f.coordinateCount = fieldText(d, IDC_COORDINATE_COUNT);
    // Taken from the field and not from chosenBackground, so what the field shows is what gets
    // stored.
    f.background = fieldText(d, IDC_BACKGROUND);
    return f;
}

void onOk(HWND d, UiSession& s) {
    // An empty message means that every check passed. Otherwise the dialog stays open after the
    // message box, with the user's text still in its fields.
    std::string message = applyOptions(readFields(d), s.filter->definition);
    if (message.empty()) {
        // Written only when changed: settings without the value keep meaning on.
        bool typing = checked(d, IDC_COMPILE_WHILE_TYPING);
        if (typing != ReadCompileWhileTyping(*s.library)) WriteCompileWhileTyping(*s.library, typing);
        EndDialog(d, 1);
        return;
    }
    MessageBoxA(d, message.c_str(), kErrorCaption, MB_OK | MB_ICONSTOP);
}

// A cancelled browse changes nothing: neither the field nor "WMFDir".
void onBrowse(HWND d, UiSession& s) {
    // Pairs of a description and a pattern; the list ends with two NULs, the second being the
    // literal's own.
    static const char filter[] = "Windows Metafile (*.wmf)\0*.wmf\0All\0*.*\0";
    char directory[kDirectoryChars] = {};
    // Any result but 0 counts as no stored directory, and the buffer is emptied.
    if (ReadSetting(*s.library, "WMFDir", directory, sizeof directory) != 0) directory[0] = '\0';
    // The file dialog works on a copy, so chosenBackground keeps its value when the user cancels.
    std::string path = s.chosenBackground;
    int type = 1;
    if (!chooseFile(FileDialogRequest{d, false, filter, directory, "Load Background file", "wmf"}, type, path)) return;
    s.chosenBackground = path;
    char full[MAX_PATH] = {};
    // Returns 0 on failure and the size needed when the buffer is too small; in both cases the
    // path is stored as it was chosen.
    DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    WriteSetting(*s.library, "WMFDir", length > 0 && length < MAX_PATH ? full : path.c_str());
    // Only the field changes here; the definition gets the path when OK reads it back.
    setText(d, IDC_BACKGROUND, s.chosenBackground);
}

void openHelp(HWND d, const UiSession& s) {
    ShellExecuteA(d, "open", kOptionsHelpDocument, nullptr, s.library->helpDirectory.c_str(), SW_SHOWNORMAL);
}

INT_PTR CALLBACK optionsDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        onInit(d, *reinterpret_cast<UiSession*>(lParam));
        return TRUE;
    }
    auto* s = reinterpret_cast<UiSession*>(GetWindowLongPtrA(d, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG find no session and are left to the default
    // handling.
    if (!s) return FALSE;
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: onOk(d, *s); return TRUE;
        case IDCANCEL: EndDialog(d, 0); return TRUE;
        case IDC_BROWSE: onBrowse(d, *s); return TRUE;
        default: return FALSE;
        }
    case WM_HELP: openHelp(d, *s); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR openOptionsDialog(UiSession& session, HWND owner) {
    INT_PTR result = DialogBoxParamA(session.instance, kOptionsDialogTemplate, owner, optionsDialogProc,
                                     reinterpret_cast<LPARAM>(&session));
    // Folds the -1 of a dialog that could not be created into 0, so callers see it as a cancel.
    return result == 1 ? 1 : 0;
}

}  // namespace tessel
