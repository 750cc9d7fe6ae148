// Feeds arbitrary bytes to the module file reader, as a library load and as
// a module named directly (whose code is checked against its source).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/code_check.h"
#include "files/definition_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    static auto state = std::make_unique<FilterState>();
    DecodedCode code;
    if (decodeDefinitionFile(DefinitionFileKind::Module, data, size, state->definition, state->customCoordinates,
                             code) == kDecodeLoaded) {
        if (size & 1) {
            commitCode(state->definition, code);
        } else if (!codeMatchesSource(state->definition, code)) {
            clearCode(state->definition);
        }
    }
    // What the writer makes of whatever was read must be readable again.
    auto bytes = encodeDefinitionFile(DefinitionFileKind::Module, state->definition);
    auto again = std::make_unique<FilterState>();
    decodeDefinitionFile(DefinitionFileKind::Module, bytes.data(), bytes.size(), again->definition,
                         again->customCoordinates, code);
    return 0;
}
