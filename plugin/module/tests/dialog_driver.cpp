/*
 * Plays the user of the main dialog while the plug-in runs it modally on the test's thread. A
 * helper thread finds the dialog by its caption, hands it to the test's callback and cancels it if
 * it is still open. The input helpers work by window messages to the dialog or its controls,
 * except for held keys, which go through the thread's keyboard state. Sent messages return once
 * they are handled, while posted ones return at once, which is needed wherever the handler opens
 * another modal box.
 */
#include "module/tests/dialog_driver.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "hosts/testhost/window_capture.h"

namespace tessel::testing {

// The thread has to start before apply, which does not return while the dialog is open. If the
// dialog never appears, the thread records a failure and ends, and the callback is not run.
int16_t runWithDialog(LoadedPlugin& plugin, WindowHost& host, const std::function<void(HWND)>& user) {
    std::thread thread([&] {
        HWND dialog = nullptr;
        if (!waitUntil([&] { return (dialog = findWindowByCaption(kMainCaption)) != nullptr; })) {
            ADD_FAILURE() << "the main dialog did not appear";
            return;
        }
        user(dialog);
        if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    int16_t result = plugin.apply(host.record(), true);
    // The callback captures the caller's variables by reference as a rule, so the thread must have
    // ended before this function returns.
    thread.join();
    host.finish();
    return result;
}

void notify(HWND dialog, int id, int code) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void post(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void setText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }

// The message goes to the dialog with the bar as its sender; the call itself does not move the
// thumb. The position travels in the high word, so -5 is packed as 0xFFFB and reads as -5 again
// when taken as a signed 16-bit value.
void scroll(HWND dialog, int slider, int code, int position) {
    HWND bar = GetDlgItem(dialog, 200 + slider);
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(static_cast<int16_t>(position))),
                 reinterpret_cast<LPARAM>(bar));
}

namespace {

// SetKeyboardState changes the calling thread's key table only, so the two input states are joined
// for the duration. The table is read first to keep the other keys as they are; 0x80 is the bit
// for a key that is down.
void setKeys(DWORD thread, const std::vector<int>& keys, bool down) {
    AttachThreadInput(GetCurrentThreadId(), thread, TRUE);
    BYTE state[256];
    GetKeyboardState(state);
    for (int key : keys) state[key] = down ? 0x80 : 0;
    SetKeyboardState(state);
    AttachThreadInput(GetCurrentThreadId(), thread, FALSE);
}

}  // namespace

// The thread id is kept instead of the window, so the destructor can release the keys even after
// the dialog has closed.
HeldKeys::HeldKeys(HWND dialog, std::initializer_list<int> keys)
    : dialogThread_(GetWindowThreadProcessId(dialog, nullptr)), keys_(keys) {
    setKeys(dialogThread_, keys_, true);
}

HeldKeys::~HeldKeys() { setKeys(dialogThread_, keys_, false); }

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

bool checked(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

int trackbarPosition(HWND dialog, int slider) {
    return static_cast<int>(SendMessageA(GetDlgItem(dialog, 200 + slider), TBM_GETPOS, 0, 0));
}

// A missing box gives the text "<no box>" and no failure of its own, so the caller's comparison
// reports it. The text is read before the button is posted, and the wait for the window to go
// keeps a following search for the same caption from finding this box again.
std::string answerBox(const char* caption, int button, DWORD timeoutMs) {
    HWND box = nullptr;
    if (!waitUntil([&] { return (box = findWindowByCaption(caption)) != nullptr; }, timeoutMs)) return "<no box>";
    std::string text = dialogText(box, 0xFFFF);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    waitUntil([&] { return !IsWindow(box); });
    return text;
}

namespace {

BOOL CALLBACK childNeedsPaint(HWND child, LPARAM found) {
    // With a null rectangle and no erase, the call only asks whether a paint is pending and leaves
    // it pending.
    if (GetUpdateRect(child, nullptr, FALSE)) *reinterpret_cast<bool*>(found) = true;
    return TRUE;
}

bool needsPaint(HWND window) {
    bool found = GetUpdateRect(window, nullptr, FALSE) != FALSE;
    EnumChildWindows(window, childNeedsPaint, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

std::string saveScreenshot(HWND window, const std::string& name) {
    // Everything painted first: no part of the window or its controls
    // waits for a paint any more.
    waitUntil([&] { return !needsPaint(window); });
    Image shot;
    std::string error;
    if (!testhost::captureWindow(window, shot, error)) ADD_FAILURE() << "screenshot " << name << ": " << error;
    std::filesystem::create_directories(TESSEL_SHOT_DIR);
    std::string path = std::string(TESSEL_SHOT_DIR) + "/" + name + ".png";
    // Rows are packed at three bytes per pixel, so the stride is width * 3. After a failed capture
    // without pixels no file is written, yet the path is still returned.
    if (!shot.pixels.empty())
        stbi_write_png(path.c_str(), shot.width, shot.height, 3, shot.pixels.data(), shot.width * 3);
    return path;
}

}  // namespace tessel::testing
