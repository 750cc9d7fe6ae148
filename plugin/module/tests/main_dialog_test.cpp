// User stories of the main selection dialog, run on the real module: the
// template, picking and applying a filter, sliders, fields and the line
// edit, check boxes, colours, coordinates, zoom, Remove.., Reset, a new
// name, and the last state that OK and Cancel write.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "files/library.h"
#include "files/settings.h"
#include "module/tests/dialog_driver.h"

namespace tessel::testing {
namespace {

// Here ctl() reads a slider, chk(2) the third check box and sel(0) the index of the selector
// entry. With the box on and entry 2 chosen, blue rises by 40 + 3 * 2 = 46. shifted() repeats this
// arithmetic, so the two must change together.
constexpr char kShift[] = "R = r + ctl(0); G = g + ctl(1); B = b + 40 * chk(2) + 3 * sel(0);";
// Ignores the input pixel and fills the whole output with colour 0, so a test can read the stored
// colour back from any one pixel.
constexpr char kColour[] = "R = clr(0, 0); G = clr(0, 1); B = clr(0, 2);";
// Writes the coordinate itself into red and green, so one output pixel tells which image point was
// set. The 60 x 40 test image keeps both numbers within a byte.
constexpr char kPoint[] = "R = cdp(0, 0); G = cdp(0, 1); B = 7;";

// Slider 1 0..255, slider 2 -100..100, check box 3 on, two colours, one coordinate.
void shiftControls(FilterState& state) {
    FilterDefinition& def = state.definition;
    def.controls[0] = ControlSlot{"Red:", 1, 0, 255};
    def.controls[1] = ControlSlot{"Green:", 1, -100, 100};
    def.controls[2].enabled = 0;
    // Check boxes count from 1 and their slots run downwards: box 1 is slot 15 and box 3 is slot
    // 13. The filter source counts from 0, so the same box is chk(2) there.
    def.controls[checkBoxSlot(3)] = ControlSlot{"Blue", 1, 0, 1};
    def.colourCount = 2;
    def.coordinateCount = 1;
    def.controls[kSelectorSlot].enabled = 1;
    // Each line becomes one entry of the selector, three in all. The blanks before "Third" are
    // there for the test that expects them to be skipped.
    std::strcpy(def.selectorText, "First\r\nSecond\r\n  Third");
    // The defaults differ from the stored values 5 and 0 set below, so a test can tell Reset from
    // a plain reload.
    def.defaultValues[0] = 12;
    def.defaultValues[1] = -7;
    state.settings.ControlValues[0] = 5;
    state.settings.ControlValues[1] = 0;
}

// GoogleTest builds a new fixture for each test, so the tests share no library, module object or
// host. A test may change the current filter or add others, then runs the dialog through
// runWithDialog and afterwards checks the host's output and the stored state.
class MainDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so without a display the tests
        // count as skipped and not as failed.
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (set DISPLAY, e.g. to an Xvfb server)";
        library.add("Shift", kShift, shiftControls);
        library.add("Colour", kColour, [](FilterState& s) { s.definition.colourCount = 2; });
        library.add("Point", kPoint, [](FilterState& s) { s.definition.coordinateCount = 1; });
        // The dialog opens with this filter unless a test names another one before it calls
        // runWithDialog.
        library.setCurrentFilter("Shift");
        ASSERT_TRUE(plugin.loaded());
    }

    // The image after the filter with slider values a, b, check box 3 and the selector entry.
    TestImage shifted(int a, int b, bool check, int entry) const {
        TestImage out = image;
        // Pixels are three bytes each, red first, so the loop steps by 3 and covers the picture
        // without regard to rows.
        for (size_t i = 0; i < out.pixels.size(); i += 3) {
            // The sum is limited as an int before it is narrowed: 250 + 100 = 350 gives 255, where
            // a bare cast would wrap to 94.
            auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
            out.pixels[i] = clamp(out.pixels[i] + a);
            out.pixels[i + 1] = clamp(out.pixels[i + 1] + b);
            out.pixels[i + 2] = clamp(out.pixels[i + 2] + (check ? 40 : 0) + 3 * entry);
        }
        return out;
    }

    // Reads the state that closing the dialog wrote, and sets lastName as a side effect. lastName
    // is therefore empty or out of date until this has been called after the run in question.
    FilterSettings lastState() {
        FilterSettings settings;
        MainDialogFields fields;
        ReadLastState(library.context(), settings, fields);
        lastName = fields.filterListText;
        return settings;
    }

    TestLibrary library;
    LoadedPlugin plugin;
    TestImage image = patternImage(60, 40);
    // Members are built in the order they are declared, so image has to stand before the host that
    // is made from it.
    WindowHost host{image};
    std::string lastName;
};

