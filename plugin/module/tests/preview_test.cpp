// User stories of the preview: centring and dragging limits, the debounce,
// an endless filter stopped by the time limit or by the user's next action,
// a faulting filter, and a failing advanceState; the host always survives
// and the dialog stays usable.
#include <gtest/gtest.h>

#include <windows.h>

#include "module/tests/dialog_driver.h"

namespace tessel::testing {
namespace {

constexpr char kInvert[] = "R = 255 - r; G = 255 - g; B = 255 - b + ctl(0) - ctl(0);";
constexpr char kEndless[] = "while (1) { R = r; }";
constexpr char kFaulting[] = "mcx86 { 0xA1, 0, 0, 0, 0 }";  // mov eax, [0]
constexpr char kTimeLimit[] = "Time Limit Exceeded";

COLORREF pixelAt(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

// Whether the window shows any pixel of that colour.
bool shows(HWND window, COLORREF colour) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    bool found = false;
    for (int y = 0; y < client.bottom && !found; ++y)
        for (int x = 0; x < client.right && !found; ++x) found = GetPixel(dc, x, y) == colour;
    ReleaseDC(window, dc);
    return found;
}

// Waits until no new picture has come for a little over one debounce
// period plus a timer tick, with room for a busy machine; the number of pictures then.
int quietDisplays(WindowHost& host) {
    int seen = host.displays;
    for (;;) {
        DWORD start = GetTickCount();
        bool changed = !waitUntil([&] { return host.displays != seen || GetTickCount() - start > 2500; }, 8000) ||
                       host.displays != seen;
        if (!changed) return seen;
        seen = host.displays;
    }
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (set DISPLAY, e.g. to an Xvfb server)";
        ASSERT_TRUE(plugin.loaded());
    }
    void use(const char* name, const char* source) {
        library.add(name, source);
        library.setCurrentFilter(name);
    }
    TestLibrary library;
    LoadedPlugin plugin;
};

TEST_F(Preview, SmallImageIsCentredAndDoesNotDrag) {
    use("Invert", kInvert);
    TestImage image = patternImage(100, 80);
    WindowHost host(image);
    runWithDialog(plugin, host, [&](HWND d) {
        HWND preview = GetDlgItem(d, 100);
        ASSERT_TRUE(waitUntil([&] { return host.filteredDisplays > 0; }));
        RECT client;
        GetClientRect(preview, &client);
        int ox = (client.right - 1 - 99) / 2, oy = (client.bottom - 1 - 79) / 2;
        const uint8_t* p = image.at(0, 0);
        COLORREF inverted = RGB(255 - p[0], 255 - p[1], 255 - p[2]);
        EXPECT_EQ(pixelAt(preview, ox, oy), inverted);
        EXPECT_EQ(pixelAt(preview, ox - 1, oy), RGB(192, 192, 192));
        EXPECT_EQ(pixelAt(preview, ox, oy - 1), RGB(192, 192, 192));
        SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60));
        SendMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20));
        SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(10, 20));
        quietDisplays(host);
        EXPECT_EQ(host.record().outRect.left, 0);
        EXPECT_EQ(host.record().outRect.top, 0);
        EXPECT_EQ(pixelAt(preview, ox, oy), inverted) << "the filtered picture is back where it was";
        click(d, 2);
    });
}

TEST_F(Preview, DraggingStopsAtTheImageEdge) {
    use("Invert", kInvert);
    WindowHost host(patternImage(1000, 300));
    runWithDialog(plugin, host, [&](HWND d) {
        HWND preview = GetDlgItem(d, 100);
        while (dialogText(d, 110) != "1:4") click(d, 91);
        SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
        for (int k = 0; k < 20; ++k)
            SendMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100 - 50 * (k + 1), 10));
        SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(-900, 10));
        quietDisplays(host);
        EXPECT_EQ(host.record().outRect.right, 1000 / 4 - 1) << "the last column sits at the view's right edge";
        EXPECT_EQ(host.lastRate, 4 * 65536);
        click(d, 2);
    });
}

