// What the dialogs and the preview work with: the module's state, reached
// through pointers the entry fills in, and the state the user interface
// keeps between two openings of the dialog (zoom, scroll, flags).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/compile_driver.h"
#include "contracts/run_context.h"
#include "files/import_export.h"
#include "files/library_context.h"
#include "files/user_prompts.h"
#include "run/host_link.h"
#include "run/run_messages.h"

namespace tessel {

constexpr UINT kPreviewMessage = WM_USER;
constexpr WPARAM kPreviewRecompute = 1;
constexpr WPARAM kPreviewEnable = 2;

// The preview's state, module-wide so that scale and scroll carry over.
struct PreviewState {
    int32_t scrollX = 0, scrollY = 0;
    int32_t offsetX = 0, offsetY = 0;
    bool needsRefresh = false;
    bool settling = false;
    bool filterAllowed = true;
    bool renderingEnabled = false;
    bool filtering = false;
    int blinkPhase = 0;
    int pickColour = -1;  // the colour a pending pick sets, -1 when none
    HCURSOR arrow = nullptr, sizeAll = nullptr, picker = nullptr;
    HCURSOR current = nullptr;
    POINT last{};
    // After a fault in the filter, or a failed advanceState, paints show
    // the plain picture (or nothing) until the next change, so that the
    // box's own repaint does not fault again.
    bool filterFaulted = false;
    bool advanceFailed = false;
};

struct UiSession {
    HINSTANCE instance = nullptr;
    HostLink* host = nullptr;
    RunContext* context = nullptr;
    FilterState* filter = nullptr;
    LibraryContext* library = nullptr;
    RunMessageSink* runMessages = nullptr;
    UserPrompts* prompts = nullptr;
    int fitScale = 1;
    // The preview of a standalone filter: drawn from the top-left corner,
    // one full-length coordinate marker without blinking, a crossed-out view
    // when the render was stopped, no stop for waiting input, and a colour
    // picked only by a left click with Shift.
    bool standalone = false;
    PreviewState preview;
    // While the main dialog is open.
    HWND dialog = nullptr;
    HWND previewWindow = nullptr;
    // While the code dialog is open: typing there stops a preview run as
    // input in the main dialog does.
    HWND codeDialog = nullptr;
    bool show = true;
    bool initialising = false;
    std::vector<uint8_t> background;  // the placeable metafile, empty without one
    std::string refusedBackground;    // the background file last refused, told once
    // Kept while the module is loaded: the file types last chosen in the
    // import and export dialogs, and the background file last browsed for.
    FileDialogMemory files;
    std::string chosenBackground;
    POINT dragCursor{-1001, -1001}, dragWindow{-1001, -1001};

    int samplingSupport() const { return host && host->record ? host->record->samplingSupport : 0; }
    // Back to the state of a freshly loaded module.
    void reset();
};

// The session of the open dialog, for the dialog and preview procedures,
// which have no other way to reach it; null while no dialog is open.
extern UiSession* activeSession;

}  // namespace tessel
