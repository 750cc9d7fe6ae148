// Feeds arbitrary bytes to the standalone writers (32-bit and 64-bit) as a
// template file, and to the block readers as a block: none may read outside
// the bytes, and a standalone written into whatever passed as a template
// must read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/embedded_block.h"
#include "files/template_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    static auto filter = std::make_unique<EmbeddedFilter>();
    if (size >= kBlockSize) decodeBlock(data, *filter);

    static auto def = std::make_unique<FilterDefinition>();
    def->codeLength = 1;  // one empty section: the code buffer's initial return
    std::vector<uint8_t> file(data, data + size), out;
    std::string error;
    if (makeStandalone(file, *def, FilterSettings{}, out, error)) {
        TemplateAreas areas;
        if (!locateTemplateAreas(out, areas, error) || !decodeBlock(out.data() + areas.block, *filter))
            __builtin_trap();
    }

    // The 64-bit writer, with code made for what the template names.
    static auto code = std::make_unique<X64Code>();
    static auto back = std::make_unique<X64Code>();
    code->length = 1;
    X64Abi abi;
    X64Layout layout;
    if (size >= block64::kSize) decodeBlock64(data, *filter, *back, X64Abi::Microsoft, X64Layout{});
    if (readTemplateTarget(file, abi, layout, error) &&
        makeStandalone64(file, *def, FilterSettings{}, *code, abi, layout, out, error)) {
        TemplateAreas areas;
        if (!locateTemplateAreas(out, areas, error) ||
            !decodeBlock64(out.data() + areas.block, *filter, *back, abi, layout))
            __builtin_trap();
    }
    return 0;
}
