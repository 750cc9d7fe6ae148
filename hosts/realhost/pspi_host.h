// pspiHost.dll, the third-party plug-in host, loaded at run time through its
// published API: its own header gives the functions' types, GetProcAddress
// their addresses, so the driver needs no import library.
#pragma once

#include <windows.h>

#include <string>

#include "pspiHost.h"

namespace tessel::realhost {

struct PspiHost {
    decltype(&pspiGetVersion) getVersion = nullptr;
    decltype(&pspiSetPath) setPath = nullptr;
    decltype(&pspiSetRoi) setRoi = nullptr;
    decltype(&pspiSetImage) setImage = nullptr;
    decltype(&pspiSetMask) setMask = nullptr;
    decltype(&pspiSetProgressCallBack) setProgressCallBack = nullptr;
    decltype(&pspiSetColorPickerCallBack) setColorPickerCallBack = nullptr;
    decltype(&pspiPlugInLoad) plugInLoad = nullptr;
    decltype(&pspiPlugInExecute) plugInExecute = nullptr;
    decltype(&pspiPlugInEnumerate) plugInEnumerate = nullptr;
};

// Loads the DLL and finds every function above; false with a message when
// the file is missing or lacks one of them.
bool loadPspiHost(const std::string& path, PspiHost& host, std::string& error);

// What pspiHost's result codes mean, for messages.
const char* pspiResultName(int result);

}  // namespace tessel::realhost
