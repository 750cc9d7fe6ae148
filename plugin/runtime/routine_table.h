// The RoutineTable that generated code calls through [EDI + 4k], and the
// call of one code section with the register contract generated code expects.
#pragma once

#include <cstdint>

#include "contracts/routine_ids.h"
#include "contracts/variable_block.h"
#include "contracts/x64_code.h"

namespace tessel {

// kRoutineCount routine addresses: the 52 built-in functions, then loopCheck;
// 32-bit: the assembly stubs of the stored code's call contract; x86-64: the
// C entry points themselves, which the x86-64 code calls in the platform's convention.
const void* const* routineTable();
// The C entry points in the same order, which the recompiled code of every build calls.
const void* const* recompiledRoutineTable();

}  // namespace tessel

// Runs the section at `entry` with ESI = vars, EDI = table, EAX-EDX zero
// (32-bit); with RBX = vars, RBP = table, the expression registers zero (x86-64); stores the
// stack position the fault handler resumes with in *savedEsp.
extern "C" int32_t tessel_call_section(const void* entry, tessel::VariableBlock* vars, const void* const* table,
                                       uintptr_t* savedEsp) asm("tessel_call_section");
// Where a faulting section is resumed: it returns from tessel_call_section.
extern "C" void tessel_section_resume() asm("tessel_section_resume");

#ifndef TESSEL_NATIVE_X64
// The same for the i386 code of the optimising generator: EBX = vars, EBP =
// table (recompiledRoutineTable), ESI and EDI zero, the stack aligned.
extern "C" int32_t tessel_call_recompiled_section(const void* entry, tessel::VariableBlock* vars,
                                                  const void* const* table,
                                                  uintptr_t* savedEsp) asm("tessel_call_recompiled_section");
#endif

namespace tessel {

using SectionCall = int32_t (*)(const void* entry, VariableBlock* vars, const void* const* table, uintptr_t* savedEsp);
// How a section of one kind of code is called: its glue and its routine table.
struct SectionCaller {
    SectionCall call;
    const void* const* table;
};
SectionCaller sectionCaller(bool recompiled);

}  // namespace tessel

#ifndef TESSEL_NATIVE_X64
// One row of a section for the 32-bit row loop: `count` pixels from `in`
// and `out` on, the first at position cx, at scale 1, without a mask, for a
// section that names no variable beyond the channels and the position.
struct TesselRowCall {
    const void* entry;
    void* context;  // the RunContext; its VariableBlock comes first
    const void* const* table;
    uintptr_t* savedEsp;
    uint8_t* in;
    uint8_t* out;
    int32_t cx;
    int32_t count;
    int32_t y;
    int32_t writes;  // 1: store R, G, B (and A) as the output pixel (main)
    int32_t alpha;   // 1: four planes, else three
    int32_t done;    // set by the loop: the pixels it finished; after a stop, the index of the last one
};
// Per pixel, as the C++ row loop does: sets the run state's inPixel,
// outPixel and cx (cy once), fills the channels, x and y, runs the section
// with the register contract of tessel_call_section and writes the clamped
// output pixel; stops after a pixel that left the clock at -1. A fault
// resumes at tessel_section_resume and returns from here (the run state's
// cx names the faulting pixel).
extern "C" void tessel_run_row(TesselRowCall* call) asm("tessel_run_row");
#endif
