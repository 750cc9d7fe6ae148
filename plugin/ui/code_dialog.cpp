#include "ui/code_dialog.h"

#include <shellapi.h>

#include <cstring>
#include <memory>
#include <optional>

#include "files/settings.h"
#include "files/source_text_file.h"
#include "ui/code_dialog_ids.h"
#include "ui/dialog_placement.h"
#include "ui/options_dialog.h"
#include "ui/preview_window.h"
#include "ui/standalone_creation.h"
#include "ui/typing_error_mark.h"
#include "ui/win32_messages.h"

namespace tessel {
namespace {

constexpr int kCaptionChars = 200;
// After this pause in typing the source is compiled, when the user wants it.
constexpr UINT_PTR kLiveCompileTimer = 1;
constexpr UINT kLiveCompileDelayMs = 400;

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
    // "Compile while typing": the text is compiled after a pause, the preview
    // behind shows the last good compile, and Cancel brings back `before`.
    bool live = false;
    bool busy = false;  // a compile, or a command's own dialog, is under way
    std::unique_ptr<FilterState> before = nullptr;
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

// In sight of the preview where the screen has room, else where it opened.
void placeBesidePreview(HWND d, const UiSession& s) {
    if (!s.dialog || !s.previewWindow) return;
    RECT dialog, main, preview;
    GetWindowRect(d, &dialog);
    GetWindowRect(s.dialog, &main);
    GetWindowRect(s.previewWindow, &preview);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(s.dialog, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    auto rect = [](const RECT& r) { return ScreenRect{r.left, r.top, r.right, r.bottom}; };
    std::optional<ScreenPoint> at = placeBesidePreview(rect(monitor.rcWork), rect(main), rect(preview),
                                                       dialog.right - dialog.left, dialog.bottom - dialog.top);
    if (at) SetWindowPos(d, nullptr, at->x, at->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// While typing compiles, the preview shows the filter in memory whenever its
// code is a complete compile: after every command that may change it.
void followFilter(const CodeDialog& c) {
    if (!c.live) return;
    FilterState& filter = *c.session.filter;
    filter.definitionReady = filter.compiledOk;
    enableRendering(c.session, filter.compiledOk);
    if (filter.compiledOk) requestRecompute(c.session);
}

// A command that may rewrite the filter or open a dialog of its own: no
// compile of the typing and no render start inside it.
class BusyCommand {
public:
    explicit BusyCommand(CodeDialog& c) : c_(c) {
        c_.busy = true;
        if (c_.live) enableRendering(c_.session, false);
    }
    ~BusyCommand() {
        c_.busy = false;
        followFilter(c_);
    }
    BusyCommand(const BusyCommand&) = delete;
    BusyCommand& operator=(const BusyCommand&) = delete;

private:
    CodeDialog& c_;
};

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
    c.session.codeDialog = d;
    watchSourceField(GetDlgItem(d, IDC_SOURCE));
    c.live = ReadCompileWhileTyping(*c.session.library);
    c.before = std::make_unique<FilterState>(*c.session.filter);
    if (c.live) {
        placeBesidePreview(d, c.session);
        followFilter(c);
    }
}

void onCompile(HWND d, CodeDialog& c) {
    KillTimer(d, kLiveCompileTimer);  // this compile takes the text as it is
    BusyCommand busy(c);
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

// The compile after a pause in typing: into a copy of the filter, which
// replaces it only when it compiled, so that the preview keeps the last good
// filter. Messages, status picture and error selection as for Compile, the
// error box left out.
void compileTyped(HWND d, CodeDialog& c) {
    HWND source = GetDlgItem(d, IDC_SOURCE);
    if (GetWindowTextLengthA(source) > kCompiledSourceChars) return;  // Compile tells why
    auto typed = std::make_unique<FilterState>(*c.session.filter);
    std::memset(typed->definition.sourceText, 0, sizeof typed->definition.sourceText);
    GetWindowTextA(source, typed->definition.sourceText, kCompiledSourceChars + 1);
    Win32CompilerMessages messages(d, Win32CompilerMessages::Box::Left);
    DWORD userStart = 0, userEnd = 0;
    SendMessageA(source, EM_GETSEL, reinterpret_cast<WPARAM>(&userStart), reinterpret_cast<LPARAM>(&userEnd));
    c.busy = true;
    int result = CompileFilter(*typed, messages);
    c.busy = false;
    if (result != 0) markTypingError(source, userStart, userEnd);
    if (result == 0) {
        *c.session.filter = *typed;
        c.okState = true;
        followFilter(c);
    }
    showOkState(d, c, kPictureError);
}

void onLiveCompileTimer(HWND d, CodeDialog& c) {
    if (c.busy || previewRendering()) return;  // the timer comes again
    KillTimer(d, kLiveCompileTimer);
    if (c.live) compileTyped(d, c);
}

// Cancel while typing compiles: the filter of before the dialog, whatever
// was compiled since.
void onCancel(HWND d, CodeDialog& c) {
    KillTimer(d, kLiveCompileTimer);
    if (c.live && c.before) *c.session.filter = *c.before;
    EndDialog(d, 0);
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
    BusyCommand busy(c);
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
    BusyCommand busy(c);
    DialogPrompts prompts(d, *s.library);
    ExportFilter(*s.library, s.files, *s.filter);
}

void openHelp(HWND d, const CodeDialog& c) {
    ShellExecuteA(d, "open", kCodeHelpDocument, nullptr, c.session.library->helpDirectory.c_str(), SW_SHOWNORMAL);
}

// The options may switch compiling while typing: it applies from here on.
void onOptions(HWND d, CodeDialog& c) {
    {
        BusyCommand busy(c);
        openOptionsDialog(c.session, d);
    }
    bool live = ReadCompileWhileTyping(*c.session.library);
    if (live == c.live) return;
    if (!live) {
        KillTimer(d, kLiveCompileTimer);
        enableRendering(c.session, false);  // as while the dialog is open without it
    }
    c.live = live;
    followFilter(c);
}

void onCommand(HWND d, CodeDialog& c, int id, int code) {
    UiSession& s = c.session;
    switch (id) {
    case IDC_SOURCE:
        if (code == EN_CHANGE && !c.settingText) {
            c.okState = false;
            showOkState(d, c, kPictureWait);
            if (c.live) SetTimer(d, kLiveCompileTimer, kLiveCompileDelayMs, nullptr);
        }
        return;
    case IDC_COMPILE: onCompile(d, c); return;
    case IDC_IMPORT: onImport(d, c); return;
    case IDC_EXPORT: onExport(d, c); return;
    case IDC_OPTIONS: onOptions(d, c); return;
    case IDC_STANDALONE: {
        BusyCommand busy(c);
        CreateStandalone(d, s);
        return;
    }
    case IDC_CODE_HELP: openHelp(d, c); return;
    case IDOK:
        KillTimer(d, kLiveCompileTimer);
        applyDefaults(s.filter->definition, s.filter->settings, s.context->random);
        EndDialog(d, 1);
        return;
    case IDCANCEL: onCancel(d, c); return;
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
    case WM_TIMER:
        if (wParam == kLiveCompileTimer) onLiveCompileTimer(d, c);
        return TRUE;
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
    session.codeDialog = nullptr;
    if (c.font) DeleteObject(c.font);
    for (HBITMAP picture : c.pictures)
        if (picture) DeleteObject(picture);
    return result == 1 ? 1 : 0;
}

}  // namespace tessel