TEST_F(MainDialog, TemplateControlsAndTexts) {
    struct Control {
        int id;
        const char* cls;
        const char* text;
    };
    // The expected texts mix fixed captions with what shiftControls set: "Red:", "Green:" and
    // "Blue" replace a control's own text, while slots without a name show a numbered one such as
    // "Slider 3:" or "Check 1".
    const Control controls[] = {
        {100, "FilterPreview", ""},   {91, "Button", "&+"},
        {92, "Button", "&-"},         {110, "Static", "1:1"},
        {93, "Button", "&Filtering"}, {600, "Static", "Se&lector:"},
        {601, "ComboBox", "First"},   {610, "Button", "Reset"},
        {101, "Static", "Red:"},      {102, "Static", "Green:"},
        {103, "Static", "Slider 3:"}, {201, "msctls_trackbar32", ""},
        {301, "LINEEDIT", "5"},       {400, "Static", "C&ust.Colors:"},
        {401, "Button", "Col1"},      {406, "Button", "Col6"},
        {501, "Button", "Check 1"},   {503, "Button", "Blue"},
        {801, "Button", "1"},         {806, "Button", "6"},
        {130, "ComboBox", "Shift"},   {131, "Button", "&Edit.."},
        {132, "Button", "&Remove.."}, {10, "Button", "&About.."},
        {12, "Button", "&Help"},      {1, "Button", "&OK"},
        {2, "Button", "&Cancel"},
    };
    std::string shot;
    runWithDialog(plugin, host, [&](HWND d) {
        char caption[128] = {};
        GetWindowTextA(d, caption, sizeof caption);
        EXPECT_STREQ(caption, kMainCaption);
        for (const Control& c : controls) {
            HWND control = GetDlgItem(d, c.id);
            ASSERT_NE(control, nullptr) << "control " << c.id;
            char cls[64] = {};
            GetClassNameA(control, cls, sizeof cls);
            // Window class names do not depend on case in Windows, so the comparison ignores it
            // too.
            EXPECT_STRCASEEQ(cls, c.cls) << "control " << c.id;
            EXPECT_EQ(dialogText(d, c.id), c.text) << "control " << c.id;
        }
        // Places in dialog units, as the dialog maps them.
        struct Place {
            int id;
            RECT units;
        };
        // Each rectangle is left, top, right, bottom. A bottom of 0, as for combo box 130, means
        // that the height is not compared. The right edge is not compared for any of them.
        const Place places[] = {{100, {6, 21, 134, 149}},    {208, {178, 147, 294, 163}}, {308, {295, 147, 316, 159}},
                                {406, {291, 168, 305, 180}}, {130, {3, 178, 121, 0}},     {2, {276, 220, 316, 234}}};
        for (const Place& p : places) {
            RECT expected = p.units;
            // Dialog units depend on the dialog's font, so the dialog itself converts them to
            // pixels. Fixed pixel numbers would hold for one font only.
            MapDialogRect(d, &expected);
            RECT actual;
            GetWindowRect(GetDlgItem(d, p.id), &actual);
            // GetWindowRect gives screen coordinates. The rectangle is passed as two points and
            // moved into the dialog's client area, where MapDialogRect's result lies.
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, expected.left) << "control " << p.id;
            EXPECT_EQ(actual.top, expected.top) << "control " << p.id;
            if (p.units.bottom) {
                EXPECT_EQ(actual.bottom, expected.bottom) << "control " << p.id;
            }
        }
        EXPECT_TRUE(enabled(d, 201) && enabled(d, 202) && !enabled(d, 203));
        EXPECT_TRUE(enabled(d, 402) && !enabled(d, 403)) << "two colours";
        EXPECT_TRUE(enabled(d, 801) && !enabled(d, 802)) << "one coordinate";
        EXPECT_TRUE(checked(d, 93)) << "Filtering starts on";
        EXPECT_TRUE(enabled(d, 1));
        EXPECT_EQ(SendDlgItemMessageA(d, 601, CB_GETCOUNT, 0, 0), 3);
        // The preview is filled some time after the dialog opens, so the screenshot waits for a
        // filtered picture.
        waitUntil([&] { return host.filteredDisplays > 0; });
        shot = saveScreenshot(d, "main_dialog");
        click(d, 2);
    });
    EXPECT_GT(host.filteredDisplays, 0) << "the preview showed the filtered picture";
    std::printf("screenshot: %s\n", shot.c_str());
}

