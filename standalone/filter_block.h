// The block a standalone carries its filter in: the whole of the module's
// section ".tsblock", where the standalone writer finds it. The template as
// built holds the sample filter; a standalone holds the filter written into it.
#pragma once

#include <cstdint>

#include "embedded_block.h"

extern "C" uint8_t embeddedFilterBlock[tessel::kBlockSize];
