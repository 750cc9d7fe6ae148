// The entry of the real module: selector results, the prepare mark, the
// about box, host recognition, and the repeat path that applies the last
// filter without showing the dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "module/tests/dialog_driver.h"
#include "module/tests/plugin_file.h"
#include "module/tests/window_host.h"
#include "run/host_recognition.h"

namespace tessel::testing {
namespace {

// No byte is its own inverse, since 255 is odd, so an image left unfiltered cannot pass for a
// filtered one.
constexpr char kInvert[] = "R = 255 - r; G = 255 - g; B = 255 - b;";

// Case does not matter and folders do not count: "psp.dir" as a folder gives None. The name ends
// at its first dot, so "PHOTOSHP.v7.exe" is compared as "PHOTOSHP", while the full spelling
// "photoshop" is no match.
TEST(HostRecognition, BaseNameBeforeTheFirstDot) {
    struct Case {
        const char* path;
        HostKind kind;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Adobe\\Photoshop\\Photoshp.exe", HostKind::Photoshop},
        {"C:\\Corel\\Photo 5.0\\PHOTOPNT.EXE", HostKind::PhotoPaint},  // the dot in the folder does not cut the name
        {"D:\\PSP\\psp.exe", HostKind::PaintShopPro},
        {"psp.exe", HostKind::PaintShopPro},
        {"C:\\Tools\\photoshop.exe", HostKind::None},
        {"C:\\psp.dir\\paint.exe", HostKind::None},
        {"C:\\Hosts\\PHOTOSHP.v7.exe", HostKind::Photoshop},
        {"", HostKind::None},
    };
    for (const Case& c : cases) EXPECT_EQ(hostKindFromPath(c.path), c.kind) << c.path;
}

// Reads the export table from the loaded image, where the addresses in the headers are offsets
// from the module's base. The count of one makes names[0] the only exported name, so an added
// export or a decorated name fails.
TEST(Entry, ModuleNameAndUndecoratedExport) {
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded()) << pluginFile();
    auto* base = reinterpret_cast<const uint8_t*>(plugin.module());
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    EXPECT_STREQ(reinterpret_cast<const char*>(base + exports->Name), "tesselshr.dll");
    ASSERT_EQ(exports->NumberOfNames, 1u);
    auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    EXPECT_STREQ(reinterpret_cast<const char*>(base + names[0]), "ENTRYPOINT");
}

TEST(Entry, SelectorResults) {
    TESSEL_REQUIRE_DISPLAY();
    TestLibrary library;
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded());
    // The record comes from a small host image; no selector called here is the start, so no dialog
    // opens and no filter runs.
    WindowHost host(patternImage(8, 8));
    intptr_t data = 0;
    EXPECT_EQ(plugin.call(7, &host.record(), &data), 0) << "an unknown selector writes 0";
    EXPECT_EQ(plugin.call(5, &host.record(), &data), 0);
    EXPECT_EQ(plugin.call(1, &host.record(), &data), 0);
    EXPECT_EQ(data, 0) << "parameters leaves the data word alone";
    EXPECT_EQ(plugin.call(2, &host.record(), &data), 0);
    EXPECT_NE(data, 0) << "prepare marks the data word";
    // A second prepare with the same word must keep the mark, and any other nonzero value, such as
    // the 77 below, must survive as well.
    intptr_t mark = data;
    plugin.call(2, &host.record(), &data);
    EXPECT_EQ(data, mark);
    intptr_t own = 77;
    plugin.call(2, &host.record(), &own);
    EXPECT_EQ(own, 77) << "a data word the host already holds stays";
    EXPECT_EQ(plugin.call(4, &host.record(), &data), 0);
}

// The result word is filled with 0x1234 beforehand, so an entry that wrote even a 0 would show.
// Record and data are null, which this selector has to accept. The box blocks the call, so a
// second thread reads and closes it.
TEST(Entry, AboutLeavesTheResultAlone) {
    TESSEL_REQUIRE_DISPLAY();
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded());
    std::atomic<bool> seen{false};
    std::string text;
    // Starts as a value that is not null, so that the null expected at the end can only come from
    // asking the box for its owner.
    HWND owner = reinterpret_cast<HWND>(1);
    std::thread user([&] {
        HWND box = nullptr;
        if (waitUntil([&] { return (box = findWindowByCaption("Tessaline About....")) != nullptr; })) {
            seen = true;
            text = dialogText(box, 0xFFFF);
            owner = GetWindow(box, GW_OWNER);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    });
    EXPECT_EQ(plugin.call(0, nullptr, nullptr, 0x1234), 0x1234);
    // text and owner are plain variables written by the thread; they may be read only after the
    // join.
    user.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(text, "Tessaline\nWrite, compile and run your own image filters.\n\nVersion: 1.12\nBuild: 1.907121");
    EXPECT_EQ(owner, nullptr);
}

