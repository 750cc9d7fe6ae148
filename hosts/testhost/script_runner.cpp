#include "hosts/testhost/script_runner.h"

#include "hosts/testhost/control_names.h"
#include "hosts/testhost/input_sync.h"
#include "hosts/testhost/script_commands.h"

namespace tessel::testhost {
namespace {

struct CaptionSearch {
    const std::string& caption;
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK matchCaption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<CaptionSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !IsWindowVisible(window)) return TRUE;
    // The caption as the window manager holds it: asking the window could
    // wait on a thread that waits for us.
    wchar_t wide[512] = {};
    char text[1024] = {};
    InternalGetWindowText(window, wide, 512);
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    if (search->caption != text) return TRUE;
    search->found = window;
    return FALSE;
}

// A visible top-level window of the process with exactly this caption.
HWND findTopLevel(const std::string& caption, DWORD process) {
    CaptionSearch search{caption, process};
    EnumWindows(matchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

ScriptOutcome ScriptRunner::run() {
    for (const ScriptLine& line : script_.lines) {
        std::string error;
        bool ok = execute(line, error);
        const ScriptCommand* command = findScriptCommand(line.command);
        if (!ok && otherProcess_ && command && command->retried) {
            DWORD start = GetTickCount();
            while (!ok && GetTickCount() - start < timeoutMs_ &&
                   WaitForSingleObject(pluginDone_, kPollMs) != WAIT_OBJECT_0) {
                // The newest window of the caption, on top: a dialog may give way to, or
                // open, a message box of the same caption.
                if (HWND newest = findTopLevel(currentCaption_, process_)) current_ = newest;
                error.clear();
                ok = execute(line, error);
            }
        }
        if (!ok)
            return ScriptOutcome{false,
                                 script_.path + ":" + std::to_string(line.number) + ": " + line.command + ": " + error};
    }
    return ScriptOutcome{};
}

bool ScriptRunner::control(const std::string& id, HWND& out, std::string& error) const {
    long number = 0;
    if (!current_) {
        error = "no window yet (start with: window CAPTION)";
        return false;
    }
    if (!resolveControlId(id, number, error)) return false;
    out = GetDlgItem(current_, static_cast<int>(number));
    if (!out) error = "the window has no control " + id;
    return out != nullptr;
}

bool ScriptRunner::waitFor(const std::string& caption, bool present, DWORD timeoutMs, std::string& error) {
    DWORD start = GetTickCount();
    for (;;) {
        HWND window = findTopLevel(caption, process_);
        if (present && window) {
            current_ = window;
            currentCaption_ = caption;
            return waitIdle() || (error = "the host thread stays busy", false);
        }
        if (!present && !window) return true;
        if (present && WaitForSingleObject(pluginDone_, 0) == WAIT_OBJECT_0) {
            error = std::string(otherProcess_ ? "the program ended" : "the plug-in returned") + " without showing \"" +
                    caption + "\"";
            return false;
        }
        if (GetTickCount() - start >= timeoutMs) {
            error = std::string(present ? "no window \"" : "window \"") + caption + (present ? "\"" : "\" still open") +
                    " after " + std::to_string(timeoutMs) + " ms";
            return false;
        }
        WaitForSingleObject(pluginDone_, kPollMs);
    }
}

// The host thread has handled everything so far. A program of its own is
// only asked to answer (a message sent to its window returns once its thread
// takes messages again); the checks after it wait for what they expect.
bool ScriptRunner::waitIdle() {
    if (!otherProcess_) return inputSync().waitIdle(timeoutMs_, pluginDone_);
    DWORD_PTR ignored = 0;
    if (SendMessageTimeoutA(current_, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs_, &ignored)) return true;
    // A window that closed meanwhile, or a program that ended, has nothing left to handle.
    return WaitForSingleObject(pluginDone_, 0) == WAIT_OBJECT_0 || !IsWindow(current_);
}

// After input: wait until the host thread has handled it.
bool ScriptRunner::settle(std::string& error) {
    lastInput_ = GetTickCount();
    if (noWait_) return true;
    if (waitIdle()) return true;
    error = "the host thread did not handle the input within " + std::to_string(timeoutMs_) + " ms";
    return false;
}

// One line through its command's handler, after its words are counted.
bool ScriptRunner::execute(const ScriptLine& line, std::string& error) {
    const ScriptCommand* command = findScriptCommand(line.command);
    if (!command) {
        error = "unknown command";
        return false;
    }
    // A last word "nowait": post the input and go on while the host handles it.
    Words args = line.args;
    noWait_ = !args.empty() && args.back() == "nowait";
    if (noWait_) args.pop_back();
    if (args.size() < command->least || args.size() > command->most) {
        error = std::string("usage: ") + line.command + " " + command->usage;
        return false;
    }
    return command->handler(*this, line.command, args, error);
}

}  // namespace tessel::testhost
