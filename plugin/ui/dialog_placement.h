// Where the code dialog goes so that the main dialog's preview stays in
// sight: beside the main dialog or the preview, inside the work area.
#pragma once

#include <optional>

namespace tessel {

struct ScreenRect {
    int left, top, right, bottom;
};

struct ScreenPoint {
    int x, y;
};

// The top-left corner for a window of width x height that keeps the preview
// uncovered: right of the main dialog, left of it, right of the preview,
// left of the preview, in this order, each moved into the work area. None
// when every place, moved in, covers the preview or the window is larger
// than the work area.
std::optional<ScreenPoint> placeBesidePreview(const ScreenRect& workArea, const ScreenRect& mainDialog,
                                              const ScreenRect& preview, int width, int height);

}  // namespace tessel