// Watches for the main dialog during a call that must not show it, and
// cancels it should it appear, so that a failure cannot hang the test.
class NoDialogWatch {
public:
    NoDialogWatch()
        : thread_([this] {
              while (!done_) {
                  if (HWND d = findWindowByCaption("Tessaline 1.1 by Dravikworks - Main Selection Dialog")) {
                      appeared_ = true;
                      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
                  }
                  Sleep(5);
              }
          }) {}
    ~NoDialogWatch() { stop(); }
    // Can be called again, as the destructor does after an explicit stop: a joined thread is no
    // longer joinable. The flag is read after the join, so the last look at the windows counts
    // too.
    bool stop() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return appeared_;
    }

private:
    // Declared before the thread because members are initialised in this order: the thread reads
    // done_ as soon as it starts.
    std::atomic<bool> done_{false}, appeared_{false};
    std::thread thread_;
};

// The library and its current filter are set up before the module is loaded, and the second
// argument of apply is false for a repeat. The sides 21 and 13 differ, so a mix-up of width and
// height would show. Each plane is checked per pixel: an input of 10 must come out as 245.
TEST(Entry, RepeatAppliesTheLastFilterWithoutTheDialog) {
    TESSEL_REQUIRE_DISPLAY();
    TestLibrary library;
    library.add("Invert", kInvert);
    library.setCurrentFilter("Invert");
    TestImage image = patternImage(21, 13);
    WindowHost host(image);
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded());
    NoDialogWatch watch;
    EXPECT_EQ(plugin.apply(host.record(), false), 0);
    host.finish();
    EXPECT_FALSE(watch.stop()) << "the dialog became visible";
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(host.output().at(x, y)[c], 255 - image.at(x, y)[c]) << x << "," << y << " plane " << c;
}

// The current filter names an entry the library does not have. The run must end with -128, the
// cancel result, without falling back to the dialog, and the image must keep its pixels.
TEST(Entry, RepeatWithNothingUsableCancels) {
    TESSEL_REQUIRE_DISPLAY();
    TestLibrary library;
    library.setCurrentFilter("Not in the library");
    TestImage image = patternImage(9, 9);
    WindowHost host(image);
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded());
    NoDialogWatch watch;
    EXPECT_EQ(plugin.apply(host.record(), false), -128);
    host.finish();
    EXPECT_FALSE(watch.stop());
    EXPECT_EQ(host.output().pixels, image.pixels);
}

// The library is set up as in the repeat that returns 0, so the refusal comes from the image mode
// and not from a missing filter.
TEST(Entry, NonRgbImageIsRefusedAfterTheDialog) {
    TESSEL_REQUIRE_DISPLAY();
    TestLibrary library;
    library.add("Invert", kInvert);
    library.setCurrentFilter("Invert");
    WindowHost host(patternImage(9, 9));
    host.record().imageMode = 1;  // grayscale
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded());
    NoDialogWatch watch;
    EXPECT_EQ(plugin.apply(host.record(), false), -30101);
}

// The test binary is also run as photoshp.exe, psp.exe and
// "Photo 5.0\\PHOTOPNT.EXE": the module recognises the host by the
// executable's name, and PhotoPaint gets its own sampling rate.
TEST(HostKind, SamplingRateFollowsTheHostExecutable) {
    TESSEL_REQUIRE_DISPLAY();
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Worked out from the running executable's own path, so the same test expects a different rate
    // under each name it is run as.
    HostKind kind = hostKindFromPath(path);
    std::printf("host %s: kind %d\n", path, static_cast<int>(kind));
    TestLibrary library;
    library.add("Invert", kInvert);
    library.setCurrentFilter("Invert");
    WindowHost host(patternImage(600, 300));
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.loaded());
    // Button 91 is clicked until the text of control 110 shows a scale of 1:2, the scale the
    // expected rates belong to.
    runWithDialog(plugin, host, [&](HWND d) {
        while (dialogText(d, 110) != "1:2") click(d, 91);
        // The rate is 2 * 65536 = 131072 for other hosts and 2 * 65537 = 131074 for PhotoPaint. It
        // is polled, as the host may see the new rate only some time after the click.
        EXPECT_TRUE(waitUntil([&] { return host.lastRate == (kind == HostKind::PhotoPaint ? 2 * 65537 : 2 * 65536); }))
            << "rate " << host.lastRate;
        // Leaves through the dialog's Cancel button; the result of the run is not looked at, only
        // the rate seen before.
        click(d, 2);
    });
}

}  // namespace
}  // namespace tessel::testing
