// Ctrl-C during a batch run. The first lets the pictures in progress finish
// and starts no more; the second stops at once: pictures in progress are not
// written (a picture already being written is finished whole first), and the
// process ends with exit status 130.
#pragma once

namespace tessel {

// Takes over Ctrl-C for the batch.
void armBatchInterrupts();
void disarmBatchInterrupts();
bool batchStopRequested();

// A picture's file is being written: the second Ctrl-C waits for it.
void beginBatchSave();
// True when the second Ctrl-C came while the file was written: the caller
// ends the process with exit status 130.
bool endBatchSave();

// Where pictures run in processes of their own (Linux): the parent lists
// each child, which the second Ctrl-C stops (a child writing its file
// finishes it first) and waits for; a child ignores Ctrl-C itself.
void addBatchChild(int processId);
void removeBatchChild(int processId);
void becomeBatchChild();

constexpr char kBatchFirstInterruptText[] =
    "tessel run: stopping after the current pictures; Ctrl-C again stops at once\n";
constexpr char kBatchSecondInterruptText[] = "tessel run: stopped; the pictures in progress were not written\n";

}  // namespace tessel
