/*
 * Runs a story on a second thread and turns a failed step or a late plug-in into the end of the
 * process. startStory passes the StoryThread's address to playStory, which runs the script and
 * then waits for pluginDone. Both failure paths save the screenshot before they call failStory,
 * because nothing after that call runs.
 */
#include "hosts/testhost/story_thread.h"

#include <cstdio>

#include "cli/image_files.h"
#include "hosts/testhost/script_runner.h"
#include "hosts/testhost/window_capture.h"

namespace tessel::testhost {
namespace {

DWORD WINAPI playStory(LPVOID param) {
    auto* story = static_cast<StoryThread*>(param);
    ScriptRunner runner(*story->script, story->pluginDone);
    ScriptOutcome outcome = runner.run();
    if (!outcome.ok) {
        saveFailureShot(story->program, story->failureShot, runner.currentWindow());
        failStory(story->program, outcome.message);
    }
    // The clock starts when the story has ended, so finishTimeoutMs excludes the story's own time.
    // Any result but WAIT_OBJECT_0 counts as still running.
    if (WaitForSingleObject(story->pluginDone, story->finishTimeoutMs) != WAIT_OBJECT_0) {
        saveFailureShot(story->program, story->failureShot, runner.currentWindow());
        failStory(story->program, story->script->path + ": the plug-in was still running " +
                                      std::to_string(story->finishTimeoutMs) + " ms after the story ended");
    }
    return 0;
}

}  // namespace

HANDLE startStory(StoryThread& story) { return CreateThread(nullptr, 0, playStory, &story, 0, nullptr); }

void saveFailureShot(const std::string& program, const std::string& path, HWND window) {
    if (path.empty() || !window) return;
    Image shot;
    std::string error;
    if (!captureWindow(window, shot, error) || !saveImage(path.c_str(), shot, error))
        std::fprintf(stderr, "%s: no failure screenshot: %s\n", program.c_str(), error.c_str());
}

void failStory(const std::string& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    // TerminateProcess skips the C runtime's exit work, so buffered output would be lost without
    // these flushes.
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 1);
    ExitProcess(1);  // not reached: the termination does not return
}

}  // namespace tessel::testhost
