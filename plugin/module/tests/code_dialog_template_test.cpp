// The code definition and compiler options dialogs as the built module
// carries them: every control's id, class, text and place, in the order of
// the template, which is the dialogs' tab order; the status pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/tests/dialog_template.h"
#include "module/tests/plugin_file.h"

namespace tessel::testing {
namespace {

// One row of the expected control list, in template order. How much of the place counts depends on
// the row: a nonzero w pins all four numbers, a w of 0 with a nonzero y pins only the line the
// control sits on, and all zeros pin just id, class and text.
struct Expected {
    int id;
    const char* cls;
    std::string text;
    int x, y, w, h;
};

// The size check ends this function when the counts differ, so the loop never indexes past
// t.controls. It does not end the calling test, which goes on with its later checks.
void expectControls(const DialogTemplate& t, const std::vector<Expected>& expected) {
    ASSERT_EQ(t.controls.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        const TemplateControl& c = t.controls[k];
        const Expected& e = expected[k];
        EXPECT_EQ(c.id, e.id) << "control " << k << " in tab order";
        EXPECT_EQ(c.cls, e.cls) << "control " << e.id;
        EXPECT_EQ(c.text, e.text) << "control " << e.id;
        if (e.w) {
            EXPECT_EQ((std::vector<int>{c.x, c.y, c.w, c.h}), (std::vector<int>{e.x, e.y, e.w, e.h}))
                << "control " << e.id;
        } else if (e.y) {
            // A row such as {112, "Edit", "Slider 1", 0, 24, 0, 0} gets here. A y of 0 means not
            // checked, so a control at the very top has to be pinned by its full rectangle.
            EXPECT_EQ(c.y, e.y) << "control " << e.id;
        }
    }
}

// The first control with the id, or null. The pointer leads into t.controls, so it holds only
// while t lives and its list is unchanged.
const TemplateControl* find(const DialogTemplate& t, int id) {
    for (const TemplateControl& c : t.controls)
        if (c.id == id) return &c;
    return nullptr;
}

TEST(CodeDialogTemplate, ControlsTextsPlacesAndTabOrder) {
    PluginData plugin;
    DialogTemplate t;
    ASSERT_TRUE(readDialogTemplate(plugin.handle(), "FCREATOR1", t));
    EXPECT_EQ(t.caption, "Tessaline 1.1 - Code definition: ");
    EXPECT_EQ(t.font, "Helv");
    EXPECT_EQ(t.fontSize, 8);
    EXPECT_EQ(t.w, 363);
    EXPECT_EQ(t.h, 251);
    // Compared against the whole mask, not against zero, since one shared bit would satisfy a
    // nonzero test. Bits outside the mask are free to change.
    const DWORD frame = DS_MODALFRAME | DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(t.style & frame, frame);
    expectControls(t, {
                          {-1, "Static", "&Enter your filter source code in this field", 7, 8, 131, 8},
                          {110, "Edit", "", 7, 19, 350, 145},
                          {203, "Button", "C&ompile", 140, 234, 40, 14},
                          {201, "Button", "&Import", 5, 234, 40, 14},
                          {202, "Button", "E&xport", 50, 234, 40, 14},
                          {205, "Button", "O&ptions", 95, 234, 40, 14},
                          {204, "Button", "C&reate Standalone..", 185, 234, 70, 14},
                          {2, "Button", "&Cancel", 318, 234, 40, 14},
                          {1, "Button", "&OK", 276, 234, 40, 14},
                          {12, "Button", "?", 332, 2, 23, 14},
                          {-3, "Static", "Compile Messages:", 8, 167, 137, 8},
                          {120, "ListBox", "", 7, 178, 351, 54},
                          {98, "Static", "", 298, 2, 28, 16},
                      });
    // ES_WANTRETURN matters because the dialog has a default button: without it, Enter in the
    // source field would press Compile instead of starting a new line.
    const DWORD sourceStyle = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
    EXPECT_EQ(find(t, 110)->style & sourceStyle, sourceStyle);
    // The button type is a number in the low bits, not a flag. BS_AUTOCHECKBOX is 3 and contains
    // the bit of BS_DEFPUSHBUTTON, which is 1, so the masked value is compared as a whole.
    EXPECT_EQ(find(t, 203)->style & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(find(t, 120)->style & LBS_SORT, 0u) << "messages keep the compiler's order";
    EXPECT_EQ(find(t, 98)->style & SS_TYPEMASK, static_cast<DWORD>(SS_BITMAP));
    for (const char* picture : {"BMPOK", "BMPERR", "BMPWAIT"})
        EXPECT_NE(FindResourceA(plugin.handle(), picture, MAKEINTRESOURCEA(2)), nullptr) << picture;  // RT_BITMAP
}

// The repeated rows are built by arithmetic, so a control that moves out of its row's pattern
// fails here. Ids are unique per dialog only: 201 is the Import button in the code dialog and an
// edit field in this one.
TEST(OptionsDialogTemplate, ControlsTextsRowsAndTabOrder) {
    PluginData plugin;
    DialogTemplate t;
    ASSERT_TRUE(readDialogTemplate(plugin.handle(), "FCOPTION", t));
    EXPECT_EQ(t.caption, "Tessaline - Compiler Options");
    EXPECT_EQ(t.font, "Helv");
    EXPECT_EQ(t.fontSize, 8);
    EXPECT_EQ(t.w, 335);
    EXPECT_EQ(t.h, 289);
    std::vector<Expected> e = {
        {-1, "Static", "&Storage Size:", 0, 0, 0, 0},
        {100, "Edit", "256", 0, 0, 0, 0},
        {-2, "Static", "Double words (256..65535)", 0, 0, 0, 0},
        {710, "Button", "Compile while typing", 240, 6, 86, 10},
    };
    for (int k = 0; k < 8; ++k) {
        int y = 24 + 18 * k, b = 10 * k;
        std::string n = std::to_string(k + 1);
        // The digit is the access key. A static cannot take the focus, so the key moves on to the
        // next control in tab order, which is why the name field must directly follow its label.
        e.push_back({111 + b, "Static", "Slider &" + n + ": Name:", 0, 0, 0, 0});
        e.push_back({112 + b, "Edit", "Slider " + n, 0, y, 0, 0});
        e.push_back({113 + b, "Button", "Enable", 0, 0, 0, 0});
        e.push_back({114 + b, "Static", "Range:", 0, 0, 0, 0});
        e.push_back({115 + b, "Edit", "0", 0, y, 0, 0});
        e.push_back({116 + b, "Static", "-", 0, 0, 0, 0});
        e.push_back({117 + b, "Edit", "255", 0, y, 0, 0});
        e.push_back({118 + b, "Static", "Default:", 0, 0, 0, 0});
        e.push_back({119 + b, "Edit", "0", 0, y, 0, 0});
    }
    const char* rowLabels[] = {"C&heckbox 1:", "Checkbox 2:", "Checkbox 3:"};
    // The same scheme with three ids per row: 500 to 502 at y 169, 510 to 512 at y 187, 520 to 522
    // at y 205.
    for (int n = 0; n < 3; ++n) {
        int y = 169 + 18 * n, b = 10 * n;
        e.push_back({500 + b, "Static", rowLabels[n], 0, 0, 0, 0});
        e.push_back({501 + b, "Edit", "Check " + std::to_string(n + 1), 0, y, 0, 0});
        e.push_back({502 + b, "Button", "Enable", 0, 0, 0, 0});
    }
    const std::vector<Expected> rest = {
        {600, "Static", "Selector:", 0, 0, 0, 0},
        {601, "Button", "Enable", 0, 0, 0, 0},
        {602, "Edit", "", 0, 0, 0, 0},
        {200, "Static", "&Number of custom colors (0..6):", 0, 0, 0, 0},
        {201, "Edit", "", 0, 226, 0, 0},
        {700, "Static", "&Background Image:", 0, 0, 0, 0},
        {701, "Edit", "", 0, 247, 0, 0},
        {702, "Button", "Browse", 0, 247, 0, 0},
        {300, "Static", "N&umber of custom coordinates:", 0, 0, 0, 0},
        {301, "Edit", "", 0, 269, 0, 0},
        {1, "Button", "&OK", 0, 269, 0, 0},
        {2, "Button", "&Cancel", 0, 269, 0, 0},
    };
    e.insert(e.end(), rest.begin(), rest.end());
    // Seven statics without text end the template; a control added after them changes the count
    // and fails the list check.
    for (int id = 2001; id <= 2007; ++id) e.push_back({id, "Static", "", 0, 0, 0, 0});
    expectControls(t, e);
    EXPECT_EQ(find(t, 1)->style & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(find(t, 602)->style & ES_MULTILINE, static_cast<DWORD>(ES_MULTILINE));
    // Samples of the Enable boxes: the first and last slider (113 and 113 + 70), the first
    // checkbox row and the selector.
    for (int id : {113, 183, 502, 601})
        EXPECT_EQ(find(t, id)->style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX)) << id;
}

}  // namespace
}  // namespace tessel::testing
