#include "run/preview_pass.h"

#include <cstddef>
#include <cstring>

namespace tessel {

bool sectionPresent(const FilterDefinition& def, Section section) {
    int32_t offset = def.entryOffsets[entryIndex(section)];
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
    if (!faulted && run.clock != -1 && sectionPresent(filter.definition, Section::Pass1))
        faulted = session.runBand(false, Section::Pass1) == kRunFaulted;
    if (!faulted && run.clock != -1) {
        session.runProgram(Section::Init1);
        faulted = sectionFault.happened;
    }
    if (!faulted && run.clock != -1) faulted = session.runBand(false, Section::Main) == kRunFaulted;
    context.inputPending = nullptr;
    return !faulted;
}

// Row by row: a host may hand over rows longer than the view (pointers into
// its own picture), where one block of rows * inRowBytes would run on past
// the view into the rest of the picture, and past its end at the bottom.
void copyViewInputToOutput(const FilterRecord& rec) {
    const Rect& in = rec.inRect;
    const Rect& out = rec.outRect;
    const int32_t rows = out.bottom - out.top, columns = out.right - out.left;
    if (!rec.inData || !rec.outData || rows <= 0 || columns <= 0 || rec.inRowBytes <= 0 || rec.outRowBytes <= 0) return;
    if (out.top < in.top || out.left < in.left || out.bottom > in.bottom || out.right > in.right) return;
    const size_t planes = static_cast<size_t>(rec.planes);
    const size_t bytes = static_cast<size_t>(columns) * planes;
    const uint8_t* from = static_cast<const uint8_t*>(rec.inData) +
                          static_cast<ptrdiff_t>(out.top - in.top) * rec.inRowBytes +
                          static_cast<ptrdiff_t>(out.left - in.left) * static_cast<ptrdiff_t>(planes);
    uint8_t* to = static_cast<uint8_t*>(rec.outData);
    for (int32_t row = 0; row < rows; ++row, from += rec.inRowBytes, to += rec.outRowBytes)
        std::memcpy(to, from, bytes);
}

}  // namespace tessel
