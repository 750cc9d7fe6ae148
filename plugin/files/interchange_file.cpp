/*
 * Turns a filter definition into a file and a file back into a FilterState. Reading from a path
 * loads the bytes and passes them to the reader for byte images, which decodes first and checks
 * the code afterwards. Only when both steps succeed is the definition marked ready.
 */
#include "files/interchange_file.h"

#include "files/code_check.h"
#include "files/definition_file.h"
#include "files/platform/safe_file.h"

namespace tessel {

bool writeInterchangeFile(const FilterDefinition& def, const char* path, std::string& error) {
    std::vector<uint8_t> bytes = encodeDefinitionFile(DefinitionFileKind::Interchange, def);
    return writeFileSafely(path, bytes.data(), bytes.size(), WriteMode::Replace, error);
}

int WriteInterchange(const FilterDefinition& def, const char* path) {
    std::string error;
    return writeInterchangeFile(def, path, error) ? 0 : 1;
}

void readInterchangeBytes(FilterState& state, const uint8_t* data, size_t size, bool* codeRefused) {
    if (codeRefused) *codeRefused = false;
    FilterDefinition& def = state.definition;
    DecodedCode code;
    switch (decodeDefinitionFile(DefinitionFileKind::Interchange, data, size, def, state.customCoordinates, code)) {
    case kDecodeForeign: return;
    case kDecodeUnusable:
        state.definitionReady = false;
        state.compiledOk = false;
        return;
    case kDecodeLoaded: break;
    }
    bool runnable = false;
    // The false stands for code from outside the library: a mismatch is refused, where
    // readModuleFile with CodeTrust::Library has it compiled again.
    if (loadCheckedCode(def, code, false, runnable) == LoadedCode::Refused) {
        state.definitionReady = false;
        state.compiledOk = false;
        if (codeRefused) *codeRefused = true;
        return;
    }
    state.definitionReady = true;
    // A 64-bit build that cannot compile the text ("mcx86") loads it as not compiled.
    state.compiledOk = runnable;
}

int ReadInterchange(FilterState& state, const char* path, bool* codeRefused) {
    // Cleared here too, since a failed read returns before readInterchangeBytes.
    if (codeRefused) *codeRefused = false;
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, kMaxDefinitionFileSize, bytes)) return 1;
    readInterchangeBytes(state, bytes.data(), bytes.size(), codeRefused);
    // Foreign, unusable and refused files also end in 0; the last two clear the state's flags.
    return 0;
}

}  // namespace tessel
