// The system's text for a Win32 error code, for messages to the user.
#pragma once

#include <cstdint>
#include <string>

namespace tessel {

std::string windowsErrorText(uint32_t code);

}  // namespace tessel
