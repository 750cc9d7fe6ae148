#include "standalone/filter_block.h"

#ifdef TESSEL_NATIVE_X64
#include "contracts/x64_layout.h"

namespace {

// The 64-bit block before the build writes the sample filter: its kind and
// what its code must be made for, the rest zero, so its check value cannot
// match and a module that missed that step refuses to run.
constexpr EmbeddedFilterBlock64 unwrittenBlock() {
    EmbeddedFilterBlock64 b{};
    tessel::markBlock64(b.bytes, tessel::kPlatformAbi, tessel::thisBuildLayout());
    return b;
}

}  // namespace

extern "C" {
__attribute__((section(".tsblock"), used)) EmbeddedFilterBlock64 embeddedFilterBlock64 = unwrittenBlock();
}
#else
// Until the build writes the sample filter into the module, the block holds
// a filler whose check value cannot match: a module that missed that step
// refuses to run instead of running nothing in particular.
extern "C" {
__attribute__((section(".tsblock"), used, aligned(4)))
uint8_t embeddedFilterBlock[tessel::kBlockSize] = {'u', 'n', 'w', 'r', 'i', 't', 't', 'e', 'n'};
}
#endif