TEST_F(Preview, TwoQuickChangesGiveOneRender) {
    use("Invert", kInvert);
    WindowHost host(patternImage(50, 50));
    runWithDialog(plugin, host, [&](HWND d) {
        ASSERT_TRUE(waitUntil([&] { return host.filteredDisplays > 0; }));
        int before = quietDisplays(host);
        scroll(d, 1, 1);
        scroll(d, 1, 1);
        EXPECT_EQ(quietDisplays(host), before + 1);
        click(d, 93);  // Filtering off: the plain picture
        int filtered = host.filteredDisplays;
        quietDisplays(host);
        EXPECT_EQ(host.filteredDisplays, filtered);
        click(d, 2);
    });
}

TEST_F(Preview, EndlessFilterStopsAtTheNextUserAction) {
    use("Endless", kEndless);
    WindowHost host(patternImage(40, 40));
    runWithDialog(plugin, host, [&](HWND d) {
        HWND preview = GetDlgItem(d, 100);
        // Once the render runs, a command waiting in the queue (one the
        // dialog ignores) ends it at the loop check's next look.
        // (Nothing asks the host for pixels before the first render.)
        ASSERT_TRUE(waitUntil([&] { return host.requests > 0; }));
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(110, 0), 0);
        ASSERT_TRUE(waitUntil([&] { return host.displays > 0; }, 14000)) << "stopped well before the limit";
        EXPECT_TRUE(shows(preview, RGB(255, 0, 0))) << kTimeLimit;
        saveScreenshot(d, "time_limit");
        click(d, 503);  // the dialog still answers
        EXPECT_TRUE(checked(d, 503));
        click(d, 2);
    });
}

TEST_F(Preview, EndlessFilterStopsAfterFifteenSeconds) {
    use("Endless", kEndless);
    WindowHost host(patternImage(40, 40));
    DWORD start = GetTickCount();
    DWORD stopped = 0;
    runWithDialog(plugin, host, [&](HWND d) {
        ASSERT_TRUE(waitUntil([&] { return host.displays > 0; }, 30000));
        stopped = GetTickCount() - start;
        EXPECT_TRUE(shows(GetDlgItem(d, 100), RGB(255, 0, 0))) << kTimeLimit;
        click(d, 2);
    });
    EXPECT_GE(stopped, 15000u);
    EXPECT_LT(stopped, 25000u);
}

TEST_F(Preview, FaultingFilterIsReportedAndTheDialogGoesOn) {
#ifdef _WIN64
    // The run driver tests fault raw x86-64 code; here the fault needs a filter the plug-in loads.
    GTEST_SKIP() << "the faulting filter is an mcx86 block, which only the 32-bit plug-in runs";
#endif
    use("Fault", kFaulting);
    WindowHost host(patternImage(30, 30));
    int16_t result = runWithDialog(plugin, host, [&](HWND d) {
        std::string text = answerBox("Tessaline Error", IDOK);
        EXPECT_NE(text.find("access violation"), std::string::npos) << text;
        scroll(d, 1, 1);  // the next change renders again
        EXPECT_NE(answerBox("Tessaline Error", IDOK), "<no box>");
        EXPECT_EQ(dialogText(d, 301), "1");
        post(d, 1);  // OK: the final run faults too
        EXPECT_NE(answerBox("Tessaline Error", IDOK).find("access violation"), std::string::npos);
    });
    EXPECT_EQ(result, -128) << "the host undoes a half-done image";
}

TEST_F(Preview, FailingAdvanceStateShowsItsBox) {
    use("Invert", kInvert);
    WindowHost host(patternImage(30, 30));
    host.failAdvance(-108);
    runWithDialog(plugin, host, [&](HWND d) {
        EXPECT_EQ(answerBox("Filter Error", IDOK),
                  "Error -108 in advanceState!\nInternal error - please report to the authors!");
        EXPECT_EQ(host.displays, 0);
        click(d, 2);
    });
}

TEST_F(Preview, GreyImageIsShownUnfilteredAndRefusedAfterOk) {
    use("Invert", kInvert);
    WindowHost host(patternImage(30, 20, 1));
    host.record().imageMode = 1;  // grayscale, one plane
    int16_t result = runWithDialog(plugin, host, [&](HWND d) {
        ASSERT_TRUE(waitUntil([&] { return host.displays > 0; }));
        scroll(d, 1, 1);
        quietDisplays(host);
        EXPECT_EQ(host.filteredDisplays, 0) << "the filter reads three channels: it does not run";
        click(d, 1);
    });
    EXPECT_EQ(result, -30101);
}

}  // namespace
}  // namespace tessel::testing
