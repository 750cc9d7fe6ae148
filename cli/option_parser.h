// The arguments of every tessel command, read by one parser: a command
// declares its options in a table (name, whether it takes a value, what a
// good value looks like, a handler), how many positional arguments it takes,
// its messages and its usage text; the parser walks argv once.
//
// The walk takes the arguments in their order and stops at the first one
// that ends it:
//   --help or -h (not as an option's value)   Help
//   "-" or an argument without a leading '-'  positional; one too many is
//                                             "too many arguments: ARG"
//   any other argument that names no option   "unknown option ARG"
//   an option that takes a value, given last  "missing value after ARG"
//   a value the option's handler refuses      the handler's text, else
//                                             "NAME wants WANTS: VALUE"
// After the walk, too few positional arguments give the command's tooFew.
// The quoted texts are the defaults; a command may word its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessel {

// Gets the option's value (nullptr for an option without one); false refuses
// it, with the reason in error, or left empty, the option's "wants" message.
using OptionHandler = std::function<bool(const char* value, std::string& error)>;

enum class Takes { Nothing, Value };

struct Option {
    const char* name;  // as given on the command line: "--slider", "-o"
    Takes takes;
    const char* wants;  // what a refused value should have been: "K=V with K 1-8"
    OptionHandler handle;
};

// What a command accepts. The messages hold "%s" where the argument goes.
struct CommandSyntax {
    const char* command;  // "tessel run": every message starts with it and ": "
    const char* help;     // --help prints it on stdout
    std::vector<Option> options;
    size_t fewestPositional = 0;
    size_t mostPositional = SIZE_MAX;
    const char* tooFew = "";
    const char* tooMany = "too many arguments: %s";
    const char* unknownOption = "unknown option %s";
    const char* missingValue = "missing value after %s";
};

struct ParsedArguments {
    enum class Outcome { Parsed, Help, Refused };
    Outcome outcome = Outcome::Parsed;
    std::string error;                    // Refused: what is wrong, without the command's name
    std::vector<const char*> positional;  // argv's own pointers
};

// Walks argv[1] to argv[argc - 1] (argv[0] is the command's name), handing
// each option to its handler; prints nothing.
ParsedArguments parseArguments(const CommandSyntax& syntax, int argc, const char* const* argv);

// For a parse that ended in Help or Refused: prints the help on stdout and
// returns 0, or the refusal and where the help is on stderr and returns 2.
int endParse(const CommandSyntax& syntax, const ParsedArguments& parsed);

// "COMMAND: MESSAGE" and "see 'COMMAND --help'" on stderr; returns 2, the
// exit status of bad usage.
int usageError(const char* command, const std::string& message);

// The value parsers the commands' handlers share.

// A whole decimal number (leading blanks allowed, nothing after it) that fits a long.
bool parseLong(const char* text, long& value);

// "K=REST" with K a number from lo to hi; rest points behind the '='.
bool parseKeyed(const char* text, long lo, long hi, long& key, const char*& rest);

// Handlers that only keep what they are given.
OptionHandler setFlag(bool& flag);
OptionHandler keepValue(const char*& value);
OptionHandler keepValue(std::string& value);

}  // namespace tessel
