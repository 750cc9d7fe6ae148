// The Win32 parts of the user interface that need no dialog: the LINEEDIT
// class and its key codes, and the colour request to the host.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ui/colour_about.h"
#include "ui/line_edit.h"

namespace tessel {
namespace {

TEST(LineEdit, RegisteringTwiceReplacesTheFirstWithoutAMessage) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    bool stale = true;
    ATOM first = RegisterLineEdit(instance, stale);
    EXPECT_NE(first, 0);
    EXPECT_FALSE(stale);
    ATOM second = RegisterLineEdit(instance, stale);
    EXPECT_NE(second, 0);
    EXPECT_FALSE(stale) << "the first registration was removed";
    // Everything but name, instance and procedure is the system edit class's.
    WNDCLASSA edit{}, line{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "EDIT", &edit));
    ASSERT_TRUE(GetClassInfoA(instance, kLineEditClass, &line));
    EXPECT_EQ(line.style, edit.style);
    EXPECT_EQ(line.cbWndExtra, edit.cbWndExtra);
    EXPECT_EQ(line.hCursor, edit.hCursor);
    EXPECT_NE(line.lpfnWndProc, edit.lpfnWndProc);
    UnregisterClassA(kLineEditClass, instance);
}

TEST(LineEdit, ArrowKeysGiveTrackbarCodes) {
    struct Case {
        WPARAM key;
        bool shift;
        int code;
    };
    const Case cases[] = {{VK_LEFT, false, 0},  {VK_DOWN, false, 0}, {VK_UP, false, 1},     {VK_RIGHT, false, 1},
                          {VK_LEFT, true, 2},   {VK_DOWN, true, 2},  {VK_UP, true, 3},      {VK_RIGHT, true, 3},
                          {VK_HOME, false, -1}, {'7', true, -1},     {VK_RETURN, false, -1}};
    for (const Case& c : cases) EXPECT_EQ(lineEditScrollCode(c.key, c.shift), c.code) << "key " << c.key;
}

// The host's colorServices, recording what it was asked.
ColorServicesInfo asked;
std::string askedPrompt;
int16_t answer[3] = {0, 0, 255};

OSErr pickBlue(ColorServicesInfo* info) {
    asked = *info;
    const auto* prompt = static_cast<const unsigned char*>(info->selectorParameter);
    askedPrompt.assign(reinterpret_cast<const char*>(prompt + 1), prompt[0]);
    for (int k = 0; k < 3; ++k) info->colorComponents[k] = answer[k];
    return 0;
}

OSErr cancelPicker(ColorServicesInfo*) { return -128; }

TEST(ChooseColour, AsksTheHostInRgbFromTheCurrentColour) {
    FilterRecord record{};
    record.colorServices = pickBlue;
    EXPECT_EQ(chooseColour(record, 0x00336699), 0x00FF0000u) << "pure blue";
    // The record's size as hosts lay it out: its pointers widen in 64-bit.
    EXPECT_EQ(asked.infoSize, sizeof(void*) == 4 ? 36 : 56);
    EXPECT_EQ(asked.selector, plugIncolorServicesChooseColor);
    EXPECT_EQ(asked.sourceSpace, 0);
    EXPECT_EQ(asked.resultSpace, 0);
    EXPECT_EQ(asked.colorComponents[0], 0x99);
    EXPECT_EQ(asked.colorComponents[1], 0x66);
    EXPECT_EQ(asked.colorComponents[2], 0x33);
    EXPECT_EQ(asked.colorComponents[3], 0);
    EXPECT_EQ(askedPrompt, " Tessaline: Select Color");
    // Only the low byte of each component counts.
    answer[0] = 0x1FF;
    answer[1] = -1;
    answer[2] = 0x100;
    EXPECT_EQ(chooseColour(record, 0), 0x0000FFFFu);
}

TEST(ChooseColour, WithoutColourServicesOrOnCancelTheColourStays) {
    FilterRecord record{};
    EXPECT_EQ(chooseColour(record, 0x00123456), 0x00123456u);
    record.colorServices = cancelPicker;
    EXPECT_EQ(chooseColour(record, 0x00123456), 0x00123456u) << "the host left the components as they were";
}

}  // namespace
}  // namespace tessel
