#include "hosts/testhost/input_sync.h"

namespace tessel::testhost {
namespace {

UINT markerMessage = 0;
HANDLE markerSeen = nullptr;

}  // namespace

InputSync& inputSync() {
    static InputSync sync;
    return sync;
}

bool InputSync::installOnThisThread() {
    markerMessage = RegisterWindowMessageA("TessalineTestHostInputSync");
    markerSeen = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    thread_ = GetCurrentThreadId();
    hook_ = SetWindowsHookExA(WH_GETMESSAGE, &InputSync::hook, nullptr, thread_);
    return markerMessage != 0 && markerSeen && hook_;
}

void InputSync::remove() {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
}

// The marker is a thread message: it needs no window and no dialog sees it.
// Posted messages come out of the queue before WM_PAINT, so while a paint is
// due the marker hands over to a thread timer, whose WM_TIMER comes out only
// after the paints.
LRESULT CALLBACK InputSync::hook(int code, WPARAM wParam, LPARAM lParam) {
    static UINT_PTR paintTimer = 0;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    bool marker = msg->message == markerMessage && msg->hwnd == nullptr;
    bool timer = paintTimer && msg->message == WM_TIMER && msg->hwnd == nullptr && msg->wParam == paintTimer;
    if (code == HC_ACTION && wParam == PM_REMOVE && (marker || timer)) {
        msg->message = WM_NULL;
        if (HIWORD(GetQueueStatus(QS_PAINT)) & QS_PAINT) {
            if (!paintTimer) paintTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, nullptr);
        } else {
            if (paintTimer) KillTimer(nullptr, paintTimer);
            paintTimer = 0;
            SetEvent(markerSeen);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool InputSync::waitIdle(DWORD timeoutMs, HANDLE finished) {
    ResetEvent(markerSeen);
    if (WaitForSingleObject(finished, 0) == WAIT_OBJECT_0) return true;
    if (!PostThreadMessageA(thread_, markerMessage, 0, 0)) return false;
    HANDLE either[] = {markerSeen, finished};
    DWORD woken = WaitForMultipleObjects(2, either, FALSE, timeoutMs);
    return woken == WAIT_OBJECT_0 || woken == WAIT_OBJECT_0 + 1;
}

}  // namespace tessel::testhost
