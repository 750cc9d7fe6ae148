// The exported entry of the plug-in and the module's load and unload.
#include <windows.h>

#include <cstdint>

#include "host_interface.h"

using tessel::FilterRecord;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" __declspec(dllexport) void ENTRYPOINT(int16_t selector, FilterRecord*, intptr_t*, int16_t* result) {
    if (selector != 0 && result) *result = 0;
}
