// The safe writer and the reader on Windows, through the Win32 file API, so
// that every write, the flush to the disk and the close are checked.
#include <windows.h>

#include "files/platform/safe_file.h"
#include "files/platform/win32_error.h"

namespace tessel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int kMoveAttempts = 20;
constexpr DWORD kMoveRetryMilliseconds = 50;

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The final path of an open file without the "\\?\" prefix.
std::string finalPathOf(HANDLE h, const std::string& fallback) {
    char buffer[MAX_PATH * 4];
    DWORD n = GetFinalPathNameByHandleA(h, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= sizeof buffer) return fallback;
    std::string path(buffer, n);
    if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + path.substr(8);
    if (path.compare(0, 4, "\\\\?\\") == 0) return path.substr(4);
    return path;
}

// The file a write to path must replace, with any link followed. 0 found
// (exists tells whether it is there); 1 failed or refused.
int resolveTarget(const std::string& path, std::string& real, bool& exists, std::string& error) {
    real = path;
    exists = false;
    HANDLE h = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return 0;
        error = "cannot write " + quoted(path) + ": " + windowsErrorText(code);
        return 1;
    }
    DWORD type = GetFileType(h);
    BY_HANDLE_FILE_INFORMATION info = {};
    bool directory = GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (type == FILE_TYPE_DISK && !directory) {
        real = finalPathOf(h, path);
        exists = true;
    }
    CloseHandle(h);
    if (!exists) {
        error = "cannot write " + quoted(path) + ": it is not a regular file but " +
                (directory ? "a directory" : "a device or pipe (\"-\" writes to standard output)");
        return 1;
    }
    return 0;
}

bool writeAll(HANDLE h, const uint8_t* data, size_t size) {
    while (size > 0) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(h, data, chunk, &written, nullptr)) return false;
        // A full disk may first take part of the bytes and report success.
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Replacing a file fails while someone holds it open without sharing its
// deletion (a virus scanner, an indexer, an editor's quick look): such holds
// are short, so the move is tried again for about a second.
bool moveIntoPlace(const std::string& temporary, const std::string& real, WriteMode mode) {
    DWORD flags = MOVEFILE_WRITE_THROUGH | (mode == WriteMode::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExA(temporary.c_str(), real.c_str(), flags)) return true;
        DWORD code = GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == kMoveAttempts) return false;
        Sleep(kMoveRetryMilliseconds);
        SetLastError(code);
    }
}

}  // namespace

int writeFileSafely(const std::string& path, const void* data, size_t size, WriteMode mode, std::string& error) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (path == kStandardOutputName) {
        if (!writeAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size)) {
            error = "cannot write to standard output: " + windowsErrorText(GetLastError());
            return 1;
        }
        return 0;
    }
    // A new file is never made through a link, nor beside one that dangles.
    if (mode == WriteMode::CreateNew && !fileIsMissing(path)) {
        error = "cannot write " + quoted(path) + ": " + windowsErrorText(ERROR_FILE_EXISTS);
        return 1;
    }
    std::string real;
    bool exists = false;
    if (resolveTarget(path, real, exists, error) != 0) return 1;
    std::string temporary;
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD code = 0;
    for (int attempt = 0; attempt < kTemporaryAttempts && h == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporaryPathFor(real, attempt);
        // CREATE_NEW fails on any existing name, a link included: nothing is followed.
        h = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        code = GetLastError();
        if (h == INVALID_HANDLE_VALUE && code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        error = "cannot write " + quoted(path) + ": cannot create a file in " + quoted(directoryOf(real)) + ": " +
                windowsErrorText(code);
        return 1;
    }
    bool ok = writeAll(h, bytes, size) && FlushFileBuffers(h);
    code = GetLastError();
    if (!CloseHandle(h) && ok) {
        ok = false;
        code = GetLastError();
    }
    if (ok && !moveIntoPlace(temporary, real, mode)) {
        ok = false;
        code = GetLastError();
    }
    if (!ok) {
        DeleteFileA(temporary.c_str());
        error = "cannot write " + quoted(path) + ": " + windowsErrorText(code);
        return 1;
    }
    return 0;
}

std::string realPathOf(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    std::string real = finalPathOf(h, path);
    CloseHandle(h);
    return real;
}

bool fileIsMissing(const std::string& path) {
    // Opening asks for nothing, so a pipe does not wait; looking at the
    // attributes alone would miss a pipe.
    HANDLE h = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

int readFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string* error) {
    bytes.clear();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return 1;
    };
    // Shared for deleting too, so that a writer may rename over the file meanwhile.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail("cannot open " + quoted(path) + ": " + windowsErrorText(GetLastError()));
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return fail("cannot read " + quoted(path) + ": it is not a regular file but a device or pipe");
    }
    uint8_t chunk[65536];
    DWORD code = 0;
    while (bytes.size() < limit) {
        DWORD want = limit - bytes.size() < sizeof chunk ? static_cast<DWORD>(limit - bytes.size()) : sizeof chunk;
        DWORD got = 0;
        if (!ReadFile(h, chunk, want, &got, nullptr)) {
            code = GetLastError();
            break;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    CloseHandle(h);
    if (code != 0) return fail("cannot read " + quoted(path) + ": " + windowsErrorText(code));
    return 0;
}

}  // namespace tessel
