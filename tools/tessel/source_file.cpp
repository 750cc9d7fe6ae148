/*
 * Reads a file into a stack buffer and changes the definition only after the read and the length
 * check have passed, so a failure leaves sourceText as it was.
 */
#include "source_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tessel {

bool readSourceFile(const char* path, FilterDefinition& def, std::string& error) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = std::string("cannot open '") + path + "': " + std::strerror(errno);
        return false;
    }
    char buffer[kSourceTextSize];
    // Asks for one byte more than allowed, so a full buffer means a file that is too long.
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = std::string("cannot read '") + path + "'";
        return false;
    }
    if (n > kSourceTextSize - 1) {
        error = std::string("'") + path + "' is longer than 16383 bytes; a filter source must fit";
        return false;
    }
    std::memcpy(def.sourceText, buffer, n);
    // Clears the rest of the field, which also supplies the terminating zero.
    std::memset(def.sourceText + n, 0, kSourceTextSize - n);
    return true;
}

}  // namespace tessel
