/*
 * Keeps a standalone filter's control values and colours in the registry as two binary values,
 * copied straight from and to the arrays of FilterSettings. prepareSettingsKey has to come first,
 * because writing opens an existing key and does not create one.
 */
#include "standalone/standalone_settings.h"

#include <windows.h>

#include <cstring>

namespace tessel {
namespace {

constexpr char kSliderValue[] = "SliderSettings";
constexpr char kColourValue[] = "CustomColors";
constexpr char kKeyClass[] = "Filter settings";

// A binary value of at most `size` bytes into `to`; all 0 when it is
// missing or of another type.
void readBinary(HKEY key, const char* name, void* to, DWORD size) {
    // Cleared first, so a value shorter than the array leaves the remaining bytes 0.
    std::memset(to, 0, size);
    DWORD type = 0, length = size;
    // size must not exceed these 64 bytes, as it is the room reported to the registry call. A
    // stored value longer than size fails with ERROR_MORE_DATA and so reads as all 0.
    BYTE buffer[64] = {};
    LONG result = RegQueryValueExA(key, name, nullptr, &type, buffer, &length);
    if (result == ERROR_SUCCESS && type == REG_BINARY) std::memcpy(to, buffer, length < size ? length : size);
}

}  // namespace

// False also after a successful creation, so a caller that repeats the call until it gets true
// finds the key the next time.
bool prepareSettingsKey(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return true;
    }
    // RegCreateKeyExA takes the class name as a non-const pointer, hence the writable copy.
    char keyClass[sizeof kKeyClass];
    std::memcpy(keyClass, kKeyClass, sizeof kKeyClass);
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) == ERROR_SUCCESS)
        RegCloseKey(key);
    return false;
}

bool readStandaloneSettings(const char* path, FilterSettings& settings) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    readBinary(key, kSliderValue, settings.ControlValues, sizeof settings.ControlValues);
    readBinary(key, kColourValue, settings.colours, sizeof settings.colours);
    RegCloseKey(key);
    return true;
}

void writeStandaloneSettings(const char* path, const FilterSettings& settings) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegSetValueExA(key, kSliderValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(settings.ControlValues),
                   sizeof settings.ControlValues);
    RegSetValueExA(key, kColourValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(settings.colours),
                   sizeof settings.colours);
    RegCloseKey(key);
}

}  // namespace tessel
