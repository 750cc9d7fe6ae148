// Plays a user story against the plug-in's dialogs from a second thread,
// through window messages only: input is posted as a user's would be (so a
// plug-in that peeks at its queue sees it), and after each step the runner
// waits until the host thread has handled it.
#pragma once

#include <windows.h>

#include <string>

#include "hosts/testhost/script.h"

namespace tessel::testhost {

struct ScriptOutcome {
    bool ok = true;
    std::string message;  // "FILE:LINE: command: what failed"
};

class ScriptRunner {
public:
    // pluginDone is signalled when the host's selector calls have returned.
    ScriptRunner(const Script& script, HANDLE pluginDone) : script_(script), pluginDone_(pluginDone) {}
    // A program of its own (process handle and id): its windows are another
    // process's, so the story cannot watch its queue; it waits until the
    // program answers, and its expectations wait until they hold.
    ScriptRunner(const Script& script, HANDLE process, DWORD processId)
        : script_(script), pluginDone_(process), process_(processId), otherProcess_(true) {}
    ScriptOutcome run();
    // The window the story was working on when it stopped (for a failure screenshot).
    HWND currentWindow() const { return current_; }

private:
    // The command handlers use the waits and the state below.
    friend struct ScriptCommands;

    bool execute(const ScriptLine& line, std::string& error);
    bool control(const std::string& id, HWND& out, std::string& error) const;
    bool waitFor(const std::string& caption, bool present, DWORD timeoutMs, std::string& error);
    bool settle(std::string& error);
    bool waitIdle();

    const Script& script_;
    HANDLE pluginDone_;
    HWND current_ = nullptr;
    std::string currentCaption_;
    DWORD timeoutMs_ = 10000;
    DWORD lastInput_ = 0;
    DWORD stopwatch_ = 0;
    bool noWait_ = false;  // this line ends in "nowait"
    DWORD process_ = GetCurrentProcessId();
    bool otherProcess_ = false;
};

}  // namespace tessel::testhost
