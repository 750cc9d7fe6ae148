// Drives the plug-in's main dialog from a second thread as a user would,
// through window messages only, while the test's thread runs the host's
// selector sequence (whose start selector runs the modal dialog).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "module/tests/plugin_file.h"
#include "module/tests/window_host.h"

namespace tessel::testing {

constexpr char kMainCaption[] = "Tessaline 1.1 by Dravikworks - Main Selection Dialog";

// Runs selectors 1 to 5 with the dialog shown; `user` gets the dialog once
// it is visible. A dialog the user leaves open is cancelled. The start's result.
int16_t runWithDialog(LoadedPlugin& plugin, WindowHost& host, const std::function<void(HWND)>& user);

// A control notification as the control itself sends it.
void notify(HWND dialog, int id, int code);
// A click on a button that opens nothing modal (BM_CLICK: the button toggles and notifies).
void click(HWND dialog, int id);
// A command that opens a modal box: posted, so the caller is not blocked.
void post(HWND dialog, int id);
void setText(HWND dialog, int id, const char* text);
// A trackbar notification (WM_HSCROLL) with the code and position.
void scroll(HWND dialog, int slider, int code, int position = 0);
// Keys held down for the dialog's thread while the object lives.
class HeldKeys {
public:
    HeldKeys(HWND dialog, std::initializer_list<int> keys);
    ~HeldKeys();

private:
    DWORD dialogThread_;
    std::vector<int> keys_;
};
bool enabled(HWND dialog, int id);
bool checked(HWND dialog, int id);
int trackbarPosition(HWND dialog, int slider);

// Waits for a message box (or any top-level window) with that caption,
// returns its text, and closes it with the button id.
std::string answerBox(const char* caption, int button, DWORD timeoutMs = 10000);

// Saves the window as it shows on the screen, as a PNG in the build tree's
// screenshots folder; the path it wrote.
std::string saveScreenshot(HWND window, const std::string& name);

}  // namespace tessel::testing
