// Feeds arbitrary text to the settings file parser; whatever parses must
// come back the same after formatting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/reg_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    RegDocument doc;
    RegParseError error;
    if (parseRegText(reinterpret_cast<const char*>(data), size, doc, error) != 0) return 0;
    std::string text = formatRegText(doc);
    RegDocument again;
    if (parseRegText(text.data(), text.size(), again, error) != 0) __builtin_trap();
    if (formatRegText(again) != text) __builtin_trap();
    return 0;
}
