/*
 * Holds the file names and the text rules for folders and for the list of installed files.
 * encodeInstalledFiles writes that list and parseInstalledFiles reads it back, passing each line
 * through isPlainName. Nothing here touches the disk; the functions work on strings alone.
 */
#include "setup/install_paths.h"

#include <algorithm>
#include <cctype>

namespace tessel {

const std::vector<std::string>& distributionFiles() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::string> files{"tsexmpl.txt", "license.txt", "liesmich.txt", "readme.txt",
                                                "tessel.8bf",  "setup.exe",   "uninst.exe"};
    return files;
}

const std::vector<std::string>& distributionPatterns() {
    // The 64-bit plug-in and the standalone templates go along when the distribution has them.
    static const std::vector<std::string> patterns{"f*.htm",       "ts*.gif",         "ts*.jpg",
                                                   "tessel64.8bf", "tesselstand.tpl", "tesselstand64.tpl"};
    return patterns;
}

std::string programFolder(const std::string& path) {
    size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos) return "";
    // "C:\" stays a root: without its backslash "C:" would mean the drive's current folder.
    if (cut == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, cut);
}

std::string joinWindowsPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '\\' || folder.back() == '/') return folder + name;
    return folder + "\\" + name;
}

bool isUsableFolderText(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        // Compared unsigned, because a byte of 0x80 or above may be negative as a char and would
        // then pass for a control character. Colons and separators are allowed, as a full path
        // needs them.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
    }
    return true;
}

bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The names are files to be removed from the install folder, so a separator or a drive colon,
    // which could lead out of it, is refused.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}

std::vector<std::string> parseInstalledFiles(const std::string& text) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Names that differ only in case count as one, and the first spelling stays. The sizes are
        // compared first because std::equal would otherwise read past the end of a shorter line.
        bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return n.size() == line.size() && std::equal(n.begin(), n.end(), line.begin(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) ==
                              std::tolower(static_cast<unsigned char>(b));
                   });
        });
        if (isPlainName(line) && !known) names.push_back(line);
        // After a last line without a line feed this is size + 1, which ends the loop as well.
        start = end + 1;
    }
    return names;
}

std::string encodeInstalledFiles(const std::vector<std::string>& names) {
    std::string text;
    // The last name gets its line end too. Plain names that differ by more than case come back
    // from parseInstalledFiles unchanged and in the same order.
    for (const std::string& name : names) text += name + "\r\n";
    return text;
}

}  // namespace tessel
