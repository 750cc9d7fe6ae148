/*
 * Tries four left edges in turn, moves each into the work area and takes the first at which the
 * window leaves the preview uncovered.
 */
#include "ui/dialog_placement.h"

#include <algorithm>

namespace tessel {
namespace {

// Edges that only touch do not count as overlap, so a window may start exactly at preview.right.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Start 1800 with size 300 in 0..1920 gives 1620; lo wins when the size does not fit.
int clampInto(int start, int size, int lo, int hi) { return std::max(lo, std::min(start, hi - size)); }

}  // namespace

std::optional<ScreenPoint> placeBesidePreview(const ScreenRect& workArea, const ScreenRect& mainDialog,
                                              const ScreenRect& preview, int width, int height) {
    if (width > workArea.right - workArea.left || height > workArea.bottom - workArea.top) return std::nullopt;
    const int lefts[] = {mainDialog.right, mainDialog.left - width, preview.right, preview.left - width};
    for (int left : lefts) {
        ScreenPoint at{clampInto(left, width, workArea.left, workArea.right),
                       clampInto(mainDialog.top, height, workArea.top, workArea.bottom)};
        if (!overlaps(ScreenRect{at.x, at.y, at.x + width, at.y + height}, preview)) return at;
    }
    return std::nullopt;
}

}  // namespace tessel
