// Feeds arbitrary bytes to the standalone writer as a template file, and to
// the block reader as a block: neither may read outside the bytes, and a
// standalone written into whatever passed as a template must read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "embedded_block.h"
#include "template_file.h"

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
    return 0;
}
