/*
 * Moves filter sources between text files and the fixed buffer of a filter definition, ending the
 * text with a NUL in both directions.
 */
#include "files/source_text_file.h"

#include <cstring>
#include <vector>

#include "files/control_declarations.h"
#include "files/platform/safe_file.h"

namespace tessel {

bool writeSourceFile(const FilterDefinition& def, const char* path, std::string& error) {
    // The bound ends the search inside the buffer even if it holds no NUL.
    size_t length = strnlen(def.sourceText, kSourceTextSize - 1);
    std::vector<char> bytes(def.sourceText, def.sourceText + length);
    bytes.push_back('\0');
    return writeFileSafely(path, bytes.data(), bytes.size(), WriteMode::Replace, error);
}

bool writeSourceWithControls(const FilterDefinition& def, const char* path, std::string& error) {
    std::string text = sourceWithDeclarations(def);
    text.push_back('\0');
    return writeFileSafely(path, text.data(), text.size(), WriteMode::Replace, error);
}

SourceRead readSourceFile(const char* path, FilterDefinition& def, size_t limit, std::string& error) {
    if (limit > kSourceTextLimit) limit = kSourceTextLimit;
    std::vector<uint8_t> bytes;
    // One byte beyond the limit reveals a longer file: with 16380, a file of 16381 bytes or more
    // is too long.
    if (!readFileBytes(path, limit + 1, bytes, &error)) return SourceRead::Failed;
    bool tooLong = bytes.size() > limit;
    if (tooLong) bytes.resize(limit);
    bytes.push_back(0);  // the text ends at its first NUL, at the latest here
    size_t length = std::strlen(reinterpret_cast<const char*>(bytes.data()));
    // Clearing the whole buffer removes the rest of a longer earlier source and supplies the final
    // NUL. It comes after the read, so a failed one changes nothing.
    std::memset(def.sourceText, 0, sizeof def.sourceText);
    std::memcpy(def.sourceText, bytes.data(), length);
    if (!tooLong) return SourceRead::Read;
    error = std::string("'") + path + "' is longer than " + std::to_string(limit) + " bytes; a filter source must fit";
    return SourceRead::TooLong;
}

}  // namespace tessel