TEST_F(MainDialog, SlidersByNotificationAndTypedValuesThenOk) {
    int16_t result = runWithDialog(plugin, host, [&](HWND d) {
        scroll(d, 1, 3);  // page down: 5 + 255 / 8
        EXPECT_EQ(dialogText(d, 301), "36");
        scroll(d, 1, 5, 250);  // thumb track
        scroll(d, 1, 3);       // from 250 it stops at 255
        EXPECT_EQ(dialogText(d, 301), "255");
        // One page up from 255. The page is 255 / 8 = 31 in whole numbers, so the field shows 255
        // - 31 = 224.
        scroll(d, 1, 2);
        EXPECT_EQ(dialogText(d, 301), "224");
        // Code 6 jumps to the low end of the range and code 7, further down, to the high end,
        // whatever the position was before.
        scroll(d, 1, 6);
        EXPECT_EQ(dialogText(d, 301), "0");
        scroll(d, 1, 0);  // line up at lo stays
        EXPECT_EQ(dialogText(d, 301), "0");
        scroll(d, 1, 7);
        EXPECT_EQ(dialogText(d, 301), "255");
        // From here the trackbar is read as well as the field, since the two have to agree
        // whichever of them was changed.
        scroll(d, 1, 4, 100);
        EXPECT_EQ(trackbarPosition(d, 1), 100);
        setText(d, 302, "500");  // clamped to hi, slider follows
        EXPECT_EQ(dialogText(d, 302), "100");
        EXPECT_EQ(trackbarPosition(d, 2), 100);
        setText(d, 302, "-30");
        EXPECT_EQ(trackbarPosition(d, 2), -30);
        setText(d, 302, "x");  // not a number: 0
        EXPECT_EQ(dialogText(d, 302), "0");
        // This and the 100 above are the slider values that OK must apply and store, as the checks
        // after the run expect.
        setText(d, 302, "-20");
        click(d, 501);  // check box 1 is slot 15: not used by this filter
        click(d, 503);  // check box 3 (slot 13) on
        EXPECT_EQ(dialogText(d, 601), "First");
        // A selection made by message sends no CBN_SELCHANGE to the parent, so the test sends the
        // notification itself, as a user's choice would.
        SendDlgItemMessageA(d, 601, CB_SETCURSEL, 2, 0);
        notify(d, 601, CBN_SELCHANGE);
        EXPECT_EQ(dialogText(d, 601), "Third") << "leading blanks of an entry are skipped";
        click(d, 1);
    });
    EXPECT_EQ(result, 0);
    // Entry 2 and the check box raise blue by 40 + 6 = 46. Every byte of the output is compared,
    // not a sample.
    TestImage expected = shifted(100, -20, true, 2);
    EXPECT_EQ(host.output().pixels, expected.pixels);
    FilterSettings state = lastState();
    EXPECT_EQ(lastName, "Shift");
    EXPECT_EQ(state.ControlValues[0], 100);
    EXPECT_EQ(state.ControlValues[1], -20);
    // The box is stored as ticked although shiftControls leaves slot 15 alone and kShift does not
    // read it.
    EXPECT_EQ(state.ControlValues[15], 1);
    EXPECT_EQ(state.ControlValues[13], 1);
    // Slot 10 holds the index of the selector entry, counted from 0, so "Third" is 2.
    EXPECT_EQ(state.ControlValues[10], 2);
}

