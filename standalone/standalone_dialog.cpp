#include "standalone/standalone_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "files/embedded_block.h"
#include "standalone/standalone_ids.h"
#include "standalone/standalone_settings.h"
#include "ui/colour_about.h"
#include "ui/control_panel.h"
#include "ui/dialog_logic.h"
#include "ui/preview_window.h"
#include "ui/ui_ids.h"

namespace tessel {
namespace {

// Check boxes 1 and 2 (slots 15 and 14); what the filter does not offer is hidden.
constexpr PanelLayout kPanel{2, true};

// Set only while openStandaloneDialog runs the dialog; the dialog procedure handles nothing while
// it is null. There is a single slot, so two dialogs cannot be open at once.
StandaloneModule* activeModule = nullptr;

void show(HWND dialog, int id, bool visible) { ShowWindow(GetDlgItem(dialog, id), visible ? SW_SHOW : SW_HIDE); }

// Every control from the block's descriptors and the current values: the
// descriptors show or hide the controls (a standalone has nothing disabled).
void setUpControls(StandaloneModule& m) {
    UiSession& s = m.ui;
    HWND d = s.dialog;
    const FilterDefinition& def = m.filter.definition;
    setUpPanel(s, kPanel);
    show(d, IDC_HELP_BUTTON, def.helpFile[0] != '\0');
    int colours = clampCount(def.colourCount, kShownColours);
    show(d, IDC_COLOUR_LABEL, colours != 0);
    for (int k = 0; k < kShownColours; ++k) {
        show(d, IDC_COLOUR1 + k, k < colours);
        show(d, IDC_COLOUR_FRAME1 + k, k < colours);
    }
}

void writeZoomLabel(const UiSession& s) {
    char text[16];
    std::snprintf(text, sizeof text, "1:%d", s.context->previewScale);
    SetDlgItemTextA(s.dialog, IDC_ZOOM_LABEL, text);
}

// Zoom steps at scales 1 and above only: the standalone never magnifies.
void onZoom(UiSession& s, bool zoomIn) {
    // The last argument is the lowest scale allowed.
    zoomPreview(s, zoomIn, 1);
    writeZoomLabel(s);
}

// The help field names a file beside the plug-in; F1 opens it even when
// the field is empty and the button hidden.
void openHelp(const StandaloneModule& m) {
    if (!isSafeHelpName(m.filter.definition.helpFile)) return;  // the writer never puts such a name in
    // The field holds a bare file name, so the module's folder is passed as the working directory.
    ShellExecuteA(m.ui.dialog, "open", m.filter.definition.helpFile, nullptr, m.folder.c_str(), SW_SHOWNORMAL);
}

void onInitDialog(StandaloneModule& m, HWND dialog) {
    UiSession& s = m.ui;
    s.dialog = dialog;
    s.previewWindow = GetDlgItem(dialog, IDC_PREVIEW);
    // Filling the edit fields sends EN_CHANGE at once. onCommand drops commands while this is set,
    // so the setup below is not taken for typing by the user.
    s.initialising = true;
    const FilterDefinition& def = m.filter.definition;
    SetWindowTextA(dialog, def.filterName);
    SetDlgItemTextA(dialog, IDC_DESCRIPTION, def.description);
    // Must come before setUpControls, which shows these values, and before the two fixed values
    // are set, or a stored value could replace them.
    readStandaloneSettings(m.settingsKey, m.filter.settings);
    // The controls a standalone does not show read as fixed values: the
    // selector's first entry and check box 3 off.
    m.filter.settings.ControlValues[kSelectorSlot] = 0;
    m.filter.settings.ControlValues[checkBoxSlot(3)] = 0;
    setUpControls(m);
    // The fitting scale becomes both the session's reference and the first scale shown; it is set
    // before rendering is enabled and the zoom label written.
    int fit = previewFitScale(s, s.previewWindow);
    s.fitScale = fit;
    s.context->previewScale = fit;
    for (int k = 0; k < kSliderCount; ++k) setSliderControls(s, k);
    redrawColourButtons(s);
    enableRendering(s, true);
    writeZoomLabel(s);
    s.initialising = false;
    // Without a dialog to show, it ends with the same result as OK, so the caller goes on to apply
    // the filter with the settings just read. Nothing is written back, and ending during
    // WM_INITDIALOG means the window never appears.
    if (!s.show) {
        EndDialog(dialog, 1);
        return;
    }
    s.preview.filtering = true;
    CheckDlgButton(dialog, IDC_FILTERING, BST_CHECKED);
}

void onCommand(StandaloneModule& m, int id) {
    UiSession& s = m.ui;
    if (s.initialising) return;
    switch (id) {
    case IDOK:
        writeStandaloneSettings(m.settingsKey, m.filter.settings);
        EndDialog(s.dialog, 1);
        return;
    case IDCANCEL: EndDialog(s.dialog, 0); return;
    case IDC_ABOUT: showStandaloneAbout(m, s.dialog); return;
    case IDC_HELP_BUTTON: openHelp(m); return;
    case IDC_ZOOM_IN:
    case IDC_ZOOM_OUT: onZoom(s, id == IDC_ZOOM_IN); return;
    case IDC_FILTERING: onFilteringBox(s); return;
    default: return;
    }
}

INT_PTR CALLBACK standaloneDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    StandaloneModule* mp = activeModule;
    if (!mp) return FALSE;
    StandaloneModule& m = *mp;
    if (onPanelMessage(m.ui, kPanel, message, wParam, lParam)) return TRUE;
    switch (message) {
    case WM_INITDIALOG: onInitDialog(m, dialog); return TRUE;
    case WM_COMMAND: onCommand(m, LOWORD(wParam)); return TRUE;
    case WM_HELP: openHelp(m); return TRUE;
    case WM_DESTROY:
        m.ui.dialog = nullptr;
        m.ui.previewWindow = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR openStandaloneDialog(StandaloneModule& module, HWND owner, bool showDialog) {
    UiSession& s = module.ui;
    s.show = showDialog;
    // Both globals must be set before the call below, since WM_INITDIALOG arrives while it is
    // still running. They are cleared once it returns, also when the dialog could not be created.
    activeModule = &module;
    activeSession = &s;
    INT_PTR result = DialogBoxParamA(module.instance, "FCREATOR", owner, standaloneDialogProc, 0);
    activeSession = nullptr;
    activeModule = nullptr;
    // Runs on every outcome, after the window and its preview are gone.
    endRequests(*s.host, *s.context);
    return result;
}

void showStandaloneAbout(const StandaloneModule& module, HWND owner) {
    const FilterDefinition& def = module.filter.definition;
    std::string text =
        std::string(def.filterName) + "\n" + def.copyrightText + "\n\nA standalone filter made with Tessaline.";
    MessageBoxA(owner, text.c_str(), "About...", MB_OK);
}

}  // namespace tessel
