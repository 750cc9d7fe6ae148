// testhost: loads a filter plug-in (.8bf) and runs it as a paint program
// would, optionally playing a user story against its dialogs.
#include <windows.h>

#include <cstdio>
#include <string>

#include "hosts/testhost/host_options.h"
#include "hosts/testhost/host_profiles.h"
#include "hosts/testhost/host_services.h"
#include "hosts/testhost/host_window.h"
#include "cli/image_files.h"
#include "hosts/testhost/input_sync.h"
#include "hosts/memory/memory_host.h"
#include "hosts/testhost/menu_entry.h"
#include "hosts/testhost/script.h"
#include "hosts/testhost/script_runner.h"
#include "hosts/testhost/story_thread.h"
#include "hosts/testhost/window_capture.h"

namespace tessel::testhost {
namespace {

using EntryPoint = void(__cdecl*)(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result);

// A value no selector writes: it shows which calls left *result alone.
constexpr int16_t kUntouched = 0x7A7A;
constexpr int kMaxContinues = 100000;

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

// --program: starts the program, plays the story against its windows, and
// checks its exit status. A failed story ends the program it started.
int runProgram(const HostOptions& options, const Script& script) {
    std::string commandLine = quoteArgument(options.program);
    for (const std::string& arg : options.programArguments) commandLine += " " + quoteArgument(arg);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(options.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        std::fprintf(stderr, "testhost: cannot start '%s' (error %lu)\n", options.program.c_str(), GetLastError());
        return 2;
    }
    CloseHandle(child.hThread);
    auto fail = [&](const std::string& message, HWND window) {
        saveFailureShot("testhost", options.failureShot, window);
        std::fprintf(stderr, "testhost: %s\n", message.c_str());
        TerminateProcess(child.hProcess, 255);
        CloseHandle(child.hProcess);
        return 1;
    };
    if (!options.script.empty()) {
        ScriptRunner runner(script, child.hProcess, child.dwProcessId);
        ScriptOutcome outcome = runner.run();
        if (!outcome.ok) return fail(outcome.message, runner.currentWindow());
        if (WaitForSingleObject(child.hProcess, options.finishTimeoutMs) != WAIT_OBJECT_0)
            return fail(script.path + ": the program was still running " + std::to_string(options.finishTimeoutMs) +
                            " ms after the story ended",
                        runner.currentWindow());
    } else {
        WaitForSingleObject(child.hProcess, INFINITE);
    }
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    std::printf("exit status %lu\n", status);
    if (static_cast<int32_t>(status) != options.expectExit) {
        std::fprintf(stderr, "testhost: the program ended with status %lu, expected %d\n", status, options.expectExit);
        return 1;
    }
    return 0;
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

int run(int argc, char** argv) {
    HostOptions options;
    bool help = false;
    std::string error;
    if (!parseHostOptions(argc, argv, options, help, error)) {
        std::fprintf(stderr, "testhost: %s\n%s", error.c_str(), kHostUsage);
        return 2;
    }
    if (help) {
        std::printf("%s%s", kHostUsage, hostProfileHelp().c_str());
        return 0;
    }
    if (!options.program.empty()) {
        Script script;
        if (!options.script.empty() && !loadScript(options.script, options.values, script, error)) {
            std::fprintf(stderr, "testhost: %s\n", error.c_str());
            return 2;
        }
        return runProgram(options, script);
    }
    Image source, mask;
    if (!loadImage(options.input.c_str(), ImageLimits{}, source, error)) {
        std::fprintf(stderr, "testhost: %s\n", error.c_str());
        return 2;
    }
    matchPlanes(source, options.planes);
    if (source.width > 32767 || source.height > 32767) {
        std::fprintf(stderr, "testhost: the picture is larger than 32767 pixels\n");
        return 2;
    }
    MemoryHostSetup setup;
    setup.selection = options.selection;
    setup.maxSpace = options.maxSpace;
    setup.samplingSupport = options.samplingSupport;
    for (int k = 0; k < 3; ++k) {
        setup.colours.foreground[k] = options.foreground[k];
        setup.colours.background[k] = options.background[k];
    }
    const Rect& s = options.selection;
    if (s.right > source.width || s.bottom > source.height) {
        std::fprintf(stderr, "testhost: --rect must lie inside the %dx%d picture\n", source.width, source.height);
        return 2;
    }
    if (!options.mask.empty()) {
        if (!loadMask(options.mask.c_str(), ImageLimits{}, mask, error)) {
            std::fprintf(stderr, "testhost: %s\n", error.c_str());
            return 2;
        }
        int32_t w = s.right > s.left ? s.right - s.left : source.width;
        int32_t h = s.bottom > s.top ? s.bottom - s.top : source.height;
        if (mask.width != w || mask.height != h) {
            std::fprintf(stderr, "testhost: the mask is %dx%d, the selection %dx%d\n", mask.width, mask.height, w, h);
            return 2;
        }
        setup.mask = &mask;
    }
    Script script;
    if (!options.script.empty() && !loadScript(options.script, options.values, script, error)) {
        std::fprintf(stderr, "testhost: %s\n", error.c_str());
        return 2;
    }

    // A full path: a bare relative name would be looked for on the DLL search path.
    char pluginPath[MAX_PATH] = {};
    if (!GetFullPathNameA(options.plugin.c_str(), MAX_PATH, pluginPath, nullptr)) {
        std::fprintf(stderr, "testhost: bad plug-in path '%s'\n", options.plugin.c_str());
        return 2;
    }
    HMODULE module = LoadLibraryA(pluginPath);
    if (!module) {
        std::fprintf(stderr, "testhost: cannot load '%s' (error %lu)\n", options.plugin.c_str(), GetLastError());
        return 2;
    }
    auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, "ENTRYPOINT")));
    if (!entry) {
        std::fprintf(stderr, "testhost: '%s' exports no ENTRYPOINT\n", options.plugin.c_str());
        return 2;
    }
    MenuEntry menu;
    if (readMenuEntry(module, menu)) std::printf("menu: %s > %s\n", menu.category.c_str(), menu.name.c_str());