TEST_F(MainDialog, LineEditArrowKeysStepTheSlider) {
    runWithDialog(plugin, host, [&](HWND d) {
        HWND field = GetDlgItem(d, 302);
        // The answer makes the dialog manager hand arrow keys to the field. Without it they would
        // move the focus to another control.
        EXPECT_EQ(SendMessageA(field, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
        SendMessageA(field, WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(dialogText(d, 302), "1");
        SendMessageA(field, WM_KEYDOWN, VK_RIGHT, 0);
        EXPECT_EQ(trackbarPosition(d, 2), 2);
        {
            // The inner block limits Shift to this one key press. The step is 200 / 8 = 25, so the
            // value goes from 2 to 27.
            HeldKeys shift(d, {VK_SHIFT, VK_LSHIFT});
            SendMessageA(field, WM_KEYDOWN, VK_UP, 0);  // by (100 - -100) / 8
        }
        EXPECT_EQ(dialogText(d, 302), "27");
        setText(d, 302, "-100");
        SendMessageA(field, WM_KEYDOWN, VK_DOWN, 0);  // at lo nothing moves
        SendMessageA(field, WM_KEYDOWN, VK_LEFT, 0);
        EXPECT_EQ(dialogText(d, 302), "-100");
        // Other keys edit the field as usual; what they make is read whole.
        SendMessageA(field, EM_SETSEL, 0, 0);
        // With the caret at the front the text becomes "7-100". It is not read as far as it makes
        // sense but taken as 0, and the field is rewritten.
        SendMessageA(field, WM_CHAR, '7', 0);
        EXPECT_EQ(dialogText(d, 302), "0") << "7-100 is no number";
        // The caret goes behind the "0", so typing 4 gives "04". The value is valid, so the text
        // stays as typed while the slider moves to 4.
        SendMessageA(field, EM_SETSEL, 1, 1);
        SendMessageA(field, WM_CHAR, '4', 0);
        EXPECT_EQ(dialogText(d, 302), "04");
        EXPECT_EQ(trackbarPosition(d, 2), 4);
        // The value left here is -100 after clamping, and it is what the check after Cancel looks
        // for.
        setText(d, 302, "-1007");
        EXPECT_EQ(dialogText(d, 302), "-100") << "clamped to lo";
        click(d, 2);
    });
    EXPECT_EQ(lastState().ControlValues[1], -100) << "Cancel writes the last state";
}

TEST_F(MainDialog, PickingAFilterFromTheListAndANewName) {
    int16_t result = runWithDialog(plugin, host, [&](HWND d) {
        HWND list = GetDlgItem(d, 130);
        // The WPARAM of -1 starts the search at the top of the list. The message matches the
        // beginning of an entry, so a new filter whose name starts with "Colour" could be found
        // instead.
        SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Colour"));
        notify(d, 130, CBN_SELCHANGE);
        EXPECT_TRUE(enabled(d, 1));
        EXPECT_TRUE(enabled(d, 402) && !enabled(d, 403));
        SetWindowTextA(list, "Brand new");
        notify(d, 130, CBN_EDITCHANGE);
        EXPECT_FALSE(enabled(d, 1)) << "a name not in the list disables OK";
        SetWindowTextA(list, "colour");  // the list matches without regard to case
        notify(d, 130, CBN_EDITCHANGE);
        EXPECT_TRUE(enabled(d, 1));
        // The exact spelling is put back because lastName is compared with regard to case after
        // the run.
        SetWindowTextA(list, "Colour");
        notify(d, 130, CBN_EDITCHANGE);
        click(d, 1);
    });
    EXPECT_EQ(result, 0);
    // Called only to set lastName; the settings it returns are not needed.
    lastState();
    EXPECT_EQ(lastName, "Colour");
}

// Choosing another filter saves the values shown for the one that was loaded
// and leaves the chosen one's stored values as they were, also when the list
// shows the new name before it tells the dialog (as after CB_SELECTSTRING).
TEST_F(MainDialog, EachFilterKeepsItsOwnStoredValues) {
    library.add("Other", kShift, [](FilterState& s) {
        // This has to come first, since it stores 5 in the slot that the next line sets to 77.
        shiftControls(s);
        s.settings.ControlValues[0] = 77;
    });
    runWithDialog(plugin, host, [&](HWND d) {
        // Typed but not confirmed with OK. Switching filters must still save 30, and under
        // "Shift".
        setText(d, 301, "30");
        HWND list = GetDlgItem(d, 130);
        SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Other"));
        notify(d, 130, CBN_SELCHANGE);
        // Had the dialog taken the list's text as the filter being left, 30 would have been stored
        // under "Other" and this field would not show 77.
        EXPECT_EQ(dialogText(d, 301), "77");
        setText(d, 130, "Shi");  // a name being typed
        notify(d, 130, CBN_EDITCHANGE);
        click(d, 2);
    });
    // Loads the filter from the library again, so the checks see what was stored and not what the
    // dialog held in memory.
    auto stored = [&](const char* name) {
        FilterState state;
        EXPECT_EQ(LoadFilter(library.context(), state, name, true), 0);
        return state.settings.ControlValues[0];
    };
    EXPECT_EQ(stored("Shift"), 30);
    EXPECT_EQ(stored("Other"), 77);
    // The half-typed name is kept as the current one although no filter is called that and the
    // dialog was cancelled.
    EXPECT_EQ(library.readSetting("CurrentFilterName"), "Shi");
}

TEST_F(MainDialog, ColoursThroughTheHostPicker) {
    library.setCurrentFilter("Colour");
    // Windows keeps red in the lowest byte of a colour and blue in the third, so this value is red
    // 0, green 0, blue 255.
    host.pickedColour = 0x00FF0000;  // pure blue
    int16_t result = runWithDialog(plugin, host, [&](HWND d) {
        click(d, 401);
        EXPECT_EQ(host.colourRequests, 1);
        click(d, 403);  // beyond colourCount: nothing
        EXPECT_EQ(host.colourRequests, 1);
        click(d, 1);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.lastPrompt, " Tessaline: Select Color");
    EXPECT_EQ(lastState().colours[0], 0x00FF0000u);
    // kColour copies the picked colour into the output: index 2 is blue and gives 255, index 0 is
    // red and gives 0.
    EXPECT_EQ(host.output().at(0, 0)[2], 255);
    EXPECT_EQ(host.output().at(0, 0)[0], 0);
}

TEST_F(MainDialog, ShiftClickPicksAColourFromThePreview) {
    library.setCurrentFilter("Colour");
    runWithDialog(plugin, host, [&](HWND d) {
        HWND preview = GetDlgItem(d, 100);
        // The colour is taken from the picture in the preview, so there must be one before the
        // click.
        waitUntil([&] { return host.displays > 0; });
        {
            HeldKeys shift(d, {VK_SHIFT, VK_LSHIFT});
            click(d, 402);
        }
        EXPECT_EQ(host.colourRequests, 0) << "Shift picks from the preview instead";
        // The preview shows the 60 x 40 image at 1:1, centred.
        RECT client;
        GetClientRect(preview, &client);
        // The window position of the image's top left pixel. With a client width of 201, ox is
        // (201 - 1 - 59) / 2 = 70, so a click at ox + 10 = 80 hits image column 10.
        int ox = (client.right - 1 - 59) / 2, oy = (client.bottom - 1 - 39) / 2;
        SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ox + 10, oy + 3));
        SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(ox + 10, oy + 3));
        click(d, 2);
    });
    const uint8_t* p = image.at(10, 3);
    // Builds the expected value with red lowest, as the settings store it. Widening each byte to
    // 32 bits first keeps the shifts unsigned.
    EXPECT_EQ(lastState().colours[1], uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16);
}

TEST_F(MainDialog, RightClickSetsTheCoordinateAndCtrlClearsIt) {
    library.setCurrentFilter("Point");
    int16_t result = runWithDialog(plugin, host, [&](HWND d) {
        HWND preview = GetDlgItem(d, 100);
        RECT client;
        GetClientRect(preview, &client);
        int ox = (client.right - 1 - 59) / 2, oy = (client.bottom - 1 - 39) / 2;
        ASSERT_TRUE(waitUntil([&] { return host.displays > 0; })) << "the user sees the picture first";
        SendMessageA(preview, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(ox + 20, oy + 9));
        EXPECT_TRUE(checked(d, 801)) << "one coordinate: the index comes back to 0";
        click(d, 1);
    });
    EXPECT_EQ(result, 0);
    // The filter receives image coordinates: the click at ox + 20 arrives as 20, free of the
    // preview's offset.
    EXPECT_EQ(host.output().at(0, 0)[0], 20);
    EXPECT_EQ(host.output().at(0, 0)[1], 9);

    // The second run starts from the settings the first OK stored, so the point (20, 9) is there
    // to be cleared. A new host keeps the first output out of the check.
    WindowHost again(image);
    result = runWithDialog(plugin, again, [&](HWND d) {
        SendMessageA(GetDlgItem(d, 100), WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(30, 30));
        click(d, 1);
    });
    EXPECT_EQ(result, 0);
    // A channel cannot go below 0, so the -1 ends up as 0 in the output. Had the point survived,
    // red would be 20.
    EXPECT_EQ(again.output().at(0, 0)[0], 0) << "cdp of a cleared point is -1";
}

TEST_F(MainDialog, ZoomStepsAndTheirLimits) {
    // Wider than the preview, so the picture opens scaled down and the fit scale reads "1:" and
    // some number.
    TestImage big = patternImage(700, 300);
    WindowHost wide(big);
    runWithDialog(plugin, wide, [&](HWND d) {
        std::string fit = dialogText(d, 110);
        EXPECT_EQ(fit.substr(0, 2), "1:");
        click(d, 92);
        EXPECT_EQ(dialogText(d, 110), fit) << "zoom out stops at the fit scale";
        {
            // With Shift the plus button goes straight to 1:1 from whatever scale the fit gave.
            HeldKeys shift(d, {VK_SHIFT, VK_LSHIFT});
            click(d, 91);
        }
        EXPECT_EQ(dialogText(d, 110), "1:1");
        click(d, 91);
        EXPECT_EQ(dialogText(d, 110), "2:1");
        // In steps of one, twelve clicks from 2:1 would reach 14:1, so the text shows that the
        // zoom stops at 10:1.
        for (int k = 0; k < 12; ++k) click(d, 91);
        EXPECT_EQ(dialogText(d, 110), "10:1");
        // The rate is a fixed-point number with 65536 for 1:1, so 10:1 asks for 65536 / 10 = 6553.
        // The request follows the click with a delay, hence the wait.
        EXPECT_TRUE(waitUntil([&] { return wide.lastRate == 65536 / 10; })) << "the host is asked at 10:1";
        click(d, 2);
    });
    // The 0 makes a host that offers no sampling. The dialog then has no scale to show and turns
    // both zoom buttons off.
    WindowHost plain(image, 0);
    runWithDialog(plugin, plain, [&](HWND d) {
        EXPECT_EQ(dialogText(d, 110), "N/A");
        EXPECT_FALSE(enabled(d, 91) || enabled(d, 92));
        click(d, 2);
    });
    EXPECT_EQ(plain.lastRate, 65536) << "without sampling the preview stays at 1:1";
}

TEST_F(MainDialog, RemoveResetAndAbout) {
    runWithDialog(plugin, host, [&](HWND d) {
        setText(d, 302, "55");
        // Slider 1 goes from the stored 5 to 12 and slider 2 from the typed 55 to -7, so the
        // values come from defaultValues and not from the last load.
        click(d, 610);  // Reset: the defaults
        EXPECT_EQ(dialogText(d, 301), "12");
        EXPECT_EQ(dialogText(d, 302), "-7");
        // Posted and not sent: a sent message would return only once the box was closed, and this
        // same thread has to answer it.
        post(d, 10);
        // Ten characters are the nine of the name and the line break, so the rest of the text may
        // change freely.
        EXPECT_EQ(answerBox("Tessaline About....", IDOK).substr(0, 10), "Tessaline\n");
        post(d, 132);
        // The answer No must leave the filter in place and OK usable, which the next line checks
        // before the question is asked again.
        EXPECT_EQ(answerBox("Tessaline", IDNO), "Do you really want to delete the filter \"Shift\" ?");
        EXPECT_TRUE(enabled(d, 1));
        post(d, 132);
        answerBox("Tessaline", IDYES);
        // Removing the loaded filter leaves no name in the field, and with nothing to apply OK is
        // off.
        EXPECT_EQ(dialogText(d, 130), "");
        EXPECT_FALSE(enabled(d, 1));
        EXPECT_EQ(
            SendDlgItemMessageA(d, 130, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Shift")),
            CB_ERR);
        click(d, 2);
    });
    // The removal is checked in the library as well as in the list, and it stands although the
    // dialog was closed with Cancel.
    EXPECT_FALSE(library.holds("Shift"));
    EXPECT_TRUE(library.holds("Colour"));
}

// A stored source of 16383 characters is more than Compile takes from the
// field: it is refused whole with a message, never compiled cut short.
TEST_F(MainDialog, CompileRefusesASourceLongerThanItTakes) {
    // The statement is 12 characters long and is padded with 16371 blanks to 16383, one more than
    // the limit of 16382 that the message names.
    std::string source = "R = 255 - r;" + std::string(16383 - 12, ' ');
    library.add("Long", source.c_str());
    library.setCurrentFilter("Long");
    runWithDialog(plugin, host, [&](HWND d) {
        post(d, 131);
        HWND code = nullptr;
        // The lambda assigns to code on each try, so after the wait it holds the window that was
        // found.
        ASSERT_TRUE(waitUntil([&] { return (code = findWindowByCaption("Tessaline 1.1 - Code definition: Long")); }));
        EXPECT_TRUE(enabled(code, 1));
        post(code, 203);
        EXPECT_EQ(answerBox("Tessaline Error", IDOK),
                  "The source is longer than 16382 characters!\nPlease shorten it before compiling.");
        EXPECT_EQ(SendDlgItemMessageA(code, 120, LB_GETCOUNT, 0, 0), 0) << "nothing was compiled";
        EXPECT_TRUE(enabled(code, 1)) << "the stored code still belongs to the stored source";
        // The code window was opened from the main dialog, so it is closed first.
        click(code, 2);
        click(d, 2);
    });
}

TEST_F(MainDialog, StoredValuesBeyondTheControlsAreClamped) {
    // Each value here lies outside what the dialog can show, and the checks below state what it
    // makes of them.
    library.add("Forged", kShift, [](FilterState& s) {
        FilterDefinition& def = s.definition;
        // Both counts exceed the six buttons each row has. All six must be enabled, with no access
        // beyond them.
        def.colourCount = 99;
        def.coordinateCount = 1000;
        def.controls[0] = ControlSlot{"Wide:", 1, -100000, 100000};
        // The high end lies below the low end, so no value fits. The dialog settles on the low
        // end, 50.
        def.controls[1] = ControlSlot{"Upside down:", 1, 50, -50};
        // With no closing zero the text ends only where the field does, so the reader must stop at
        // its size. Without a line break it makes a single entry.
        std::memset(def.selectorText, 'x', sizeof def.selectorText);  // no end, no line breaks
        s.settings.ControlValues[0] = 2000000;
        // The list has one entry, so index 1000 selects nothing and the combo box reports CB_ERR.
        s.settings.ControlValues[10] = 1000;
    });
    library.setCurrentFilter("Forged");
    runWithDialog(plugin, host, [&](HWND d) {
        for (int id = 401; id <= 406; ++id) EXPECT_TRUE(enabled(d, id)) << id;
        for (int id = 801; id <= 806; ++id) EXPECT_TRUE(enabled(d, id)) << id;
        HWND bar = GetDlgItem(d, 201);
        // The range of 100000 either way is cut to what a signed 16-bit number holds, and the
        // stored 2000000 becomes 32767.
        EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMIN, 0, 0), -32768);
        EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0), 32767);
        EXPECT_EQ(dialogText(d, 301), "32767");
        EXPECT_EQ(dialogText(d, 302), "50") << "an upside-down range holds only lo";
        EXPECT_EQ(SendDlgItemMessageA(d, 601, CB_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(SendDlgItemMessageA(d, 601, CB_GETCURSEL, 0, 0), CB_ERR);
        HWND preview = GetDlgItem(d, 100);
        // Each click sets the current coordinate and moves on to the next, starting over after the
        // sixth. Eight clicks from index 0 end at 8 - 6 = 2, which is button 803.
        for (int k = 0; k < 8; ++k) SendMessageA(preview, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5 + k, 5));
        EXPECT_TRUE(checked(d, 803)) << "eight clicks go round six coordinates";
        click(d, 406);
        click(d, 2);
    });
    EXPECT_EQ(host.colourRequests, 1);
}

