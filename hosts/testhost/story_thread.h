// A story played on a second thread while the host's thread runs the
// plug-in (inside its selector calls, or inside another host's). A failed
// story, or a plug-in still running long after its story ended, ends the
// whole process at once: the plug-in's modal loop holds the host's thread,
// and nothing it would do next is worth waiting for.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "hosts/testhost/script.h"

namespace tessel::testhost {

struct StoryThread {
    const Script* script = nullptr;
    std::string program;      // the name failures are printed under
    std::string failureShot;  // a screenshot of the story's window on failure; empty: none
    uint32_t finishTimeoutMs = 30000;
    HANDLE pluginDone = nullptr;  // signalled when the host's calls have returned
};

// Starts the story; the StoryThread must outlive the thread.
HANDLE startStory(StoryThread& story);

// The window as it is on the screen, into `path` (nothing when either is empty).
void saveFailureShot(const std::string& program, const std::string& path, HWND window);

// Prints PROGRAM: MESSAGE and ends the process with status 1. The end runs
// no module's detach code: under Wine, an ExitProcess from the story's
// thread sometimes waited forever for the main thread's loader work.
[[noreturn]] void failStory(const std::string& program, const std::string& message);

}  // namespace tessel::testhost
