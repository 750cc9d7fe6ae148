/*
 * Subclasses one edit field at a time so that an error selection set by a compile does not swallow
 * the next edit. watchSourceField hooks the field, markTypingError records the user's selection
 * and the error's, and watchedFieldProc puts the user's back before an edit or drops the mark when
 * the user moves the caret.
 */
#include "ui/typing_error_mark.h"

namespace tessel {
namespace {

// One code dialog is open at a time.
struct ErrorMark {
    HWND field = nullptr;
    WNDPROC original = nullptr;
    bool pending = false;
    DWORD userStart = 0, userEnd = 0;
    DWORD markStart = 0, markEnd = 0;
};
ErrorMark mark;

void selection(HWND field, DWORD& start, DWORD& end) {
    CallWindowProcA(mark.original, field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

bool editsText(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case EM_REPLACESEL: return true;
    // Backspace arrives as WM_CHAR, but Delete sends no character and has to be caught as a key.
    case WM_KEYDOWN: return wParam == VK_DELETE;
    default: return false;
    }
}

bool takesSelection(UINT message, WPARAM wParam) {
    if (message == WM_LBUTTONDOWN || message == WM_SETTEXT) return true;
    if (message != WM_KEYDOWN) return false;
    switch (wParam) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: return true;
    default: return false;
    }
}

LRESULT CALLBACK watchedFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    // Copied because WM_NCDESTROY clears mark while the last call below still needs the procedure.
    WNDPROC original = mark.original;
    if (mark.pending && editsText(message, wParam)) {
        mark.pending = false;
        DWORD start = 0, end = 0;
        selection(field, start, end);
        // Restores only while the error's selection still stands; one changed since then is left
        // alone.
        if (start == mark.markStart && end == mark.markEnd)
            CallWindowProcA(original, field, EM_SETSEL, mark.userStart, static_cast<LPARAM>(mark.userEnd));
    } else if (mark.pending && takesSelection(message, wParam)) {
        mark.pending = false;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        mark = ErrorMark{};
    }
    return CallWindowProcA(original, field, message, wParam, lParam);
}

}  // namespace

void watchSourceField(HWND field) {
    if (!field || mark.field) return;
    mark.field = field;
    mark.original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchedFieldProc)));
}

void markTypingError(HWND field, DWORD userStart, DWORD userEnd) {
    if (field != mark.field) return;
    DWORD start = 0, end = 0;
    selection(field, start, end);
    // An unchanged selection means nothing was marked, and also ends an earlier mark.
    mark.pending = start != userStart || end != userEnd;
    mark.userStart = userStart;
    mark.userEnd = userEnd;
    mark.markStart = start;
    mark.markEnd = end;
}

}  // namespace tessel
