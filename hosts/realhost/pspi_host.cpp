/*
 * Loads pspiHost.dll at run time, fills a table with the addresses of its functions and puts its
 * result codes into words. The table may be used only after loadPspiHost has returned true; after
 * a failure some of its pointers can still be null. The module stays loaded, so the pointers
 * remain valid while the process runs.
 */
#include "hosts/realhost/pspi_host.h"

namespace tessel::realhost {
namespace {

template <typename Function>
bool find(HMODULE module, const char* name, Function& out, std::string& error) {
    // The pointer type comes from the field passed in, so the compiler cannot notice a name paired
    // with the wrong field.
    out = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!out) error = std::string("pspiHost exports no ") + name;
    return out != nullptr;
}

}  // namespace

bool loadPspiHost(const std::string& path, PspiHost& host, std::string& error) {
    // Tested first so that a missing file gets its own message; a file that exists but cannot be
    // loaded is reported with the system's error code.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = "pspiHost.dll is missing: " + path;
        return false;
    }
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The chain stops at the first function not found, and error names that one.
    return find(module, "pspiGetVersion", host.getVersion, error) && find(module, "pspiSetPath", host.setPath, error) &&
           find(module, "pspiSetRoi", host.setRoi, error) && find(module, "pspiSetImage", host.setImage, error) &&
           find(module, "pspiSetMask", host.setMask, error) &&
           find(module, "pspiSetProgressCallBack", host.setProgressCallBack, error) &&
           find(module, "pspiSetColorPickerCallBack", host.setColorPickerCallBack, error) &&
           find(module, "pspiPlugInLoad", host.plugInLoad, error) &&
           find(module, "pspiPlugInExecute", host.plugInExecute, error) &&
           find(module, "pspiPlugInEnumerate", host.plugInEnumerate, error);
}

// Returns string literals, so the result is never null and needs no freeing; codes not listed give
// "unknown".
const char* pspiResultName(int result) {
    switch (result) {
    case 0: return "success";
    case PSPI_ERR_FILTER_NOT_LOADED: return "filter not loaded";
    case PSPI_ERR_FILTER_BAD_PROC: return "bad entry point";
    case PSPI_ERR_FILTER_ABOUT_ERROR: return "about box error";
    case PSPI_ERR_FILTER_DUMMY_PROC: return "dummy entry point";
    case PSPI_ERR_FILTER_CANCELED: return "filter cancelled";
    case PSPI_ERR_FILTER_CRASHED: return "filter crashed";
    case PSPI_ERR_FILTER_INVALID: return "filter invalid";
    case PSPI_ERR_IMAGE_INVALID: return "image invalid";
    case PSPI_ERR_MEMORY_ALLOC: return "out of memory";
    case PSPI_ERR_INIT_PATH_EMPTY: return "no plug-in path";
    case PSPI_ERR_WORK_PATH_EMPTY: return "no work path";
    case PSPI_ERR_BAD_PARAM: return "bad parameter";
    case PSPI_ERR_BAD_IMAGE_TYPE: return "bad image type";
    default: return "unknown";
    }
}

}  // namespace tessel::realhost