    char exePath[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    Image output = source;
    HWND window = createHostWindow(output, baseName(exePath) + " - " + baseName(options.input));
    if (!window) {
        std::fprintf(stderr, "testhost: cannot create the host window\n");
        return 2;
    }
    MemoryHost host(source, output, setup);
    FilterRecord& record = host.record();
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
    const std::vector<int16_t> selectors = profileSelectors(profile, options.selectors);
    if (profile.name != std::string("default")) std::printf("profile: %s\n", profile.name);

    if (!inputSync().installOnThisThread()) {
        std::fprintf(stderr, "testhost: cannot watch the host thread's queue\n");
        return 2;
    }
    HANDLE pluginDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    StoryThread story{&script, "testhost", options.failureShot, options.finishTimeoutMs, pluginDone};
    HANDLE storyThread = nullptr;
    if (!options.script.empty()) storyThread = startStory(story);

    intptr_t data = 0;
    int16_t startResult = 0;
    bool started = false;
    for (int16_t selector : selectors) {
        int calls = 0;
        do {
            if (selector == filterSelectorContinue && calls > 0 && record.advanceState) record.advanceState();
            int16_t result = kUntouched;
            entry(selector, &record, &data, &result);
            if (result == kUntouched)
                std::printf("selector %d: result left alone\n", selector);
            else if (calls == 0)
                std::printf("selector %d: result %d\n", selector, result);
            if (selector == filterSelectorStart) {
                started = true;
                startResult = result;
            }
            ++calls;
        } while (selector == filterSelectorContinue && rectsPending(record) && calls < kMaxContinues);
        if (selector == filterSelectorStart && startResult != noErr) break;  // a host stops on an error
    }
    host.finish();
    std::printf("advanceState calls: %d, displayPixels calls: %d, progress: %d of %d\n", int(services.advances),
                int(services.displays), int(services.progressDone), int(services.progressTotal));
    std::fflush(stdout);
    SetEvent(pluginDone);
    // The story may still look at windows of this thread: keep serving them.
    while (storyThread && MsgWaitForMultipleObjects(1, &storyThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    inputSync().remove();

    int status = 0;
    if (started && startResult != options.expectResult) {
        std::fprintf(stderr, "testhost: the start selector returned %d, expected %d\n", startResult,
                     options.expectResult);
        status = 1;
    }
    if (status == 0 && started && startResult == noErr && !options.output.empty() &&
        !saveImage(options.output.c_str(), output, error)) {
        std::fprintf(stderr, "testhost: %s\n", error.c_str());
        status = 2;
    }
    DestroyWindow(window);
    FreeLibrary(module);
    return status;
}

}  // namespace
}  // namespace tessel::testhost

int main(int argc, char** argv) { return tessel::testhost::run(argc, argv); }
