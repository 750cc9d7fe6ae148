// The main dialog's background picture as a filter names it: the path comes
// from a module or interchange file anyone may have written, so only a
// regular file of a picture's size is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

// The largest background file read. A placeable metafile that paints a
// dialog of a few hundred units each way holds at most a few ten thousand
// records; 4 MiB keeps every such picture and keeps a 32-bit host's memory
// safe from a path that names a device or a huge file.
constexpr size_t kMaxBackgroundFileSize = 4u << 20;

enum class BackgroundRead {
    Loaded,   // picture holds the file
    None,     // no path, or nothing at it: the plain background, nothing to say
    Refused,  // not a regular file, too big, unreadable: why names the file
};

// Reads the picture at path; picture is empty unless Loaded. Never throws.
BackgroundRead readBackgroundFile(const char* path, std::vector<uint8_t>& picture, std::string& why);

}  // namespace tessel
