/*
 * Runs init, then pass1 if present, init1 and main over the one band the caller has already
 * fetched, with no host callbacks. A fault ends the pass with false; a clock of -1 skips the
 * remaining sections yet still counts as completed.
 */
#include "preview_pass.h"

namespace tessel {

// 0xC3 is the x86 return instruction, so a section starting with it has nothing to run.
bool sectionPresent(const FilterDefinition& def, int entry) {
    int32_t offset = def.entryOffsets[entry];
    return offset >= 0 && offset < def.codeLength && def.codeBuffer[static_cast<size_t>(offset)] != 0xC3;
}

bool runPreviewPass(RunSession& session, RunContext& context, const FilterState& filter, bool (*inputPending)()) {
    RunState& run = context.run;
    run.pixelCount = 0;
    int32_t now = millisecondsSinceMidnight();
    run.clock = now == 0 ? 1 : now;  // 0 would read as the final run
    context.inputPending = inputPending;
    bool faulted = false;
    session.startInit();
    faulted = sectionFault.happened;
    if (!faulted && run.clock != -1 && sectionPresent(filter.definition, kEntryPass1))
        faulted = session.runBand(false, kKindPass1) == kRunFaulted;
    if (!faulted && run.clock != -1) {
        session.runProgram(kKindInit1);
        faulted = sectionFault.happened;
    }
    if (!faulted && run.clock != -1) faulted = session.runBand(false, kKindMain) == kRunFaulted;
    context.inputPending = nullptr;
    return !faulted;
}

}  // namespace tessel
