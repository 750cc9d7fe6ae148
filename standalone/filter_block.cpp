#include "filter_block.h"

// Until the build writes the sample filter into the module, the block holds
// a filler whose check value cannot match: a module that missed that step
// refuses to run instead of running nothing in particular.
extern "C" {
__attribute__((section(".tsblock"), used, aligned(4))) uint8_t embeddedFilterBlock[tessel::kBlockSize] = {
    'u', 'n', 'w', 'r', 'i', 't', 't', 'e', 'n'};
}
