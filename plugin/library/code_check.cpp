/*
 * Recompiles a definition's source text in a scratch state and compares the outcome with code
 * decoded from a file; the caller's definition is only read.
 */
#include "code_check.h"

#include <cstring>
#include <memory>

#include "compile_driver.h"

namespace tessel {
namespace {

class DiscardMessages : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(MessageKind, const std::string&, const std::string&, int) override {}
    void showErrorBox(const std::string&, int) override {}
};

}  // namespace

bool codeMatchesSource(const FilterDefinition& def, const DecodedCode& code) {
    auto scratch = std::make_unique<FilterState>();
    std::memcpy(scratch->definition.sourceText, def.sourceText, sizeof def.sourceText);
    scratch->definition.runOptions = def.runOptions;
    DiscardMessages sink;
    int result = CompileFilter(*scratch, sink);
    const FilterDefinition& compiled = scratch->definition;
    // The order of these tests matters: bytes.size() must equal code.length, itself equal to the
    // compiled length, before memcmp uses it as the size to read from both buffers.
    return result == 0 && compiled.codeLength == code.length &&
           std::memcmp(compiled.entryOffsets, code.entryOffsets, sizeof code.entryOffsets) == 0 &&
           code.bytes.size() == static_cast<size_t>(code.length) &&
           std::memcmp(compiled.codeBuffer.data(), code.bytes.data(), code.bytes.size()) == 0 &&
           std::memcmp(compiled.variableUse, def.variableUse, sizeof def.variableUse) == 0 &&
           compiled.runOptions == def.runOptions;
}

}  // namespace tessel
