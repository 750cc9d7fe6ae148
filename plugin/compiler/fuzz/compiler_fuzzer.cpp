// Any byte string up to the source limit compiles or fails with messages;
// nothing crashes, overruns or leaks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "compiler/compile_driver.h"

namespace {

struct QuietSink : tessel::CompilerMessageSink {
    void clearList() override {}
    void addListLine(const tessel::CompileMessage& message) override {
        // A message with a place has a construct of at least one byte and a
        // column on its line (at most just past the line's end).
        const tessel::SourcePlace& p = message.place;
        if (p.line > 0 &&
            (p.column < 1 || p.begin < 0 || p.end <= p.begin || static_cast<size_t>(p.column - 1) > p.lineText.size()))
            __builtin_trap();
    }
    void showErrorBox(const std::string&, int begin, int end) override {
        if (begin < -1 || begin >= tessel::kSourceTextSize || end > tessel::kSourceTextSize) __builtin_trap();
        if (begin >= 0 && end <= begin) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tessel::FilterState state;
    if (size > tessel::kSourceTextSize - 1) size = tessel::kSourceTextSize - 1;
    std::memset(state.definition.sourceText, 0, tessel::kSourceTextSize);
    std::memcpy(state.definition.sourceText, data, size);
    QuietSink sink;
    int result = tessel::CompileFilter(state, sink);
    const tessel::FilterDefinition& def = state.definition;
    if (def.codeLength < 0 || def.codeLength > tessel::kCodeLimit) __builtin_trap();
    if (result == 0) {
        // Every section starts inside the code, and the code ends with a return.
        for (int32_t entry : def.entryOffsets)
            if (entry < 0 || entry >= def.codeLength) __builtin_trap();
        if (def.codeBuffer[static_cast<size_t>(def.codeLength - 1)] != 0xC3) __builtin_trap();
#ifdef TESSEL_RECOMPILED_CODE
        // So does this build's own code, within its buffer (a 32-bit build may
        // run the stored code instead: then it has none).
        const tessel::X64Code& native = def.x64Code;
        const bool mayLack = tessel::kPlatformAbi == tessel::X64Abi::I386;
        if ((native.length <= 0 && !mayLack) || native.length > tessel::kX64CodeBufferSize) __builtin_trap();
        for (int32_t entry : native.entryOffsets)
            if (entry < 0 || entry >= native.length) __builtin_trap();
        if (native.mainRowEntry >= native.length) __builtin_trap();
        // The vector row wraps the row code and lies inside the code too.
        if (native.vectorRowEntry >= native.length || (native.vectorRowEntry >= 0 && native.mainRowEntry < 0))
            __builtin_trap();
#endif
    }
    return 0;
}
