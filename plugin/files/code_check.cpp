#include "files/code_check.h"

#include <cstring>
#include <memory>

#include "compiler/compile_driver.h"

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
    // Only the stored code is compared; this build's own code is made on load.
    int result = CompileFilter(*scratch, sink, CompileTargets::StoredOnly);
    const FilterDefinition& compiled = scratch->definition;
    return result == 0 && compiled.codeLength == code.length &&
           std::memcmp(compiled.entryOffsets, code.entryOffsets, sizeof code.entryOffsets) == 0 &&
           code.bytes.size() == static_cast<size_t>(code.length) &&
           std::memcmp(compiled.codeBuffer.data(), code.bytes.data(), code.bytes.size()) == 0 &&
           std::memcmp(compiled.variableUse, def.variableUse, sizeof def.variableUse) == 0 &&
           compiled.runOptions == def.runOptions;
}

bool prepareRunnableCode(FilterDefinition& def) {
    // The compile also finds whether the filter may use every core; the
    // finding holds only if the stored code is what the text compiles to,
    // which its fingerprint checks when the filter runs.
    auto scratch = std::make_unique<FilterState>();
    std::memcpy(scratch->definition.sourceText, def.sourceText, sizeof def.sourceText);
    scratch->definition.runOptions = def.runOptions;
    DiscardMessages sink;
#ifdef TESSEL_NATIVE_X64
    def.x64Code.length = 0;
    def.parallel = ParallelPermit{};
    if (CompileFilter(*scratch, sink) != 0) return false;
    def.x64Code = scratch->definition.x64Code;
    def.parallel = scratch->definition.parallel;
    return true;
#else
    def.parallel = ParallelPermit{};
    if (CompileFilter(*scratch, sink, CompileTargets::StoredOnly) == 0) def.parallel = scratch->definition.parallel;
    return true;
#endif
}

}  // namespace tessel
