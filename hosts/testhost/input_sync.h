// Knowing when the host thread has handled what the script posted: a
// message hook on the host thread watches its queue, and a marker message
// posted after the input comes out of the queue only once everything before
// it has been dispatched (or a nested modal loop, such as a message box,
// waits for input again).
#pragma once

#include <windows.h>

namespace tessel::testhost {

class InputSync {
public:
    // Installs the hook; call on the thread that runs the plug-in.
    bool installOnThisThread();
    void remove();
    // Posts the marker and waits for the host thread to take it, or for
    // `finished` (the host's selector calls have returned: no loop runs
    // any more, and nothing is left to handle).
    bool waitIdle(DWORD timeoutMs, HANDLE finished);
    DWORD hostThread() const { return thread_; }

private:
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_ = nullptr;
    DWORD thread_ = 0;
};

InputSync& inputSync();

}  // namespace tessel::testhost