TEST_F(MainDialog, OnceParametersWereAskedForTheDialogShowsEveryTime) {
    EXPECT_EQ(runWithDialog(plugin, host,
                            [&](HWND d) {
                                setText(d, 301, "9");
                                click(d, 1);
                            }),
              0);
    // The host's repeat command: no selector 1 this time, but the module
    // remembers that parameters were asked for since it was loaded.
    WindowHost again(image);
    bool shown = false;
    // apply() does not return while the dialog is open, so a second thread plays the user. If no
    // dialog appears, its wait ends and shown stays false.
    std::thread user([&] {
        HWND d = nullptr;
        shown = waitUntil([&] { return (d = findWindowByCaption(kMainCaption)) != nullptr; });
        if (shown) {
            EXPECT_EQ(dialogText(d, 301), "9") << "the filter's settings as stored by OK";
            click(d, 1);
        }
    });
    EXPECT_EQ(plugin.apply(again.record(), false), 0);
    // The join comes before shown is read: the other thread writes it without a lock, and it also
    // uses locals of this test.
    user.join();
    EXPECT_TRUE(shown);
}

TEST_F(MainDialog, CoordinateMarkersBlink) {
    library.setCurrentFilter("Point");
    runWithDialog(plugin, host, [&](HWND d) {
        HWND preview = GetDlgItem(d, 100);
        ASSERT_TRUE(waitUntil([&] { return host.displays > 0; }));
        RECT client;
        GetClientRect(preview, &client);
        int ox = (client.right - 1 - 59) / 2, oy = (client.bottom - 1 - 39) / 2;
        SendMessageA(preview, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(ox + 30, oy + 20));
        // The cross's arm, four pixels left of the point: white and black in turn.
        auto armColour = [&] {
            // Reads the pixel from the window itself, because the markers are drawn over the
            // picture and are not part of what the host delivers. The device context must be
            // released after each read.
            HDC dc = GetDC(preview);
            // The point is at ox + 30, so four pixels to its left is ox + 26.
            COLORREF c = GetPixel(dc, ox + 26, oy + 20);
            ReleaseDC(preview, dc);
            return c;
        };
        // Each phase is waited for by itself, since the test cannot know which one is showing when
        // it starts to look.
        EXPECT_TRUE(waitUntil([&] { return armColour() == RGB(255, 255, 255); }, 5000)) << "white phase";
        EXPECT_TRUE(waitUntil([&] { return armColour() == RGB(0, 0, 0); }, 5000)) << "black phase";
        SendMessageA(preview, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, MAKELPARAM(1, 1));
        // Set back to 0 so that the wait below needs a display made after the point was cleared
        // and is not met by an earlier one.
        host.displays = 0;
        ASSERT_TRUE(waitUntil([&] { return host.displays > 0; }));
        EXPECT_TRUE(waitUntil(
            [&] {
                COLORREF c = armColour();
                // This works only while the test pattern is neither pure white nor pure black at
                // image pixel (26, 20).
                return c != RGB(255, 255, 255) && c != RGB(0, 0, 0);
            },
            3000))
            << "a cleared point has no cross";
        click(d, 2);
    });
}

