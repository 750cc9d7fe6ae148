/*
 * Defines the globals that runs share and replaces the storage area, keeping its pointer and size
 * in step.
 */
#include "runtime_context.h"

#include <new>

#include "run_messages.h"

namespace tessel {

FilterState* runFilter = nullptr;
VariableBlock variableBlock = {};
StorageArea storageArea;
bool (*previewInputPending)() = nullptr;

void createStorageArea(uint32_t size, RunMessageSink& messages) {
    delete[] storageArea.data;
    // The trailing () zero-fills the words; nothrow turns a failure into null.
    storageArea.data = new (std::nothrow) int32_t[size]();
    if (!storageArea.data) {
        storageArea.size = 0;
        messages.showError(kStorageFailedText);
        return;
    }
    storageArea.size = static_cast<int32_t>(size);
}

}  // namespace tessel
