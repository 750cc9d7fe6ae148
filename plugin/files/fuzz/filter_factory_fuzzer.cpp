// Feeds arbitrary bytes to the Filter Factory conversion.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "files/filter_factory.h"

// Keeps one definition across runs, so each conversion starts from the previous one's leftovers,
// and traps if the resulting text lacks its terminator.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    static auto def = std::make_unique<FilterDefinition>();
    convertFilterFactoryBytes(data, size, *def);
    if (strnlen(def->sourceText, kSourceTextSize) == kSourceTextSize) __builtin_trap();
    return 0;
}
