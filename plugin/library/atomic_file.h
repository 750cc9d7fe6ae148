// Whole-file writes that never leave a half-written file behind: the bytes go
// to a temporary file beside the target, which then replaces the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

// 0 written; 1 failed (error says why; the previous file is untouched).
int writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

// The temporary name used for path by this process.
std::string temporaryPathFor(const std::string& path);

// Reads at most limit bytes of a file. 0 read, 1 it cannot be opened or read.
int readFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& bytes);

}  // namespace tessel