// A placeable metafile of one filled rectangle over its whole frame
// (0, 0)-(100, 100), one unit per inch.
std::vector<uint8_t> rectangleMetafile(COLORREF fill) {
    // The bytes are written one by one, lowest first, as the format wants them, so no struct
    // packing is involved.
    std::vector<uint8_t> b;
    auto word = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto dword = [&](uint32_t v) {
        word(v & 0xFFFF);
        word(v >> 16);
    };
    dword(0x9AC6CDD7);                                                      // placeable key
    word(0);                                                                // handle
    word(0), word(0), word(100), word(100);                                 // frame
    word(1);                                                                // units per inch
    dword(0);                                                               // reserved
    word(0);                                                                // checksum (not verified)
    // Sizes count 16-bit words: 9 for the header, then records of 7, 4, 7 and 3, which makes 30.
    // The 7 is the longest record. Both numbers must follow if a record is added or changed.
    word(1), word(9), word(0x0300), dword(30), word(1), dword(7), word(0);  // header: 30 words, 1 object
    dword(7), word(0x02FC), word(BS_SOLID), dword(fill), word(0);           // CreateBrushIndirect
    dword(4), word(0x012D), word(0);                                        // SelectObject 0
    // The corners go in reverse order: bottom, right, top, left.
    dword(7), word(0x041B), word(100), word(100), word(0), word(0);         // Rectangle
    dword(3), word(0);                                                      // end
    return b;
}

