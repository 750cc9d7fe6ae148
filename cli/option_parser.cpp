/*
 * Walks a command's arguments once against its table of options and supplies the handlers and
 * number parsers that such tables use. parseArguments calls an option's handler as soon as it
 * meets the option, so values land in the command's variables during the walk, and those set
 * before a later refusal stay set. It prints nothing; endParse turns the Help or Refused outcome
 * into output and an exit status.
 */
#include "cli/option_parser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tessel {
namespace {

// The message with its "%s" replaced by the argument.
std::string withArgument(const char* message, const char* argument) {
    std::string text = message;
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

// Moves the caller's result out, so the caller must return at once and not use parsed again.
ParsedArguments refused(ParsedArguments& parsed, std::string error) {
    parsed.outcome = ParsedArguments::Outcome::Refused;
    parsed.error = std::move(error);
    return std::move(parsed);
}

const Option* findOption(const CommandSyntax& syntax, const char* name) {
    for (const Option& option : syntax.options)
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

}  // namespace

ParsedArguments parseArguments(const CommandSyntax& syntax, int argc, const char* const* argv) {
    ParsedArguments parsed;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            parsed.outcome = ParsedArguments::Outcome::Help;
            return parsed;
        }
        if (arg[0] != '-' || arg[1] == '\0') {
            // Tested before the push, so the list never grows beyond mostPositional.
            if (parsed.positional.size() == syntax.mostPositional)
                return refused(parsed, withArgument(syntax.tooMany, arg));
            parsed.positional.push_back(arg);
            continue;
        }
        const Option* option = findOption(syntax, arg);
        if (!option) return refused(parsed, withArgument(syntax.unknownOption, arg));
        const char* value = nullptr;
        if (option->takes == Takes::Value) {
            if (i + 1 >= argc) return refused(parsed, withArgument(syntax.missingValue, arg));
            // The next argument is taken whatever it looks like: after an option with a value,
            // "--help" or "-5" is that value.
            value = argv[++i];
        }
        std::string error;
        if (!option->handle(value, error)) {
            if (error.empty())
                error = std::string(option->name) + " wants " + option->wants + ": " + (value ? value : "");
            return refused(parsed, std::move(error));
        }
    }
    if (parsed.positional.size() < syntax.fewestPositional) return refused(parsed, syntax.tooFew);
    return parsed;
}

int endParse(const CommandSyntax& syntax, const ParsedArguments& parsed) {
    if (parsed.outcome == ParsedArguments::Outcome::Help) {
        std::fputs(syntax.help, stdout);
        return 0;
    }
    return usageError(syntax.command, parsed.error);
}

int usageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "%s: %s\nsee '%s --help'\n", command, message.c_str(), command);
    return 2;
}

bool parseLong(const char* text, long& value) {
    char* end = nullptr;
    // strtol reports overflow only through errno and does not clear it, so an older error would
    // otherwise refuse a good number. "12x" fails because end stops at the x, "" because end never
    // moves.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0) return false;
    value = v;
    return true;
}

bool parseKeyed(const char* text, long lo, long hi, long& key, const char*& rest) {
    const char* eq = std::strchr(text, '=');
    if (!eq) return false;
    std::string k(text, eq);
    // key is written before its range is checked, so it means something only when true is
    // returned. The first '=' splits: "3=a=b" gives key 3 and rest "a=b".
    if (!parseLong(k.c_str(), key) || key < lo || key > hi) return false;
    rest = eq + 1;
    return true;
}

// The handler holds a reference, so flag must outlive the option table; the same goes for both
// keepValue forms.
OptionHandler setFlag(bool& flag) {
    return [&flag](const char*, std::string&) {
        flag = true;
        return true;
    };
}

OptionHandler keepValue(const char*& value) {
    return [&value](const char* given, std::string&) {
        value = given;
        return true;
    };
}

// Copies the text, where the other overload keeps the pointer. It needs a value, so the option
// must be declared with Takes::Value.
OptionHandler keepValue(std::string& value) {
    return [&value](const char* given, std::string&) {
        value = given;
        return true;
    };
}

}  // namespace tessel
