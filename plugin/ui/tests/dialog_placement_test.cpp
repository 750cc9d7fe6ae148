/*
 * Checks placeBesidePreview on worked screens: each case gives a work area and a main dialog,
 * derives the preview from the latter and compares the top-left corner found for the code dialog.
 * Where a place is expected, the whole dialog must also lie inside the work area; an empty result
 * means no place fits.
 */
#include <gtest/gtest.h>

#include "ui/dialog_placement.h"

namespace tessel {
namespace {

// A main dialog of 480 x 380 with its preview near its left edge, as the
// main dialog has it, and a code dialog of 545 x 410.
constexpr int kWidth = 545, kHeight = 410;

ScreenRect mainAt(int left, int top) { return {left, top, left + 480, top + 380}; }
// The preview is 192 pixels square and ends 201 pixels right of the main dialog's left edge: with
// main at 272 its right edge is 473, so a code dialog pushed in to 1024 - 545 = 479 still clears
// it.
ScreenRect previewOf(const ScreenRect& main) { return {main.left + 9, main.top + 57, main.left + 201, main.top + 249}; }

TEST(DialogPlacement, TheFirstPlaceThatKeepsThePreviewFreeInsideTheWorkArea) {
    struct Case {
        const char* what;
        ScreenRect work;
        ScreenRect main;
        std::optional<ScreenPoint> expected;
    };
    const ScreenRect wide{0, 0, 1280, 1024};
    const Case cases[] = {
        {"room on the right", wide, mainAt(100, 100), ScreenPoint{580, 100}},
        {"main dialog on the right edge: left of it", wide, mainAt(800, 100), ScreenPoint{255, 100}},
        {"centred on a 1024 x 768 screen: pushed in, still right of the preview",
         {0, 0, 1024, 768},
         mainAt(272, 194),
         ScreenPoint{479, 194}},
        {"low on the screen: moved up into the work area", wide, mainAt(100, 900), ScreenPoint{580, 614}},
        {"a work area that starts below a task bar", {0, 40, 1280, 1024}, mainAt(100, 0), ScreenPoint{580, 40}},
        {"too narrow for any place beside the preview", {0, 0, 640, 480}, mainAt(80, 50), std::nullopt},
        {"a dialog larger than the work area", {0, 0, 500, 400}, mainAt(0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ScreenPoint> got = placeBesidePreview(c.work, c.main, previewOf(c.main), kWidth, kHeight);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        // With no place there is no rectangle to test; has_value was already compared.
        if (!got) continue;
        EXPECT_EQ(got->x, c.expected->x);
        EXPECT_EQ(got->y, c.expected->y);
        ScreenRect placed{got->x, got->y, got->x + kWidth, got->y + kHeight};
        EXPECT_GE(placed.left, c.work.left);
        EXPECT_LE(placed.right, c.work.right);
        EXPECT_GE(placed.top, c.work.top);
        EXPECT_LE(placed.bottom, c.work.bottom);
    }
}

}  // namespace
}  // namespace tessel
