/*
 * Moves a definition's source text to and from a file opened in binary mode, so line ends pass
 * unchanged.
 */
#include "source_text_file.h"

#include <cstdio>
#include <cstring>

namespace tessel {

int writeSourceFile(const FilterDefinition& def, const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    // The bound keeps the scan inside the array even when it holds no NUL.
    size_t length = strnlen(def.sourceText, kSourceTextSize - 1);
    const char nul = '\0';
    bool ok = std::fwrite(def.sourceText, 1, length, f) == length && std::fwrite(&nul, 1, 1, f) == 1;
    // Buffered bytes may reach the disk only now, so a write error can first show here.
    if (std::fclose(f) != 0) ok = false;
    return ok ? 0 : 1;
}

int readSourceFile(FilterDefinition& def, const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 1;
    char buffer[kSourceImportLimit + 1] = {};
    size_t n = std::fread(buffer, 1, kSourceImportLimit, f);
    std::fclose(f);
    buffer[n] = '\0';
    std::memset(def.sourceText, 0, sizeof def.sourceText);
    std::memcpy(def.sourceText, buffer, std::strlen(buffer));
    return 0;
}

}  // namespace tessel