TEST_F(MainDialog, BackgroundPictureFillsTheDialog) {
    std::string path = library.directory() + "\\back.wmf";
    std::vector<uint8_t> picture = rectangleMetafile(RGB(0, 128, 255));
    // Binary mode keeps bytes of value 10 from being expanded to a line break pair. The unnamed
    // stream closes at the end of the statement, so the file is complete before the dialog opens
    // it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    library.add("Picture", kShift, [&](FilterState& s) {
        std::strncpy(s.definition.backgroundPath, path.c_str(), sizeof s.definition.backgroundPath - 1);
    });
    runWithDialog(plugin, host, [&](HWND d) {
        HWND list = GetDlgItem(d, 130);
        SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Picture"));
        notify(d, 130, CBN_SELCHANGE);
        // The spot is in dialog units like the template and becomes pixels below. If a control is
        // ever placed there, the test would read that control's colour instead.
        RECT spot{60, 212, 61, 213};  // below Remove.., where no control lies
        MapDialogRect(d, &spot);
        auto colourAt = [&] {
            HDC dc = GetDC(d);
            COLORREF c = GetPixel(dc, spot.left, spot.top);
            ReleaseDC(d, dc);
            return c;
        };
        // The dialog repaints after the pick, so the pixel is polled until it takes the
        // rectangle's colour.
        EXPECT_TRUE(waitUntil([&] { return colourAt() == RGB(0, 128, 255); }, 5000)) << std::hex << colourAt();
        saveScreenshot(d, "background_picture");
        click(d, 2);
    });
}

