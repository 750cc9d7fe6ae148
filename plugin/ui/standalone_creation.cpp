// Until the standalone template exists, the button says so instead of
// writing a plug-in that could not run.
#include "standalone_creation.h"

namespace tessel {

void CreateStandalone(HWND owner, UiSession&) {
    MessageBoxA(owner, "Creating standalone filters is not available in this build.", "Tessaline",
                MB_OK | MB_ICONINFORMATION);
}

}  // namespace tessel
