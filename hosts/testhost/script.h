// A user story for the test host: one command per line, words separated by
// blanks, "double quotes" around words with blanks (\" and \\ inside),
// # starts a comment line, ${NAME} is replaced by a value given with --set.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessel::testhost {

struct ScriptLine {
    int number = 0;  // 1-based line in the file
    std::string command;
    std::vector<std::string> args;
};

struct Script {
    std::string path;
    std::vector<ScriptLine> lines;
};

// Splits the text into lines of words; false with a message naming the line
// for an unterminated quote or an unknown ${NAME}.
bool parseScript(const std::string& path, const std::string& text, const std::map<std::string, std::string>& values,
                 Script& script, std::string& error);

bool loadScript(const std::string& path, const std::map<std::string, std::string>& values, Script& script,
                std::string& error);

}  // namespace tessel::testhost
