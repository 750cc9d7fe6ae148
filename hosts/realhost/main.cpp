// pspidriver: runs filter plug-ins through pspiHost, a third-party host built
// on the host vendor's own headers, and plays user stories against their
// dialogs from a second thread, as the test host does with its own host.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/image_files.h"
#include "hosts/realhost/driver_options.h"
#include "hosts/realhost/pspi_host.h"
#include "hosts/testhost/host_services.h"
#include "hosts/testhost/host_window.h"
#include "hosts/testhost/input_sync.h"
#include "hosts/testhost/script.h"
#include "hosts/testhost/story_thread.h"

namespace tessel::realhost {
namespace {

using testhost::HostServices;
using testhost::inputSync;
using testhost::Script;

// Converts from the ANSI code page in two calls, the first only to learn the length. With -1 the
// count includes the terminating null: "ab" gives 3, and the resize at the end cuts the string
// back to 2. A failed conversion gives an empty string.
std::wstring wide(const std::string& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(n > 0 ? size_t(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
    out.resize(wcslen(out.c_str()));
    return out;
}

// Resolves a relative path against the current directory; when Windows reports failure the path is
// returned unchanged.
std::string fullPath(const std::string& path) {
    char full[MAX_PATH] = {};
    return GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr) ? std::string(full) : path;
}

// Accepts both kinds of slash: "plugins/a.8bf" gives "plugins", and a bare "a.8bf" gives "." for
// the current directory.
std::string folderOf(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

// A null module means the running executable, so the result does not depend on the current
// directory.
std::string besideDriver(const char* name) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    return folderOf(exe) + "\\" + name;
}

// Called by pspiHost for the entries it enumerates. Null strings are printed as empty, since
// printf must not get a null for %s.
void listEntry(const char* category, const char* name, const char* entry, const wchar_t*) {
    std::printf("menu: %s > %s (entry %s)\n", category ? category : "", name ? name : "", entry ? entry : "");
}

// pspiHost's progress reports count as host activity for `wait-quiet`.
void noteProgress(unsigned int done, unsigned int total) {
    HostServices::instance().noteProgress(static_cast<int32_t>(done), static_cast<int32_t>(total));
}

// pspiHost's colour picker: its answer is 0x00RRGGBB. The colour it hands
// over is not the one the plug-in asked with, so no request colour is kept.
bool pickColour(unsigned int& colour) {
    uint8_t rgb[3] = {};
    // When the picker gives no answer, false goes back to pspiHost and its colour is left
    // untouched.
    if (!HostServices::instance().pickColour(testhost::PickerRequest{}, rgb)) return false;
    // Red goes into the highest of the three bytes: 255,128,0 becomes 0xFF8000.
    colour = unsigned(rgb[0]) << 16 | unsigned(rgb[1]) << 8 | unsigned(rgb[2]);
    return true;
}

// The folder has to be set before the enumeration, which is skipped when that fails; the first
// code other than 0 is the one reported. Returns the exit status of the process.
int enumerate(const PspiHost& host, const DriverOptions& options) {
    int result = host.setPath(wide(fullPath(options.enumerate)).c_str());
    if (result == 0) result = host.plugInEnumerate(listEntry, false);
    if (result != 0) {
        std::fprintf(stderr, "pspidriver: enumeration failed: %d (%s)\n", result, pspiResultName(result));
        return 1;
    }
    return 0;
}

// Fills picture with exactly three planes, the layout drive describes to pspiHost. The mask stays
// as it was when no --mask is given, so callers must test options.mask before using it.
bool loadPicture(const DriverOptions& options, Image& picture, Image& mask, std::string& error) {
    Image loaded;
    if (!loadImage(options.input.c_str(), ImageLimits{}, loaded, error)) return false;
    // pspiHost takes RGB here: an alpha plane is dropped.
    picture = Image::blank(loaded.width, loaded.height, 3);
    for (int32_t y = 0; y < loaded.height; ++y)
        for (int32_t x = 0; x < loaded.width; ++x)
            for (int p = 0; p < 3; ++p) picture.at(x, y)[p] = loaded.at(x, y)[p];
    if (options.mask.empty()) return true;
    if (!loadMask(options.mask.c_str(), ImageLimits{}, mask, error)) return false;
    // The two must match pixel for pixel, so another size is an error here and nothing is scaled.
    if (mask.width != picture.width || mask.height != picture.height) {
        error = "the mask is " + std::to_string(mask.width) + "x" + std::to_string(mask.height) + ", the picture " +
                std::to_string(picture.width) + "x" + std::to_string(picture.height);
        return false;
    }
    return true;
}

// One run: load, execute with the story working its dialogs, and compare the
// result with what the run expects.
bool runPlugin(const PspiHost& host, const DriverOptions& options, const PluginRun& run, const Script* script,
               HWND parent, size_t index) {
    std::string plugin = fullPath(run.plugin);
    int result = host.setPath(wide(folderOf(plugin)).c_str());
    if (result == 0) result = host.plugInLoad(wide(plugin).c_str());
    if (result != 0) {
        std::printf("run %zu: %s not loaded: %d (%s)\n", index + 1, run.plugin.c_str(), result, pspiResultName(result));
    } else {
        // A manual-reset event, so once set it stays set and the story sees it however late it
        // looks.
        HANDLE pluginDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        testhost::StoryThread story{script, "pspidriver", options.failureShot, options.finishTimeoutMs, pluginDone};
        // The story has to start before the plug-in executes, because that call keeps this thread
        // busy while the dialogs are open. Without a script there is no thread, and the wait below
        // is skipped.
        HANDLE storyThread = script ? testhost::startStory(story) : nullptr;
        result = host.plugInExecute(parent);
        std::printf("run %zu: %s: result %d (%s)\n", index + 1, run.plugin.c_str(), result, pspiResultName(result));
        // Gets the result line out before the wait for the story, which may take a while.
        std::fflush(stdout);
        SetEvent(pluginDone);
        // The story may still look at windows of this thread: keep serving them.
        while (storyThread &&
               MsgWaitForMultipleObjects(1, &storyThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            // The wait wakes only for input that is new since the queue was last looked at, so the
            // queue is emptied before waiting again. The loop ends when the thread handle itself
            // is signalled.
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        if (storyThread) CloseHandle(storyThread);
        CloseHandle(pluginDone);
    }
    // Reached after a failed load too, so a run can expect a load error: its code passes when
    // --expect-result names it.
    if (result == run.expectResult) return true;
    std::fprintf(stderr, "pspidriver: run %zu returned %d (%s), expected %d (%s)\n", index + 1, result,
                 pspiResultName(result), run.expectResult, pspiResultName(run.expectResult));
    return false;
}

// Goes from options to DLL, picture, scripts, host set-up and window, and then through the runs.
// Whatever fails before the first run gives status 2, except a failed enumeration, which gives 1.
int drive(int argc, char** argv) {
    DriverOptions options;
    bool help = false;
    std::string error;
    if (!parseDriverOptions(argc, argv, options, help, error)) {
        std::fprintf(stderr, "pspidriver: %s (--help lists the options)\n", error.c_str());
        return 2;
    }
    // Answered before the DLL is loaded, so the help works without pspiHost.
    if (help) {
        std::printf("%s", kDriverUsage);
        return 0;
    }
    PspiHost host;
    if (!loadPspiHost(options.pspiHost.empty() ? besideDriver("pspiHost.dll") : options.pspiHost, host, error)) {
        std::fprintf(stderr, "pspidriver: %s\n", error.c_str());
        return 2;
    }
    std::printf("pspiHost %s\n", host.getVersion());
    // Has to come before the picture is loaded, as an enumeration has no input file.
    if (!options.enumerate.empty()) return enumerate(host, options);

    Image picture, mask;
    if (!loadPicture(options, picture, mask, error)) {
        std::fprintf(stderr, "pspidriver: %s\n", error.c_str());
        return 2;
    }
    // All scripts are read before any plug-in runs, so an unreadable one for the third run stops
    // the driver before the first. There is one slot per run, unused where the run has no script,
    // and the vector keeps its size, so pointers into it stay valid.
    std::vector<Script> scripts(options.runs.size());
    for (size_t k = 0; k < options.runs.size(); ++k) {
        const std::string& path = options.runs[k].script;
        if (!path.empty() && !testhost::loadScript(path, options.values, scripts[k], error)) {
            std::fprintf(stderr, "pspidriver: %s\n", error.c_str());
            return 2;
        }
    }
    // A flag of its own is needed because 0,0,0 is a valid answer.
    if (options.hasColour) {
        testhost::PickerAnswer answer;
        answer.cancel = false;
        for (int k = 0; k < 3; ++k) answer.rgb[k] = options.colour[k];
        HostServices::instance().setPickerAnswer(answer);
    }

    // The picture is shared with pspiHost, which writes each result back into it.
    int result = host.setImage(PSPI_IMG_TYPE_RGB, picture.width, picture.height, picture.pixels.data(),
                               picture.width * 3, nullptr, 0);
    // From here each call is made only while the result is still 0, so the message below shows the
    // code of the first one that failed.
    if (result == 0 && options.hasRect)
        result = host.setRoi(options.rect[0], options.rect[1], options.rect[2], options.rect[3]);
    if (result == 0 && !options.mask.empty())
        result = host.setMask(mask.width, mask.height, mask.pixels.data(), mask.width, true);
    if (result == 0) result = host.setProgressCallBack(noteProgress);
    if (result == 0) result = host.setColorPickerCallBack(pickColour);
    if (result != 0) {
        std::fprintf(stderr, "pspidriver: pspiHost refused the picture: %d (%s)\n", result, pspiResultName(result));
        return 2;
    }
    // Created even with --parent none; the runs are then merely handed a null parent in its place.
    HWND window = testhost::createHostWindow(picture, "pspidriver - " + options.input);
    if (!window) {
        std::fprintf(stderr, "pspidriver: cannot create the host window\n");
        return 2;
    }
    if (!inputSync().installOnThisThread()) {
        std::fprintf(stderr, "pspidriver: cannot watch the host thread's queue\n");
        return 2;
    }
    int status = 0;
    // Stops at the first run with an unexpected result, since the next would work on the picture
    // that run left.
    for (size_t k = 0; k < options.runs.size() && status == 0; ++k) {
        const Script* script = options.runs[k].script.empty() ? nullptr : &scripts[k];
        if (!runPlugin(host, options, options.runs[k], script, options.parentWindow ? window : nullptr, k)) status = 1;
        InvalidateRect(window, nullptr, FALSE);
    }
    inputSync().remove();
    // OUT is written once, after the last run, and only if every run returned what it was expected
    // to.
    if (status == 0 && !options.output.empty() && !saveImage(options.output.c_str(), picture, error)) {
        std::fprintf(stderr, "pspidriver: %s\n", error.c_str());
        status = 2;
    }
    DestroyWindow(window);
    return status;
}

}  // namespace
}  // namespace tessel::realhost

int main(int argc, char** argv) { return tessel::realhost::drive(argc, argv); }