// A background path that names a device (drive Z: reaches the Unix /dev)
// paints the plain dialog and is named in one message, not once a pick.
TEST_F(MainDialog, ARefusedBackgroundPictureIsNamedOnce) {
    library.add("Device", kShift, [&](FilterState& s) {
        std::strncpy(s.definition.backgroundPath, "Z:\\dev\\zero", sizeof s.definition.backgroundPath - 1);
    });
    library.add("Plain", kShift);
    runWithDialog(plugin, host, [&](HWND d) {
        HWND list = GetDlgItem(d, 130);
        auto pick = [&](const char* name) {
            // The selection itself is sent, so the list shows the name before the notification is
            // queued. Only the notification can open a box.
            SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
            // Posted: the box it may open must not block this thread.
            PostMessageA(d, WM_COMMAND, MAKEWPARAM(130, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        };
        pick("Device");
        std::string text = answerBox("Tessaline Error", IDOK);
        // The message has to give both the path and the reason, so the user can tell which picture
        // was refused.
        EXPECT_NE(text.find("Z:\\dev\\zero"), std::string::npos) << text;
        EXPECT_NE(text.find("not a regular file"), std::string::npos) << text;
        pick("Plain");
        pick("Device");
        // The file is picked a second time after another filter, and for two seconds no further
        // message may appear.
        EXPECT_EQ(answerBox("Tessaline Error", IDOK, 2000), "<no box>");
        EXPECT_TRUE(enabled(d, IDOK)) << "the filter itself is ready";
        click(d, 2);
    });
}

// Runs the command line's `tessel run` and loads what it wrote.
bool commandLineRun(const std::string& arguments, const std::string& output, TestImage& result) {
    // The program and the output path are quoted because they may contain blanks. The arguments go
    // in as they are, so a caller has to quote its own.
    std::string line = std::string("\"") + TESSEL_CLI + "\" run " + arguments + " \"" + output + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // With no separate program name, Windows takes the first quoted part of the line. The line
    // must be writable memory, hence data() of a local string.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // A program still running after 60 seconds reports STILL_ACTIVE, which is not 0, so it counts
    // as a failure below.
    WaitForSingleObject(process.hProcess, 60000);
    // Starts as a failure, so the result is also false if the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file has, and n only reports the
    // file's own number. That is why the copy below uses 3 and not n.
    unsigned char* pixels = code == 0 ? stbi_load(output.c_str(), &w, &h, &n, 3) : nullptr;
    if (!pixels) return false;
    result = Image::blank(w, h, 3);
    result.pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 3);
    stbi_image_free(pixels);
    return true;
}

// A bundled example over the bundled picture, chosen in the dialog and
// applied with OK, gives what the command line gives for the same filter
// and settings. On the way, the picture for the README.
TEST_F(MainDialog, BundledExampleInTheLivePreview) {
    std::ifstream file(TESSEL_EXAMPLES_DIR "/swirl.tss");
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened gives an empty string, so this stops the test with a clear
    // cause.
    ASSERT_FALSE(source.empty());
    library.add("Swirl", source, [](FilterState& s) {
        s.definition.controls[0] = ControlSlot{"Strength:", 1, 0, 1000};
        s.definition.controls[1] = ControlSlot{"Radius:", 1, 0, 255};
        s.definition.coordinateCount = 1;
        // These two values must stay equal to the --slider arguments given to the command line
        // below, or the pictures differ for no fault of the module.
        s.settings.ControlValues[0] = 300;
        s.settings.ControlValues[1] = 60;
    });
    library.setCurrentFilter("Swirl");
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(TESSEL_EXAMPLES_DIR "/tiles.png", &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    TestImage tiles = Image::blank(w, h, 3);
    tiles.pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 3);
    stbi_image_free(pixels);
    WindowHost tileHost(tiles);
    int16_t result = runWithDialog(plugin, tileHost, [&](HWND d) {
        ASSERT_TRUE(waitUntil([&] { return tileHost.filteredDisplays > 0; }));
        std::printf("screenshot: %s\n", saveScreenshot(d, "readme_main_dialog").c_str());
        click(d, 1);
    });
    ASSERT_EQ(result, 0);
    TestImage expected;
    ASSERT_TRUE(commandLineRun(std::string(TESSEL_EXAMPLES_DIR) + "/swirl.tss " + TESSEL_EXAMPLES_DIR +
                                   "/tiles.png --slider 1=300 --slider 2=60",
                               library.directory() + "\\swirl.png", expected));
    // Both ways must agree in every byte; no tolerance is allowed for rounding.
    EXPECT_EQ(tileHost.output().pixels, expected.pixels);
}

}  // namespace
}  // namespace tessel::testing
