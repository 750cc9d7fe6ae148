// The standalone's control values and colours under its own registry key,
// HKEY_CURRENT_USER\Software\Dravik-Tessel\<group>\<name>.
#pragma once

#include "contracts/filter_definition.h"

namespace tessel {

// Whether the key can be opened; when it cannot, it is created (class
// "Filter settings") and false is returned.
bool prepareSettingsKey(const char* key);

// "SliderSettings" into ControlValues and "CustomColors" into the colours,
// each all 0 when missing or not binary. False (both unchanged) when the
// key cannot be opened.
bool readStandaloneSettings(const char* key, FilterSettings& settings);

// Both values, when the key can be opened.
void writeStandaloneSettings(const char* key, const FilterSettings& settings);

}  // namespace tessel
