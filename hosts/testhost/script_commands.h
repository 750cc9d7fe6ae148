// The commands of the story language as a table: for each, its name, how
// many words may follow it, its usage line, the handler that plays it, and
// whether a program of its own gets it played again until it holds.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "hosts/testhost/script_runner.h"

namespace tessel::testhost {

using Words = std::vector<std::string>;

// The words after the command (a last "nowait" left out), counted already.
using CommandHandler = bool (*)(ScriptRunner& runner, const std::string& command, const Words& args,
                                std::string& error);

// For the commands that take any number of words and look at none.
constexpr size_t kAnyCount = static_cast<size_t>(-1);

struct ScriptCommand {
    const char* name;
    size_t least, most;  // words after the command
    const char* usage;
    CommandHandler handler;
    // A check that a program of its own may not have reached yet when the
    // story looks: looked at again until it holds or the time is up.
    bool retried;
};

// The command of this name, or null.
const ScriptCommand* findScriptCommand(const std::string& name);

// How often a wait looks at its condition again.
constexpr DWORD kPollMs = 10;

}  // namespace tessel::testhost
