// Ctrl-C during tessel run. The first asks the run to stop: the host's abort
// callback reports it at the end of the current row, and a loop check inside
// the filter sees it too. Code that never gets there (raw machine code in an
// endless loop) cannot be stopped that way, so a second Ctrl-C ends the
// process at once with exit status 130; nothing has been written by then.
#pragma once

namespace tessel {

// Takes over Ctrl-C; outPath is named in the message of the second one.
void armInterrupts(const char* outPath);
// Gives Ctrl-C back its default action.
void disarmInterrupts();
bool interruptRequested();

// The texts shown at the first and at the second Ctrl-C.
constexpr char kFirstInterruptText[] =
    "tessel run: cancelling at the end of the current row; Ctrl-C again stops at once\n";
constexpr char kSecondInterruptText[] = "tessel run: stopped; '%s' was not written\n";

}  // namespace tessel
