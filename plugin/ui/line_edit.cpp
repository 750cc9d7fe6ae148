/*
 * Clones the system edit class under another name and puts a procedure in front that turns arrow
 * keys into the parent's WM_HSCROLL. RegisterLineEdit must run before a window of the class
 * exists, since it also stores the system procedure that the remaining messages go to.
 */
#include "ui/line_edit.h"

namespace tessel {
namespace {

// The system edit class's procedure, which every other message goes to.
WNDPROC systemEditProc = nullptr;

LRESULT CALLBACK lineEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Claims the arrow keys, which the dialog manager would otherwise use to move the focus.
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS;
    if (message == WM_KEYDOWN) {
        int code = lineEditScrollCode(wParam, (GetKeyState(VK_LSHIFT) & 0x8000) != 0);
        if (code >= 0) {
            HWND dialog = GetParent(window);
            HWND trackbar = GetDlgItem(dialog, GetDlgCtrlID(window) - 100);
            SendMessageA(dialog, WM_HSCROLL, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(trackbar));
            // The key is not passed on, so the caret stays where it is.
            return 0;
        }
    }
    return CallWindowProcA(systemEditProc, window, message, wParam, lParam);
}

}  // namespace

int lineEditScrollCode(WPARAM key, bool leftShiftDown) {
    switch (key) {
    case VK_LEFT:
    case VK_DOWN: return leftShiftDown ? 2 : 0;
    case VK_UP:
    case VK_RIGHT: return leftShiftDown ? 3 : 1;
    default: return -1;
    }
}

ATOM RegisterLineEdit(HINSTANCE instance, bool& unregisterFailed) {
    unregisterFailed = false;
    WNDCLASSA existing{};
    if (GetClassInfoA(instance, kLineEditClass, &existing))
        unregisterFailed = !UnregisterClassA(kLineEditClass, existing.hInstance);
    WNDCLASSA cls{};
    if (!GetClassInfoA(nullptr, "EDIT", &cls)) return 0;
    systemEditProc = cls.lpfnWndProc;
    // The fields not set here, the window extra bytes among them, stay as the system procedure
    // expects.
    cls.lpszClassName = kLineEditClass;
    cls.hInstance = instance;
    cls.lpfnWndProc = lineEditProc;
    return RegisterClassA(&cls);
}

}  // namespace tessel
