// testhost: loads a filter plug-in (.8bf) and runs it as a paint program
// would, optionally playing a user story against its dialogs.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/image_files.h"
#include "hosts/memory/memory_host.h"
#include "hosts/testhost/host_options.h"
#include "hosts/testhost/host_profiles.h"
#include "hosts/testhost/host_services.h"
#include "hosts/testhost/host_window.h"
#include "hosts/testhost/input_sync.h"
#include "hosts/testhost/menu_entry.h"
#include "hosts/testhost/script.h"
#include "hosts/testhost/script_runner.h"
#include "hosts/testhost/story_thread.h"
#include "hosts/testhost/thread_census.h"
#include "hosts/testhost/window_capture.h"

namespace tessel::testhost {
namespace {

using EntryPoint = void(__cdecl*)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

// A value no selector writes: it shows which calls left *result alone.
constexpr int16_t kUntouched = 0x7A7A;
constexpr int kMaxContinues = 100000;

// Bad usage or input: the message on stderr, and status 2.
int refuse(const std::string& message) {
    std::fprintf(stderr, "testhost: %s\n", message.c_str());
    return 2;
}

// The story of --script; without one, an empty story.
bool loadStory(const HostOptions& options, Script& script, std::string& error) {
    return options.script.empty() || loadScript(options.script, options.values, script, error);
}

// Quotes one argument for a Windows command line (the rules CommandLineToArgvW reads).
std::string quoteArgument(const std::string& arg) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

// --program, first: the program started with its arguments.
bool startProgram(const HostOptions& options, PROCESS_INFORMATION& child, std::string& error) {
    std::string commandLine = quoteArgument(options.program);
    for (const std::string& arg : options.programArguments) commandLine += " " + quoteArgument(arg);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(options.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        DWORD code = GetLastError();
        error = "cannot start '" + options.program + "' (error " + std::to_string(code) + ")";
        return false;
    }
    CloseHandle(child.hThread);
    return true;
}

// The story against the program's windows, and the program's end within
// --finish-timeout after it. A failure is shot and printed, and ends the
// program: status 1; else 0.
int playAgainstProgram(const HostOptions& options, const Script& script, const PROCESS_INFORMATION& child) {
    auto fail = [&](const std::string& message, HWND window) {
        saveFailureShot("testhost", options.failureShot, window);
        std::fprintf(stderr, "testhost: %s\n", message.c_str());
        TerminateProcess(child.hProcess, 255);
        CloseHandle(child.hProcess);
        return 1;
    };
    ScriptRunner runner(script, child.hProcess, child.dwProcessId);
    ScriptOutcome outcome = runner.run();
    if (!outcome.ok) return fail(outcome.message, runner.currentWindow());
    if (WaitForSingleObject(child.hProcess, options.finishTimeoutMs) != WAIT_OBJECT_0)
        return fail(script.path + ": the program was still running " + std::to_string(options.finishTimeoutMs) +
                        " ms after the story ended",
                    runner.currentWindow());
    return 0;
}

// The ended program's status, printed and held against --expect-exit.
int checkProgramExit(const HostOptions& options, HANDLE process) {
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    CloseHandle(process);
    std::printf("exit status %lu\n", status);
    if (static_cast<int32_t>(status) != options.expectExit) {
        std::fprintf(stderr, "testhost: the program ended with status %lu, expected %d\n", status, options.expectExit);
        return 1;
    }
    return 0;
}

// --program: starts the program, plays the story against its windows, and
// checks its exit status. A failed story ends the program it started.
int runProgram(const HostOptions& options, const Script& script) {
    PROCESS_INFORMATION child{};
    std::string error;
    if (!startProgram(options, child, error)) return refuse(error);
    if (options.script.empty())
        WaitForSingleObject(child.hProcess, INFINITE);
    else if (int failed = playAgainstProgram(options, script, child))
        return failed;
    return checkProgramExit(options, child.hProcess);
}

bool rectsPending(const FilterRecord& r) {
    auto nonEmpty = [](const Rect& x) { return x.bottom > x.top && x.right > x.left; };
    return nonEmpty(r.inRect) || nonEmpty(r.outRect) || nonEmpty(r.maskRect);
}

void matchPlanes(Image& image, int32_t planes) {
    if (planes == 0 || planes == image.planes) return;
    Image converted;
    converted.width = image.width;
    converted.height = image.height;
    converted.planes = planes;
    converted.pixels.resize(size_t(image.width) * size_t(image.height) * size_t(planes));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (int32_t p = 0; p < planes; ++p) converted.at(x, y)[p] = p < image.planes ? image.at(x, y)[p] : 255;
    image = converted;
}

std::string baseName(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string dimensions(int32_t width, int32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

// What the memory host offers: the selection, the buffer budget, the
// sampling rates and the colours of the options.
MemoryHostSetup hostSetup(const HostOptions& options) {
    MemoryHostSetup setup;
    setup.selection = options.selection;
    setup.maxSpace = options.maxSpace;
    setup.samplingSupport = options.samplingSupport;
    for (int k = 0; k < 3; ++k) {
        setup.colours.foreground[k] = options.foreground[k];
        setup.colours.background[k] = options.background[k];
    }
    return setup;
}

// IN with the planes of --planes, and the mask of --mask, held against the
// host's size limit and the selection; the mask goes into the setup.
bool loadPictures(const HostOptions& options, Image& source, Image& mask, MemoryHostSetup& setup, std::string& error) {
    if (!loadImage(options.input.c_str(), ImageLimits{options.maxPixels}, source, error)) return false;
    matchPlanes(source, options.planes);
    if (source.width > 32767 || source.height > 32767) {
        error = "the picture is larger than 32767 pixels";
        return false;
    }
    const Rect& s = options.selection;
    if (s.right > source.width || s.bottom > source.height) {
        error = "--rect must lie inside the " + dimensions(source.width, source.height) + " picture";
        return false;
    }
    if (options.mask.empty()) return true;
    if (!loadMask(options.mask.c_str(), ImageLimits{options.maxPixels}, mask, error)) return false;
    int32_t w = s.right > s.left ? s.right - s.left : source.width;
    int32_t h = s.bottom > s.top ? s.bottom - s.top : source.height;
    if (mask.width != w || mask.height != h) {
        error = "the mask is " + dimensions(mask.width, mask.height) + ", the selection " + dimensions(w, h);
        return false;
    }
    setup.mask = &mask;
    return true;
}

struct Plugin {
    HMODULE module = nullptr;
    EntryPoint entry = nullptr;
};

// The plug-in loaded and its entry found; its menu entry, when it has one,
// is printed.
bool loadPlugin(const std::string& path, Plugin& plugin, std::string& error) {
    // A full path: a bare relative name would be looked for on the DLL search path.
    char fullPath[MAX_PATH] = {};
    if (!GetFullPathNameA(path.c_str(), MAX_PATH, fullPath, nullptr)) {
        error = "bad plug-in path '" + path + "'";
        return false;
    }
    plugin.module = LoadLibraryA(fullPath);
    if (!plugin.module) {
        DWORD code = GetLastError();
        error = "cannot load '" + path + "' (error " + std::to_string(code) + ")";
        return false;
    }
    plugin.entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(plugin.module, "ENTRYPOINT")));
    if (!plugin.entry) {
        error = "'" + path + "' exports no ENTRYPOINT";
        return false;
    }
    MenuEntry menu;
    if (readMenuEntry(plugin.module, menu)) std::printf("menu: %s > %s\n", menu.category.c_str(), menu.name.c_str());
    return true;
}

// The document window, captioned as "testhost.exe - IN.png", showing output.
HWND openDocument(const HostOptions& options, const Image& output) {
    char exePath[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    return createHostWindow(output, baseName(exePath) + " - " + baseName(options.input));
}

// The host's callbacks and the answers of the options in the record, the
// document window as its parent, and the profile's changes; the selectors
// the profile calls.
std::vector<int16_t> prepareRecord(const HostOptions& options, FilterRecord& record, HWND window) {
    HostServices& services = HostServices::instance();
    services.install(record);
    services.setCancelAfter(options.cancelAfter);
    if (options.hasColour) {
        PickerAnswer answer;
        answer.cancel = false;
        for (int k = 0; k < 3; ++k) answer.rgb[k] = options.colour[k];
        services.setPickerAnswer(answer);
    }
    // Window handles keep their meaning in 32 bits, also on 64-bit Windows.
    record.platformData->hwnd = static_cast<int32_t>(reinterpret_cast<intptr_t>(window));
    const HostProfile& profile = *findHostProfile(options.profile);
    applyHostProfile(profile, record, record.platformData->hwnd);
    std::vector<int16_t> selectors = profileSelectors(profile, options.selectors);
    if (profile.name != std::string("default")) std::printf("profile: %s\n", profile.name);
    return selectors;
}

// What the start selector returned, when it was called, and the threads
// that calls left running (counted with --no-threads-left).
struct StartOutcome {
    bool started = false;
    int16_t result = 0;
    int threadsLeft = 0;
};

// One selector, the continue selector again as long as the plug-in asks
// for rectangles, each result printed as it first comes.
void callSelector(EntryPoint entry, FilterRecord& record, intptr_t& data, int16_t selector, bool countThreads,
                  StartOutcome& start) {
    int calls = 0;
    do {
        if (selector == filterSelectorContinue && calls > 0 && record.advanceState) record.advanceState();
        int16_t result = kUntouched;
        const std::vector<DWORD> before = countThreads ? processThreads() : std::vector<DWORD>{};
        entry(selector, &record, &data, &result);
        if (countThreads) {
            if (int left = threadsAdded(before, processThreads()); left > 0) {
                std::printf("selector %d: %d threads left running\n", selector, left);
                start.threadsLeft += left;
            }
        }
        if (result == kUntouched)
            std::printf("selector %d: result left alone\n", selector);
        else if (calls == 0)
            std::printf("selector %d: result %d\n", selector, result);
        if (selector == filterSelectorStart) {
            start.started = true;
            start.result = result;
        }
        ++calls;
    } while (selector == filterSelectorContinue && rectsPending(record) && calls < kMaxContinues);
}

// The selectors in order, up to a start that fails: a host stops there.
StartOutcome callSelectors(EntryPoint entry, FilterRecord& record, const std::vector<int16_t>& selectors,
                           bool countThreads) {
    intptr_t data = 0;
    StartOutcome start;
    for (int16_t selector : selectors) {
        callSelector(entry, record, data, selector, countThreads, start);
        if (selector == filterSelectorStart && start.result != noErr) break;
    }
    return start;
}

// Tells the story that the plug-in is done, and serves this thread's
// windows until the story has ended: it may still look at them.
void awaitStory(HANDLE pluginDone, HANDLE storyThread) {
    SetEvent(pluginDone);
    while (storyThread && MsgWaitForMultipleObjects(1, &storyThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    inputSync().remove();
}

// The start's result held against --expect-result, and OUT written after
// a start that succeeded.
int finalStatus(const HostOptions& options, const StartOutcome& start, const Image& output) {
    if (start.threadsLeft > 0) {
        std::fprintf(stderr, "testhost: the plug-in left %d threads running after its calls returned\n",
                     start.threadsLeft);
        return 1;
    }
    if (start.started && start.result != options.expectResult) {
        std::fprintf(stderr, "testhost: the start selector returned %d, expected %d\n", start.result,
                     options.expectResult);
        return 1;
    }
    std::string error;
    if (start.started && start.result == noErr && !options.output.empty() &&
        !saveImage(options.output.c_str(), output, error))
        return refuse(error);
    return 0;
}

// A plug-in over IN: loaded, its selectors called on the document window's
// thread while the story plays on a thread of its own.
int runPlugin(const HostOptions& options) {
    Image source, mask;
    MemoryHostSetup setup = hostSetup(options);
    Script script;
    Plugin plugin;
    std::string error;
    if (!loadPictures(options, source, mask, setup, error) || !loadStory(options, script, error) ||
        !loadPlugin(options.plugin, plugin, error))
        return refuse(error);
    Image output = source;
    HWND window = openDocument(options, output);
    if (!window) return refuse("cannot create the host window");
    MemoryHost host(source, output, setup);
    FilterRecord& record = host.record();
    const std::vector<int16_t> selectors = prepareRecord(options, record, window);
    if (!inputSync().installOnThisThread()) return refuse("cannot watch the host thread's queue");
    HANDLE pluginDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    StoryThread story{&script, "testhost", options.failureShot, options.finishTimeoutMs, pluginDone};
    HANDLE storyThread = options.script.empty() ? nullptr : startStory(story);

    StartOutcome start = callSelectors(plugin.entry, record, selectors, options.noThreadsLeft);
    host.finish();
    const HostServices& services = HostServices::instance();
    std::printf("advanceState calls: %d, displayPixels calls: %d, progress: %d of %d\n", int(services.advances),
                int(services.displays), int(services.progressDone), int(services.progressTotal));
    std::fflush(stdout);
    awaitStory(pluginDone, storyThread);
    int status = finalStatus(options, start, output);
    DestroyWindow(window);
    // Unloading code that a thread still runs would bring the host down.
    if (start.threadsLeft == 0) FreeLibrary(plugin.module);
    return status;
}

int run(int argc, char** argv) {
    HostOptions options;
    bool help = false;
    std::string error;
    if (!parseHostOptions(argc, argv, options, help, error)) {
        std::fprintf(stderr, "testhost: %s\n%s", error.c_str(), hostUsage().c_str());
        return 2;
    }
    if (help) {
        std::printf("%s%s", hostUsage().c_str(), hostProfileHelp().c_str());
        return 0;
    }
    if (options.program.empty()) return runPlugin(options);
    Script script;
    if (!loadStory(options, script, error)) return refuse(error);
    return runProgram(options, script);
}

}  // namespace
}  // namespace tessel::testhost

int main(int argc, char** argv) { return tessel::testhost::run(argc, argv); }
