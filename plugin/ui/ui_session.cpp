/*
 * Holds the active session pointer and puts a session's state back to its starting values,
 * clearing window handles without destroying the windows.
 */
#include "ui/ui_session.h"

namespace tessel {

UiSession* activeSession = nullptr;

void UiSession::reset() {
    fitScale = 1;
    preview = PreviewState{};
    dialog = nullptr;
    previewWindow = nullptr;
    codeDialog = nullptr;
    show = true;
    initialising = false;
    background.clear();
    refusedBackground.clear();
    files = FileDialogMemory{};
    chosenBackground.clear();
    dragCursor = dragWindow = POINT{-1001, -1001};
}

}  // namespace tessel
