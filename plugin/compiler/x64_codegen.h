// The optimising code generator: the same four syntax trees as the 32-bit
// generator, compiled for the processor of the build (x86-64, or i386 in a
// 32-bit build). Its code is never stored, so it follows a contract of its
// own, on x86-64:
//
//   RBX   the VariableBlock (variables at [RBX + 4k]), the start of the run
//         context (contextOf)
//   RBP   the RoutineTable: 8-byte entries, routine k at [RBP + 8k], each the
//         C++ routine itself (VariableBlock*, first, ..., last) in the
//         platform's convention (System V or Microsoft x64)
//   R8-R10, RSI, RDI  the first five values of an expression, zero at
//         section entry; deeper ones live in frame slots, and a routine call
//         keeps the live ones there while it runs
//   R11   the run context's loop counter (contextOf), loaded at section
//         entry, stored back around every call and at every return
//   R12-R15  the four most used user variables, loaded at section entry and
//         stored back at every return (no routine reads them)
//
// On i386 (X64Abi::I386, entered by tessel_call_recompiled_section) EBX
// is the same and EBP brings the RoutineTable (4-byte entries called cdecl,
// every argument on the stack): the section keeps it in a frame slot, gives
// EBP to the most used user variable and puts the table back in EBP at
// every return; ESI and EDI hold the first two values, which the routines
// keep (callee-saved); the loop counter is counted in the run context
// itself. A program it cannot make (mcx86 machine code among others) gets
// no i386 code, silently: the stored code runs.
//
// The row code (X64Code::mainRowEntry) runs a copy of the main section
// over a row: the variable registers no variable took, and in a program
// without routine calls the loop counter's (without loops) and the value
// registers deeper than its expressions go, hold the row's addresses and
// the channels and position the section names.
//
// Every section with statements starts by reserving one fixed frame (the
// outgoing arguments of a routine call and the deeper values) and gives it
// back at each return, so the stack stays 16-byte aligned at every call and
// a goto into another section finds the same frame. The code evaluates
// exactly as the 32-bit code does: the same order of side effects, the same
// wrapping 32-bit arithmetic (a division by 0 gives 0, -2147483648 / -1
// wraps, neither faults), the same loop-check cadence.
#pragma once

#include "compiler/compiler_state.h"
#include "contracts/x64_code.h"

namespace tessel {

constexpr const char* kMcx86RefusedMessage = "mcx86 machine code runs only in the 32-bit plug-in";

// Generates main, init, pass1 and init1 into code after the 32-bit sections
// of the same compile were generated without error; false after an error it
// reported (an mcx86 block, the code or frame limit). For I386 never false:
// what it cannot make leaves code.length 0 and no message.
bool GenerateX64Sections(CompilerState& cs, X64Code& code, X64Abi abi);
// The same for a module other than this build (a 64-bit standalone written
// by any build): its calling convention and its run context's layout.
bool GenerateX64Sections(CompilerState& cs, X64Code& code, X64Abi abi, const X64Layout& layout);

}  // namespace tessel
