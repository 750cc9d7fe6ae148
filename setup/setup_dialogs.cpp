/*
 * Runs the installer's licence and folder dialogs, both modal. Each public function passes a
 * pointer through DialogBoxParamA, which reaches the dialog procedure as lParam of WM_INITDIALOG;
 * the procedure ends the dialog with 1 for consent and 0 for a confirmed refusal. The folder
 * dialog keeps its pointer in DWLP_USER for later messages, and writes the settings back only once
 * every field has passed its check.
 */
#include "setup/setup_dialogs.h"

#include <windows.h>
#include <shlobj.h>

#include "setup/install_paths.h"
#include "setup/setup_ids.h"
#include "setup/setup_texts.h"

namespace tessel {
namespace {

constexpr const char* kLicenseNoQuestion = "You hit the NO button. Tessaline will not be installed.\nIs this OK?";
constexpr const char* kCancelQuestion = "Do you really want to cancel?";
// One less than MAX_PATH (260), which leaves room for the terminating zero.
constexpr int kFolderChars = 259;

// This table, kFolderNames and folderOf share one index, so their order must stay the same.
constexpr int kFolderEdits[] = {IDC_INSTALL_DIR, IDC_FILTERS_DIR, IDC_HOST1_DIR,
                                IDC_HOST2_DIR,   IDC_HOST3_DIR,   IDC_HOST4_DIR};
constexpr const char* kFolderNames[] = {"the install directory", "the filters directory", "directory 1",
                                        "directory 2",           "directory 3",           "directory 4"};

// Indexes 2 to 5 give hostDirs[0] to hostDirs[3]; the index is not checked.
std::string* folderOf(InstallSettings& s, int index) {
    if (index == 0) return &s.installDir;
    if (index == 1) return &s.filtersDir;
    return &s.hostDirs[index - 2];
}

// The buffer starts zeroed, so a failed read gives an empty string; longer text is cut at
// kFolderChars.
std::string dialogText(HWND dialog, int id) {
    char text[kFolderChars + 1] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// ---- the licence dialog

INT_PTR CALLBACK licenseProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND edit = GetDlgItem(dialog, IDC_LICENSE_TEXT);
        SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);  // the largest text the control can hold
        SetWindowTextA(edit, reinterpret_cast<const char*>(lParam));
        // The reader starts at the top of the text, nothing selected, with YES ready.
        SendMessageA(edit, EM_SETSEL, 0, 0);
        SetFocus(GetDlgItem(dialog, IDOK));
        // FALSE tells the dialog manager that the focus is already set; with TRUE it would move it
        // to its own default control.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, 1);
        } else if (LOWORD(wParam) == IDCANCEL) {
            // Esc and the window's close button also arrive as IDCANCEL, so they ask the same
            // question. Any answer but Yes leaves the dialog open.
            if (MessageBoxA(dialog, kLicenseNoQuestion, kSetupCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
                EndDialog(dialog, 0);
        }
        return TRUE;
    default: return FALSE;
    }
}

// ---- the folder browser

int CALLBACK browseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
    // data is the lParam that browseInto supplied; TRUE marks it as a path string rather than an
    // item list.
    if (message == BFFM_INITIALIZED) {
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH] = {};
        // An item without a file system path clears the status line.
        if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path)) path[0] = 0;
        SendMessageA(browser, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

// The edit left of a Browse button starts the browser and takes its choice.
void browseInto(HWND dialog, int editId) {
    // The browser gets a pointer into this string, so it must live until SHBrowseForFolderA
    // returns.
    std::string start = dialogText(dialog, editId);
    char display[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = dialog;
    info.pszDisplayName = display;
    info.lpszTitle = "Select a folder:";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    // Null means that nothing was chosen; the edit keeps its text.
    if (!chosen) return;
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(chosen, path)) SetDlgItemTextA(dialog, editId, path);
    // The returned item list belongs to the caller and must be freed, whether or not it gave a
    // path.
    CoTaskMemFree(chosen);
}

// ---- the folder dialog

INT_PTR CALLBACK installProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer; messages that come earlier must not use it.
    auto* s = reinterpret_cast<InstallSettings*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        s = reinterpret_cast<InstallSettings*>(lParam);
        // Stored before the edits are filled, because setting their text already sends WM_COMMAND
        // notifications here.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        for (int k = 0; k < 6; ++k) {
            SendDlgItemMessageA(dialog, kFolderEdits[k], EM_LIMITTEXT, kFolderChars, 0);
            SetDlgItemTextA(dialog, kFolderEdits[k], folderOf(*s, k)->c_str());
        }
        CheckDlgButton(dialog, IDC_SAMPLES, s->samples ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDOK) {
            // Works on a copy so that a refused field leaves the caller's settings untouched. The
            // copy also carries along the members this dialog does not show, such as hostKinds.
            InstallSettings read = *s;
            for (int k = 0; k < 6; ++k) {
                std::string text = dialogText(dialog, kFolderEdits[k]);
                // The first two folders are checked even when blank; a host folder may stay blank
                // and is checked only when filled in.
                if ((k < 2 || !text.empty()) && !isUsableFolderText(text)) {
                    std::string why = "Please enter a folder for " + std::string(kFolderNames[k]) +
                                      ": a path without the characters * ? \" < > |.";
                    MessageBoxA(dialog, why.c_str(), kSetupCaption, MB_OK | MB_ICONEXCLAMATION);
                    SetFocus(GetDlgItem(dialog, kFolderEdits[k]));
                    return TRUE;
                }
                *folderOf(read, k) = text;
            }
            read.samples = IsDlgButtonChecked(dialog, IDC_SAMPLES) == BST_CHECKED;
            *s = read;
            EndDialog(dialog, 1);
        } else if (id == IDCANCEL) {
            if (MessageBoxA(dialog, kCancelQuestion, kSetupCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
                EndDialog(dialog, 0);
        } else if (id == IDC_INSTALL_BROWSE || id == IDC_FILTERS_BROWSE || id == IDC_HOST1_BROWSE ||
                   id == IDC_HOST2_BROWSE || id == IDC_HOST3_BROWSE || id == IDC_HOST4_BROWSE) {
            // Each Browse id is one above its edit's id, as in 203 and 202 or 333 and 332; new
            // rows must keep to this.
            browseInto(dialog, id - 1);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

// Comparing with 1 makes a dialog that could not be created (0 or -1) count as a refusal.
bool agreeToLicense(const char* text) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), "FLICENSE", nullptr, licenseProc,
                           reinterpret_cast<LPARAM>(text)) == 1;
}

// When this returns false the settings are unchanged. After true it can be called again and then
// starts from the folders last accepted.
bool chooseFolders(InstallSettings& settings) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), "FINSTALL", nullptr, installProc,
                           reinterpret_cast<LPARAM>(&settings)) == 1;
}

}  // namespace tessel
