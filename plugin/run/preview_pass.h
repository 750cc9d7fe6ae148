// The preview's run of the filter over the view the host just delivered:
// the final run's order of sections (init, pass1, init1, main) over outRect
// only, without progress or host cancel, stopped by the loop check once the
// clock is set to -1 (time limit or a user action waiting).
#pragma once

#include "contracts/filter_definition.h"
#include "contracts/run_context.h"
#include "run/run_driver.h"

namespace tessel {

// Whether the section holds more than a return.
bool sectionPresent(const FilterDefinition& def, Section section);

// Runs the pass with the clock started now. inputPending is what the loop
// check asks (null: only the time limit stops it). Returns false after a
// fault in the filter (the session has reported it); a stopped run is not
// a failure: the clock then reads -1 until the caller resets it.
bool runPreviewPass(RunSession& session, RunContext& context, const FilterState& filter, bool (*inputPending)());

// Copies the view's input (inData over inRect) into its output (outData over
// outRect, which lies inside inRect): the preview's picture before and after
// a run. Each buffer's rows are its own row bytes apart.
void copyViewInputToOutput(const FilterRecord& rec);

}  // namespace tessel
