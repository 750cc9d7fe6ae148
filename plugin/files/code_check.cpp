/*
 * Decides whether stored code may be used by compiling the source text afresh in a scratch state
 * and comparing the two results. loadCheckedCode then leaves the definition with its stored code,
 * the newly compiled code or none, together with what this build needs to run it. checkModuleBytes
 * does the same for a whole module file held in memory, while codeMatchesSource compares and
 * leaves the definition alone.
 */
#include "files/code_check.h"

#include <cstring>
#include <memory>
#include <vector>

#include "compiler/compile_driver.h"

namespace tessel {
namespace {

class DiscardMessages : public CompilerMessageSink {
public:
    void clearList() override {}
    void addListLine(const CompileMessage&) override {}
    void showErrorBox(const std::string&, int, int) override {}
};

// A compile of def's text as codeMatchesSource and loadCheckedCode make it.
std::unique_ptr<FilterState> compileOf(const FilterDefinition& def, CompileTargets targets, bool& compiled) {
    auto scratch = std::make_unique<FilterState>();
    std::memcpy(scratch->definition.sourceText, def.sourceText, sizeof def.sourceText);
    // The options are an input of the compile as well as a result: it starts from def's, and
    // sameStoredCode compares what they have become.
    scratch->definition.runOptions = def.runOptions;
    DiscardMessages sink;
    compiled = CompileFilter(*scratch, sink, targets) == 0;
    return scratch;
}

bool sameStoredCode(const FilterDefinition& compiled, const FilterDefinition& def, const DecodedCode& code) {
    // The order matters: the two lengths and the size of code.bytes must agree before the last
    // bytes are compared, or memcmp could read past the shorter one.
    return compiled.codeLength == code.length &&
           std::memcmp(compiled.entryOffsets, code.entryOffsets, sizeof code.entryOffsets) == 0 &&
           code.bytes.size() == static_cast<size_t>(code.length) &&
           std::memcmp(compiled.codeBuffer.data(), code.bytes.data(), code.bytes.size()) == 0 &&
           std::memcmp(compiled.variableUse, def.variableUse, sizeof def.variableUse) == 0 &&
           compiled.runOptions == def.runOptions;
}

}  // namespace

LoadedCode loadCheckedCode(FilterDefinition& def, const DecodedCode& code, bool recompile, bool& runnable) {
    runnable = false;
    bool compiled = false;
#ifdef TESSEL_RECOMPILED_CODE
    // One compile gives both codes; a text this build cannot run ("mcx86")
    // is compiled for its stored code alone, to check that.
    auto scratch = compileOf(def, CompileTargets::StoredAndRunnable, compiled);
    // Remembers the first compile's outcome, since the second one below overwrites compiled. With
    // "mcx86" text runs stays false while compiled can become true, so the code is kept but not
    // reported as runnable.
    bool runs = compiled;
    if (!compiled) scratch = compileOf(def, CompileTargets::StoredOnly, compiled);
#else
    auto scratch = compileOf(def, CompileTargets::StoredOnly, compiled);
    bool runs = compiled;
#endif
    const FilterDefinition& made = scratch->definition;
    LoadedCode loaded = LoadedCode::Stored;
    if (compiled && sameStoredCode(made, def, code)) {
        commitCode(def, code);
    } else if (compiled && recompile) {
        CodeWriteAccess w(def.codeBuffer);
        std::memcpy(w.data(), made.codeBuffer.data(), static_cast<size_t>(made.codeLength));
        def.codeLength = made.codeLength;
        std::memcpy(def.entryOffsets, made.entryOffsets, sizeof def.entryOffsets);
        std::memcpy(def.variableUse, made.variableUse, sizeof def.variableUse);
        def.runOptions = made.runOptions;
        loaded = LoadedCode::Recompiled;
    } else {
        // runnable is still false from the top, so a refused definition has no code, no parallel
        // permit and no leave to run.
        clearCode(def);
        def.parallel = ParallelPermit{};
        return LoadedCode::Refused;
    }
    def.parallel = runs ? made.parallel : ParallelPermit{};
#ifdef TESSEL_RECOMPILED_CODE
    // Length 0 means not compiled, so code left from an earlier filter cannot be taken for this
    // one's when runs is false.
    def.x64Code.length = 0;
    if (runs) def.x64Code = made.x64Code;
#endif
    runnable = runs;
    return loaded;
}

LoadedCode checkModuleBytes(std::vector<uint8_t>& module) {
    auto state = std::make_unique<FilterState>();
    resetDefinition(state->definition, state->customCoordinates);
    DecodedCode code;
    if (decodeDefinitionFile(DefinitionFileKind::Module, module.data(), module.size(), state->definition,
                             state->customCoordinates, code) != kDecodeLoaded)
        return LoadedCode::Refused;
    bool runnable = false;
    LoadedCode loaded = loadCheckedCode(state->definition, code, true, runnable);
    // The bytes are encoded anew just in this case; a module whose code matched stays exactly as
    // it came.
    if (loaded == LoadedCode::Recompiled) module = encodeDefinitionFile(DefinitionFileKind::Module, state->definition);
    return loaded;
}

bool codeMatchesSource(const FilterDefinition& def, const DecodedCode& code) {
    // Only the stored code is compared; this build's own code is made on load.
    bool compiled = false;
    auto scratch = compileOf(def, CompileTargets::StoredOnly, compiled);
    return compiled && sameStoredCode(scratch->definition, def, code);
}

}  // namespace tessel
