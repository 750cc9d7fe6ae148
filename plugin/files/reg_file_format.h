// The registry's text export format ("Windows Registry Editor Version 5.00"),
// as used by the settings file: sections in brackets, then one value per
// entry: "Name"="text", "Name"=dword:0000000a, "Name"=hex:01,02 (binary) or
// "Name"=hex(N):... for other types. Long hex lists continue with ",\".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/settings_store.h"

namespace tessel {

constexpr const char* kRegFileHeader = "Windows Registry Editor Version 5.00";

struct RegValue {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct RegSection {
    std::string path;  // "HKEY_CURRENT_USER\Software\..."
    std::vector<RegValue> values;
};

struct RegDocument {
    std::vector<RegSection> sections;
};

struct RegParseError {
    int line = 0;  // 1-based
    std::string message;
};

// 0 parsed; 2 the text is not a registry file (error names the line).
// Sections and value names repeat without regard to case: the later wins.
int parseRegText(const char* text, size_t size, RegDocument& doc, RegParseError& error);

// The text of a document; parseRegText gives the same document back.
std::string formatRegText(const RegDocument& doc);

// Case-insensitive (ASCII) equality, as the registry compares names.
bool sameName(const std::string& a, const std::string& b);
// The name with ASCII letters in upper case: equal for names sameName matches.
std::string foldedName(const std::string& name);

RegSection* findSection(RegDocument& doc, const std::string& path);
RegValue* findValue(RegSection& section, const std::string& name);

}  // namespace tessel
