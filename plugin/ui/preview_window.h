// FilterPreview: the main dialog's view of the host's image at the chosen
// scale, unfiltered or with the current filter run over the visible part,
// where the user drags, sets custom coordinates and picks colours.
#pragma once

#include <windows.h>

#include "ui/ui_session.h"

namespace tessel {

constexpr char kPreviewClass[] = "FilterPreview";
constexpr char kTimeLimitText[] = "Time Limit Exceeded";
constexpr UINT_PTR kRefreshTimer = 1;  // 500 ms: the debounce
constexpr UINT_PTR kBlinkTimer = 2;    // 1000 ms: the markers' blink

ATOM RegisterPreviewClass(HINSTANCE instance);
void UnregisterPreviewClass(HINSTANCE instance);

// The largest useful scale for the current image in the preview window.
int previewFitScale(const UiSession& session, HWND preview);

// One zoom step of the dialog's + and - buttons (Shift held: to the end),
// with the view kept centred, and the preview redrawn at the new scale.
void zoomPreview(UiSession& session, bool zoomIn, int samplingSupport);

// Asks the preview to recompute after the next quiet tick.
void requestRecompute(const UiSession& session);
// Switches preview rendering on or off.
void enableRendering(const UiSession& session, bool on);
// A click on the dialog's Filtering box: the preview shows the picture with
// the filter run over it, or the picture alone.
void onFilteringBox(UiSession& session);

// Whether a command or slider message (or the mouse or key press that makes
// one) waits in the dialog's queue, or a key for the open code dialog: the
// preview's run stops then.
bool dialogInputPending();
// Whether a render is under way (a message box it shows may dispatch messages).
bool previewRendering();

}  // namespace tessel
