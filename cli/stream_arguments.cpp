/*
 * Decides whether a command argument is a stream and reads it within a size bound. A filter stream
 * is read straight into the definition's source text, while a picture from standard input takes a
 * detour through a temporary file because the picture reader works on paths. Both go through one
 * bounded reader, and the callers compare the size with the limit afterwards. Standard input is
 * consumed by the read, so it can serve only one argument.
 */
#include "cli/stream_arguments.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "files/platform/safe_file.h"
#include "files/source_text_file.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Reads at most limit + 1 bytes, so that one byte too many is seen.
bool readBounded(const char* path, size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
    bool standardInput = isStandardInput(path);
    std::FILE* file = standardInput ? stdin : std::fopen(path, "rb");
    if (!file) {
        error = std::string("cannot open '") + path + "': " + std::strerror(errno);
        return false;
    }
#ifdef _WIN32
    // In text mode Windows would turn CR LF into LF and stop at a Ctrl-Z byte, which ruins a
    // picture.
    if (standardInput) _setmode(_fileno(stdin), _O_BINARY);
#endif
    bytes.clear();
    uint8_t chunk[65536];
    while (bytes.size() <= limit) {
        // With a limit of 100000 the first round asks for 65536 bytes and the second for 34465,
        // which makes 100001 and ends the loop.
        size_t want = std::min(sizeof chunk, limit + 1 - bytes.size());
        size_t got = std::fread(chunk, 1, want, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short count means the end or an error; ferror below tells which, and must be asked
        // before the file is closed.
        if (got < want) break;
    }
    bool failed = std::ferror(file) != 0;
    if (!standardInput) std::fclose(file);
    if (failed) {
        error = std::string("cannot read ") + (standardInput ? "standard input" : std::string("'") + path + "'");
        return false;
    }
    return true;
}

std::string describedName(const char* path) {
    return isStandardInput(path) ? std::string("standard input") : std::string("'") + path + "'";
}

}  // namespace

bool isStandardInput(const char* path) { return std::strcmp(path, kStandardInputName) == 0; }

bool isFilterStream(const char* path) {
    if (isStandardInput(path)) return true;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // A path that is missing or cannot be examined is no stream.
    return !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

const char* argumentName(const char* path) { return isStandardInput(path) ? "<stdin>" : path; }

bool readFilterStream(const char* path, FilterDefinition& def, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readBounded(path, kSourceTextLimit, bytes, error)) return false;
    if (bytes.size() > kSourceTextLimit) {
        error = describedName(path) + " is longer than " + std::to_string(kSourceTextLimit) +
                " bytes; a filter source must fit";
        return false;
    }
    bytes.push_back(0);  // the text ends at its first NUL, at the latest here
    // Text after an embedded NUL is dropped: "ab", NUL, "cd" stores "ab". The cleared rest ends
    // the text, so sourceText must be larger than kSourceTextLimit.
    std::memset(def.sourceText, 0, sizeof def.sourceText);
    std::memcpy(def.sourceText, bytes.data(), std::strlen(reinterpret_cast<const char*>(bytes.data())));
    return true;
}

bool loadImageArgument(const char* path, const ImageLimits& limits, Image& image, ImageMetadata& metadata,
                       std::vector<std::string>& warnings, std::string& error) {
    if (!isStandardInput(path)) return loadImage(path, limits, image, metadata, warnings, error);
    std::vector<uint8_t> bytes;
    if (!readBounded(path, kStandardInputPictureLimit, bytes, error)) return false;
    if (bytes.size() > kStandardInputPictureLimit) {
        error = "the picture on standard input is longer than " + std::to_string(kStandardInputPictureLimit) + " bytes";
        return false;
    }
    // The picture reader takes files: the bytes go to a new file of this
    // process in the temporary folder, which is removed after the read.
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    std::string temporary = temporaryPathFor((folder / "tessel-standard-input").string());
    // ec is tested first, so nothing is written when there is no temporary folder.
    if (ec || !writeFileSafely(temporary, bytes.data(), bytes.size(), WriteMode::CreateNew, error)) {
        if (ec) error = "cannot keep standard input in the temporary folder: " + ec.message();
        return false;
    }
    // The swap releases the memory, up to 256 MiB, before the picture is decoded; clear() would
    // keep it allocated.
    std::vector<uint8_t>().swap(bytes);
    bool loaded = loadImage(temporary.c_str(), limits, image, metadata, warnings, error);
    // Runs whether or not the load succeeded; with ec passed, a failed removal does not throw.
    fs::remove(temporary, ec);
    // The user never named the temporary file, so its quoted name is replaced in the error; the 2
    // counts the quotes.
    for (size_t at; (at = error.find("'" + temporary + "'")) != std::string::npos;)
        error.replace(at, temporary.size() + 2, "standard input");
    return loaded;
}

}  // namespace tessel
