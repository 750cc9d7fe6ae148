/*
 * Reads a story's text line by line into commands with their arguments. Each line is first split
 * into words, then every word has its ${NAME} parts replaced, so a value with blanks or quotes in
 * it stays one word. The first bad line ends the parse with an error that names the path and line;
 * the lines before it stay in the script.
 */
#include "hosts/testhost/script.h"

#include <fstream>
#include <sstream>

namespace tessel::testhost {
namespace {

bool substitute(const std::string& word, const std::map<std::string, std::string>& values, std::string& out,
                std::string& missing) {
    out.clear();
    for (size_t i = 0; i < word.size(); ++i) {
        if (word.compare(i, 2, "${") == 0) {
            size_t end = word.find('}', i + 2);
            // Without a closing brace the "${" is kept as ordinary text.
            if (end != std::string::npos) {
                std::string name = word.substr(i + 2, end - i - 2);
                auto found = values.find(name);
                if (found == values.end()) {
                    missing = name;
                    return false;
                }
                out += found->second;
                // Moving on to the brace means an inserted value is not searched for ${NAME}
                // again, so a value cannot expand without end.
                i = end;
                continue;
            }
        }
        out += word[i];
    }
    return true;
}

bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        // A quote opens a quoted word at the start of a word alone; inside a bare word, as in a"b,
        // it is an ordinary character. Text right after a closing quote starts a new word.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Any character after the backslash other than r and n stands for itself, which
                // covers \" and \\.
                if (c == '\\' && i < line.size()) {
                    c = line[i++];
                    if (c == 'r') c = '\r';  // a line break in a control's text is \r\n
                    if (c == 'n') c = '\n';
                }
                word += c;
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        // An empty pair of quotes gives an empty word, so a story can pass an empty text.
        words.push_back(word);
    }
    return true;
}

}  // namespace

bool parseScript(const std::string& path, const std::string& text, const std::map<std::string, std::string>& values,
                 Script& script, std::string& error) {
    script.path = path;
    script.lines.clear();
    std::istringstream in(text);
    std::string line;
    // The loop header counts the line, so skipped comments and blank lines still move the number
    // on.
    for (int number = 1; std::getline(in, line); ++number) {
        // A comment is free text: its quotes need not pair.
        size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] == '#') continue;
        std::vector<std::string> words;
        std::string problem;
        if (!splitWords(line, words, problem)) {
            error = path + ":" + std::to_string(number) + ": " + problem;
            return false;
        }
        if (words.empty()) continue;
        ScriptLine parsed;
        parsed.number = number;
        for (size_t k = 0; k < words.size(); ++k) {
            std::string value, missing;
            if (!substitute(words[k], values, value, missing)) {
                error = path + ":" + std::to_string(number) + ": no value for ${" + missing + "} (give it with --set)";
                return false;
            }
            if (k == 0)
                parsed.command = value;
            else
                parsed.args.push_back(value);
        }
        script.lines.push_back(parsed);
    }
    return true;
}

bool loadScript(const std::string& path, const std::map<std::string, std::string>& values, Script& script,
                std::string& error) {
    // Binary mode leaves \r\n as it is; splitWords treats the \r as a blank.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open script '" + path + "'";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseScript(path, text.str(), values, script, error);
}

}  // namespace tessel::testhost
