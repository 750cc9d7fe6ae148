// Feeds arbitrary bytes to the interchange file reader, code check included.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/interchange_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    static auto state = std::make_unique<FilterState>();
    bool refused = false;
    readInterchangeBytes(*state, data, size, &refused);
    if (state->compiledOk && state->definition.codeLength <= 0) __builtin_trap();
    return 0;
}
