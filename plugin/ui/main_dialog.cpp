/*
 * Runs the main dialog on one UiSession, which the dialog procedure finds through activeSession
 * while the modal call lasts. WM_INITDIALOG fills the list, restores the last state, loads the
 * filter it names and then sets the preview's scale. After that, commands change the filter or its
 * settings, setUpControls copies the record back into the controls, and requestRecompute asks for
 * a new result. The flag initialising keeps the program's own changes from being taken for edits,
 * while definitionReady decides whether OK is enabled and whether the saved state names an owner
 * for the settings.
 */
#include "ui/main_dialog.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/library.h"
#include "files/settings.h"
#include "ui/background_picture.h"
#include "ui/code_dialog.h"
#include "ui/colour_about.h"
#include "ui/control_panel.h"
#include "ui/dialog_logic.h"
#include "ui/preview_window.h"
#include "ui/ui_ids.h"

namespace tessel {

namespace {

// Three check boxes; what the filter does not offer is disabled.
constexpr PanelLayout kPanel{3, false};

// The filter list's text, up to 127 characters.
std::string listText(const UiSession& s) {
    char text[kListTextLimit + 1] = {};
    GetWindowTextA(GetDlgItem(s.dialog, IDC_FILTER_LIST), text, static_cast<int>(sizeof text));
    return text;
}

void writeLastState(UiSession& s) {
    MainDialogFields fields;
    fields.filterListText = listText(s);
    // The owner is left out while the definition is not ready, so the settings are not credited to
    // a filter that cannot be applied.
    if (s.filter->definitionReady) fields.settingsOwner = s.filter->currentFilterName;
    WriteLastState(*s.library, s.filter->settings, fields);
}

// Whether the list holds an entry equal to the whole name, without regard to case.
bool listHolds(const UiSession& s, const std::string& name) {
    HWND list = GetDlgItem(s.dialog, IDC_FILTER_LIST);
    // The start index -1 makes the search begin at the first entry.
    LRESULT found =
        SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    return found != CB_ERR;
}

void enableOk(const UiSession& s) { EnableWindow(GetDlgItem(s.dialog, IDOK), s.filter->definitionReady); }

// Brings every control in line with the record.
void setUpControls(UiSession& s, bool reloadBackground) {
    HWND d = s.dialog;
    FilterDefinition& def = s.filter->definition;
    const int32_t* values = s.filter->settings.ControlValues;
    // The old value is put back at the end, so a call from within WM_INITDIALOG leaves the flag
    // set until that handler clears it.
    bool wasInitialising = s.initialising;
    s.initialising = true;  // the changes below are no user's edits
    if (reloadBackground) {
        loadBackground(s);
        InvalidateRect(d, nullptr, TRUE);
    }
    setUpPanel(s, kPanel);
    // A stored count can lie outside the number of buttons: 9 becomes 6 and enables them all, -1
    // becomes 0 and disables them all.
    int colours = clampCount(def.colourCount, kShownColours);
    if (colours == 0) ShowWindow(GetDlgItem(d, IDC_COLOUR_LABEL), SW_HIDE);
    for (int k = 0; k < kShownColours; ++k) EnableWindow(GetDlgItem(d, IDC_COLOUR1 + k), k < colours);
    redrawColourButtons(s);
    bool selector = def.controls[kSelectorSlot].enabled != 0;
    EnableWindow(GetDlgItem(d, IDC_SELECTOR_LABEL), selector);
    HWND combo = GetDlgItem(d, IDC_SELECTOR);
    EnableWindow(combo, selector);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // Ends the text inside its array whatever was loaded, because selectorEntries reads up to a
    // NUL.
    def.selectorText[sizeof def.selectorText - 1] = '\0';
    for (const std::string& entry : selectorEntries(def.selectorText))
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    // Has to follow the filling of the list: CB_RESETCONTENT dropped the selection, and an index
    // can only select an entry that exists.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(values[kSelectorSlot]), 0);
    int coordinates = clampCount(def.coordinateCount, kShownCoordinates);
    for (int j = 0; j < kShownCoordinates; ++j) EnableWindow(GetDlgItem(d, IDC_COORDINATE1 + j), j < coordinates);
    s.initialising = wasInitialising;
}

void writeZoomLabel(const UiSession& s) {
    HWND label = GetDlgItem(s.dialog, IDC_ZOOM_LABEL);
    // With a picture behind the label, the dialog's area under it is repainted too, so that the
    // old text does not remain below the new one.
    if (!s.background.empty()) {
        RECT r;
        GetWindowRect(label, &r);
        // Converts the rectangle's two corners from screen to client coordinates, which
        // InvalidateRect expects.
        MapWindowPoints(nullptr, s.dialog, reinterpret_cast<POINT*>(&r), 2);
        InvalidateRect(s.dialog, &r, TRUE);
    }
    SetWindowTextA(label, zoomLabel(s.context->previewScale, s.samplingSupport()).c_str());
}

void loadNamed(UiSession& s, const std::string& name) {
    LoadFilter(*s.library, *s.filter, name, true);
    setUpControls(s, true);
}

void onFilterList(UiSession& s, int code) {
    // Comes first, so that the settings are saved with the outgoing filter's name before loadNamed
    // can replace either.
    writeLastState(s);
    HWND list = GetDlgItem(s.dialog, IDC_FILTER_LIST);
    FilterState& filter = *s.filter;
    if (code == CBN_SELCHANGE) {
        // At CBN_SELCHANGE the edit field may still hold the previous text, so the name is taken
        // from the selected entry.
        LRESULT index = SendMessageA(list, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) {
            filter.definitionReady = false;
        } else {
            LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
            // One character more for the NUL that CB_GETLBTEXT writes; an error length of CB_ERR
            // counts as 0.
            std::string name(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
            SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name.data()));
            name.resize(std::char_traits<char>::length(name.c_str()));
            if (name.size() > kListTextLimit) name.resize(kListTextLimit);
            // Choosing the filter that is already current loads nothing, so its settings in memory
            // stay as they are.
            if (name != filter.currentFilterName) loadNamed(s, name);
        }
    } else if (code == CBN_EDITCHANGE) {
        std::string name = listText(s);
        // Text that is no whole entry, such as "Blu" in a list with only "Blur", clears
        // definitionReady, and enableOk below then disables OK.
        if (!listHolds(s, name))
            filter.definitionReady = false;
        else if (name != filter.currentFilterName)
            loadNamed(s, name);
    }
    requestRecompute(s);
    enableOk(s);
}

void onRemove(UiSession& s) {
    std::string name = listText(s);
    // The question has 44 characters besides the name; with a name of 127 and the NUL that makes
    // 172 of the 191 bytes.
    char question[kListTextLimit + 64];
    std::snprintf(question, sizeof question, kRemoveQuestionFormat, name.c_str());
    if (s.prompts->askYesNo(question) && listHolds(s, name)) {
        HWND list = GetDlgItem(s.dialog, IDC_FILTER_LIST);
        DeleteFilter(*s.library, name);
        // DeleteFilter works on the library, so the combo box's own entry has to be found and
        // removed separately.
        LRESULT index =
            SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        if (index != CB_ERR) SendMessageA(list, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
        SetWindowTextA(list, "");
        s.filter->definitionReady = false;
    }
    enableOk(s);
}

void onEdit(UiSession& s) {
    std::string name = listText(s);
    if (isBlank(name.c_str())) return;
    LoadFilter(*s.library, *s.filter, name, false);
    setUpControls(s, false);
    // Rendering stays off while the code dialog is open and is switched on again below, whichever
    // way that dialog ends.
    enableRendering(s, false);
    if (openCodeDialog(s, s.dialog, name) == 1) {
        setUpControls(s, true);
        // Set before writeLastState, which records the settings' owner only for a ready
        // definition.
        s.filter->definitionReady = true;
        StoreFilter(*s.library, *s.filter, name);
        writeLastState(s);
        if (!listHolds(s, name))
            SendDlgItemMessageA(s.dialog, IDC_FILTER_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    } else {
        // Nothing is stored on this path; whether the filter can be applied depends on compiledOk
        // alone.
        s.filter->definitionReady = s.filter->compiledOk;
    }
    enableRendering(s, true);
    requestRecompute(s);
    enableOk(s);
}

void onZoom(UiSession& s, bool zoomIn) {
    RunContext& context = *s.context;
    // Without sampling support the scale is held at 1 and the label is not rewritten.
    if (s.samplingSupport() == 0) {
        context.previewScale = 1;
        return;
    }
    zoomPreview(s, zoomIn, s.samplingSupport());
    writeZoomLabel(s);
}

void openHelp(const UiSession& s) {
    ShellExecuteA(s.dialog, "open", kHelpDocument, nullptr, s.library->helpDirectory.c_str(), SW_SHOWNORMAL);
}

void onCommand(UiSession& s, int id, int code) {
    // Filling the controls raises notifications as well; they are dropped here, or they would
    // write half-loaded values back into the filter.
    if (s.initialising) return;
    FilterState& filter = *s.filter;
    if (id >= IDC_COORDINATE1 && id < IDC_COORDINATE1 + kShownCoordinates) {
        // The index counts from 0, so the third button gives 2. A button that is not checked
        // changes nothing.
        if (IsDlgButtonChecked(s.dialog, id) == BST_CHECKED) filter.currentCoordinate = id - IDC_COORDINATE1;
        return;
    }
    switch (id) {
    case IDOK:
    case IDCANCEL:
        // Cancel saves the state as well as OK; the list's text is read while the controls still
        // exist.
        writeLastState(s);
        EndDialog(s.dialog, id == IDOK ? 1 : 0);
        return;
    case IDC_ABOUT: showAbout(s.dialog); return;
    case IDC_HELP_BUTTON: openHelp(s); return;
    case IDC_ZOOM_IN:
    case IDC_ZOOM_OUT: onZoom(s, id == IDC_ZOOM_IN); return;
    case IDC_FILTERING: onFilteringBox(s); return;
    case IDC_FILTER_LIST: onFilterList(s, code); return;
    case IDC_EDIT: onEdit(s); return;
    case IDC_REMOVE: onRemove(s); return;
    case IDC_SELECTOR: {
        int32_t index = static_cast<int32_t>(SendDlgItemMessageA(s.dialog, IDC_SELECTOR, CB_GETCURSEL, 0, 0));
        // The combo box also notifies when its choice has not changed, so an equal index starts no
        // recompute.
        if (index != filter.settings.ControlValues[kSelectorSlot]) {
            filter.settings.ControlValues[kSelectorSlot] = index;
            requestRecompute(s);
        }
        return;
    }
    case IDC_RESET:
        applyDefaults(filter.definition, filter.settings, s.context->random);
        setUpControls(s, false);
        return;
    default: return;
    }
}

// Dragging a dialog without a caption by its body.
bool hasCaption(HWND dialog) { return (GetWindowLongPtrA(dialog, GWL_STYLE) & WS_CAPTION) == WS_CAPTION; }

void onInitDialog(UiSession& s, HWND dialog) {
    s.dialog = dialog;
    s.previewWindow = GetDlgItem(dialog, IDC_PREVIEW);
    // Stays set through the whole handler, because the list, the text fields and the radio buttons
    // are all changed from here on.
    s.initialising = true;
    FilterState& filter = *s.filter;
    HWND list = GetDlgItem(dialog, IDC_FILTER_LIST);
    std::vector<std::string> names;
    ListFilters(*s.library, names);
    for (const std::string& name : names) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    MainDialogFields fields;
    ReadLastState(*s.library, filter.settings, fields);
    SetWindowTextA(list, fields.filterListText.substr(0, kListTextLimit).c_str());
    // Follows ReadLastState, which supplied the name now standing in the list's edit field.
    LoadFilter(*s.library, filter, listText(s), true);
    setUpControls(s, false);
    enableOk(s);
    // Needs previewWindow, which was set at the top of this handler.
    int fit = previewFitScale(s, s.previewWindow);
    s.fitScale = fit;
    s.context->previewScale = s.samplingSupport() == 0 ? 1 : fit;
    for (int k = 0; k < kSliderCount; ++k) setSliderControls(s, k);
    redrawColourButtons(s);
    enableRendering(s, true);
    if (s.samplingSupport() == 0) {
        EnableWindow(GetDlgItem(dialog, IDC_ZOOM_IN), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_ZOOM_OUT), FALSE);
    }
    writeZoomLabel(s);
    // A stored coordinate is clamped to 0..5, so that one of the six buttons is checked: 9 selects
    // the sixth, -1 the first.
    CheckRadioButton(dialog, IDC_COORDINATE1, IDC_COORDINATE1 + 5,
                     IDC_COORDINATE1 + clampCount(filter.currentCoordinate, kShownCoordinates - 1));
    s.initialising = false;
    // Ending the dialog inside WM_INITDIALOG closes it before it is shown, and the result then
    // depends on definitionReady alone.
    if (!s.show) {
        EndDialog(dialog, filter.definitionReady ? 1 : 0);
        return;
    }
    s.preview.filtering = true;
    CheckDlgButton(dialog, IDC_FILTERING, BST_CHECKED);
}

INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    UiSession* sp = activeSession;
    if (!sp) return FALSE;
    UiSession& s = *sp;
    // The panel handler is asked first; a message it takes does not reach the switch below.
    if (onPanelMessage(s, kPanel, message, wParam, lParam)) return TRUE;
    switch (message) {
    case WM_INITDIALOG: onInitDialog(s, dialog); return TRUE;
    case WM_COMMAND: onCommand(s, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_HELP: openHelp(s); return TRUE;
    case WM_PAINT:
        if (s.background.empty()) return FALSE;
        paintBackground(s.dialog, s.background);
        return TRUE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        if (s.background.empty()) return FALSE;
        // A dialog procedure returns the brush for the WM_CTLCOLOR messages directly, not through
        // DWLP_MSGRESULT.
        return controlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_LBUTTONDOWN:
        if (hasCaption(dialog)) return FALSE;
        // Windows sends WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE by itself when a caption is dragged;
        // here they are sent by hand, so that a drag by the body starts and ends with the same
        // messages.
        SendMessageA(dialog, WM_ENTERSIZEMOVE, 0, 0);
        GetCursorPos(&s.dragCursor);
        {
            RECT r;
            GetWindowRect(dialog, &r);
            s.dragWindow = POINT{r.left, r.top};
        }
        // With the capture, the moves and the release arrive here even when the cursor leaves the
        // dialog.
        SetCapture(dialog);
        return TRUE;
    case WM_MOUSEMOVE:
        // -1001 is the mark that WM_LBUTTONUP leaves for no drag in progress.
        if (hasCaption(dialog) || !(wParam & MK_LBUTTON) || s.dragCursor.x == -1001) return FALSE;
        {
            POINT now;
            GetCursorPos(&now);
            // Measured from the start of the drag, so that rounding or skipped moves do not add
            // up: a window at (100, 50) grabbed at (300, 200) goes to (110, 45) when the cursor is
            // at (310, 195).
            SetWindowPos(dialog, nullptr, s.dragWindow.x + now.x - s.dragCursor.x,
                         s.dragWindow.y + now.y - s.dragCursor.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        return TRUE;
    case WM_LBUTTONUP:
        if (hasCaption(dialog)) return FALSE;
        SendMessageA(dialog, WM_EXITSIZEMOVE, 0, 0);
        ReleaseCapture();
        s.dragCursor = s.dragWindow = POINT{-1001, -1001};
        return TRUE;
    case WM_DESTROY:
        // The session outlives the window, so its handles are cleared along with it.
        s.dialog = nullptr;
        s.previewWindow = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR openMainDialog(UiSession& session, HWND owner, bool show) {
    loadBackground(session);
    resetDefinition(session.filter->definition, session.filter->customCoordinates);
    session.show = show;
    // Set before the dialog is created, because messages arrive during creation and the procedure
    // has no other way to the session: the parameter passed is 0.
    activeSession = &session;
    INT_PTR result = DialogBoxParamA(session.instance, kMainDialogTemplate, owner, mainDialogProc, 0);
    activeSession = nullptr;
    // Runs after every outcome, also when the dialog could not be created and the result is -1.
    endRequests(*session.host, *session.context);
    return result;
}

}  // namespace tessel
