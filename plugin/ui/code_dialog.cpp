#include "ui/code_dialog.h"

#include <shellapi.h>

#include <cstring>

#include "files/source_text_file.h"
#include "ui/code_dialog_ids.h"
#include "ui/options_dialog.h"
#include "ui/standalone_creation.h"
#include "ui/win32_messages.h"

namespace tessel {
namespace {

constexpr int kCaptionChars = 200;

enum Picture { kPictureOk, kPictureWait, kPictureError, kPictureCount };
constexpr const char* kPictureNames[kPictureCount] = {"BMPOK", "BMPWAIT", "BMPERR"};

struct CodeDialog {
    UiSession& session;
    std::string name;
    HFONT font = nullptr;
    HBITMAP pictures[kPictureCount] = {};
    // Whether OK is enabled: the source field holds what the code in memory
    // was compiled from (or checked against).
    bool okState = false;
    bool settingText = false;  // the field's change notification is ours
};

CodeDialog& dialogOf(HWND d) { return *reinterpret_cast<CodeDialog*>(GetWindowLongPtrA(d, DWLP_USER)); }

// OK by the OK state; the picture BMPOK when it holds, otherwise `otherwise`.
void showOkState(HWND d, const CodeDialog& c, Picture otherwise) {
    EnableWindow(GetDlgItem(d, IDOK), c.okState);
    SendDlgItemMessageA(d, IDC_STATUS_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(c.pictures[c.okState ? kPictureOk : otherwise]));
}

// A source written elsewhere may end its lines in LF alone, which the edit
// field would show as one long line: the field gets CR LF.
std::string withFieldLineBreaks(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
        out += *p;
    }
    return out;
}

void showSource(HWND d, CodeDialog& c) {
    c.settingText = true;
    SetDlgItemTextA(d, IDC_SOURCE, withFieldLineBreaks(c.session.filter->definition.sourceText).c_str());
    c.settingText = false;
    EnableWindow(GetDlgItem(d, IDC_SOURCE), TRUE);
}

void onInit(HWND d, CodeDialog& c) {
    SetWindowLongPtrA(d, DWLP_USER, reinterpret_cast<LONG_PTR>(&c));
    c.okState = c.session.filter->compiledOk;
    char caption[kCaptionChars + 1] = {};
    GetWindowTextA(d, caption, sizeof caption);
    SetWindowTextA(d, (std::string(caption) + c.name).c_str());
    c.font = CreateFontA(15, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
    SendDlgItemMessageA(d, IDC_SOURCE, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
    SendDlgItemMessageA(d, IDC_SOURCE, EM_LIMITTEXT, kSourceFieldLimit, 0);
    showOkState(d, c, kPictureWait);
    showSource(d, c);
}

void onCompile(HWND d, CodeDialog& c) {
    FilterState& filter = *c.session.filter;
    HWND source = GetDlgItem(d, IDC_SOURCE);
    if (GetWindowTextLengthA(source) > kCompiledSourceChars) {
        // Cutting would compile half a statement: the user shortens the text.
        MessageBoxA(d, kSourceTooLongToCompileMessage, kErrorCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    std::memset(filter.definition.sourceText, 0, sizeof filter.definition.sourceText);
    GetWindowTextA(source, filter.definition.sourceText, kCompiledSourceChars + 1);
    Win32CompilerMessages messages(d);
    if (CompileFilter(filter, messages) == 0) c.okState = true;
    showOkState(d, c, kPictureError);
}

// Import and Export ask their questions with the question icon, owned by this dialog.
class DialogPrompts {
public:
    DialogPrompts(HWND d, LibraryContext& library) : library_(library), saved_(library.prompts) {
        owner_.setHost(d);
        library_.prompts = &prompts_;
    }
    ~DialogPrompts() { library_.prompts = saved_; }
    DialogPrompts(const DialogPrompts&) = delete;
    DialogPrompts& operator=(const DialogPrompts&) = delete;

private:
    LibraryContext& library_;
    UserPrompts* saved_;
    OwnerWindow owner_;
    Win32Prompts prompts_{owner_, MB_ICONQUESTION};
};

// A text that arrives brings its OK state with it: an interchange file's
// checked code, or nothing compiled yet. A cancelled or failed import leaves
// the field, and so its OK state, as it was (unless the code in memory went).
void onImport(HWND d, CodeDialog& c) {
    UiSession& s = c.session;
    bool received = false;
    {
        DialogPrompts prompts(d, *s.library);
        received = ImportFilter(*s.library, s.files, *s.filter);
    }
    if (received) {
        showSource(d, c);
        c.okState = s.filter->compiledOk;
    } else if (c.okState && !s.filter->compiledOk) {
        c.okState = false;
    } else {
        return;
    }
    showOkState(d, c, kPictureWait);
}

void onExport(HWND d, CodeDialog& c) {
    UiSession& s = c.session;
    DialogPrompts prompts(d, *s.library);
    ExportFilter(*s.library, s.files, *s.filter);
}

void openHelp(HWND d, const CodeDialog& c) {
    ShellExecuteA(d, "open", kCodeHelpDocument, nullptr, c.session.library->helpDirectory.c_str(), SW_SHOWNORMAL);
}

void onCommand(HWND d, CodeDialog& c, int id, int code) {
    UiSession& s = c.session;
    switch (id) {
    case IDC_SOURCE:
        if (code == EN_CHANGE && !c.settingText) {
            c.okState = false;
            showOkState(d, c, kPictureWait);
        }
        return;
    case IDC_COMPILE: onCompile(d, c); return;
    case IDC_IMPORT: onImport(d, c); return;
    case IDC_EXPORT: onExport(d, c); return;
    case IDC_OPTIONS: openOptionsDialog(s, d); return;
    case IDC_STANDALONE: CreateStandalone(d, s); return;
    case IDC_CODE_HELP: openHelp(d, c); return;
    case IDOK:
        applyDefaults(s.filter->definition, s.filter->settings, s.context->random);
        EndDialog(d, 1);
        return;
    case IDCANCEL: EndDialog(d, 0); return;
    default: return;
    }
}

INT_PTR CALLBACK codeDialogProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        onInit(d, *reinterpret_cast<CodeDialog*>(lParam));
        return TRUE;
    }
    if (!GetWindowLongPtrA(d, DWLP_USER)) return FALSE;
    CodeDialog& c = dialogOf(d);
    switch (message) {
    case WM_COMMAND: onCommand(d, c, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_HELP: openHelp(d, c); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR openCodeDialog(UiSession& session, HWND owner, const std::string& name) {
    CodeDialog c{session, name};
    for (int k = 0; k < kPictureCount; ++k) c.pictures[k] = LoadBitmapA(session.instance, kPictureNames[k]);
    INT_PTR result =
        DialogBoxParamA(session.instance, kCodeDialogTemplate, owner, codeDialogProc, reinterpret_cast<LPARAM>(&c));
    if (c.font) DeleteObject(c.font);
    for (HBITMAP picture : c.pictures)
        if (picture) DeleteObject(picture);
    return result == 1 ? 1 : 0;
}

}  // namespace tessel
