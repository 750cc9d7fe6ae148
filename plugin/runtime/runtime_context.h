// What the runtime routines read besides their arguments: the filter being
// run (controls, colours, coordinates), the VariableBlock, the storage area
// of put and get, and the preview's queue probe for the loop check.
#pragma once

#include <cstdint>

#include "filter_definition.h"
#include "variable_block.h"

namespace tessel {

class RunMessageSink;

struct StorageArea {
    int32_t* data = nullptr;
    int32_t size = 0;
};

extern FilterState* runFilter;        // set by the run driver before a run
extern VariableBlock variableBlock;   // the block generated code addresses through ESI
extern StorageArea storageArea;

// The preview sets this to ask whether a command or slider message waits
// in the main dialog's queue; null elsewhere.
extern bool (*previewInputPending)();

// Releases the old area and makes a zero-filled one of `size` words. When
// that fails the error box is shown and the size becomes 0.
void createStorageArea(uint32_t size, RunMessageSink& messages);

constexpr char kStorageFailedText[] = "Cannot initialize put array (internal error)!";

}  // namespace tessel
