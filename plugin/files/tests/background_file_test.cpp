/*
 * Checks which paths readBackgroundFile loads, passes over or refuses. One table holds a case for
 * each outcome, among them files at and just over the size limit, a directory and a device, and
 * one loop runs them against a temporary directory. For each case the loop compares the result,
 * the number of bytes read and the reason given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "files/background_file.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;

// A file of the given size whose bytes need not be written (sparse where the
// system allows it).
void makeFileOfSize(const std::string& path, size_t size) {
    // The file has to exist before resize_file can stretch it, hence the single byte.
    std::ofstream(path, std::ios::binary).put('x');
    std::filesystem::resize_file(path, size);
}

struct BackgroundCase {
    const char* label;
    std::string path;
    BackgroundRead expected;
    const char* why;  // what the reason must hold, for a refused file
    size_t size;      // the bytes read, for a loaded one
};

TEST(BackgroundFile, OnlyARegularFileOfAPicturesSizeIsRead) {
    TempDir dir;
    makeFileOfSize(dir.file("small.wmf"), 100);
    // The limit itself must still load; one byte more must be refused.
    makeFileOfSize(dir.file("limit.wmf"), kMaxBackgroundFileSize);
    makeFileOfSize(dir.file("huge.wmf"), kMaxBackgroundFileSize + 1);
    std::filesystem::create_directory(dir.file("folder.wmf"));
    std::vector<BackgroundCase> cases = {
        {"no path", "", BackgroundRead::None, "", 0},
        {"missing", dir.file("missing.wmf"), BackgroundRead::None, "", 0},
        {"small", dir.file("small.wmf"), BackgroundRead::Loaded, "", 100},
        {"at the limit", dir.file("limit.wmf"), BackgroundRead::Loaded, "", kMaxBackgroundFileSize},
        {"one byte too big", dir.file("huge.wmf"), BackgroundRead::Refused, "larger than 4 MiB", 0},
        {"a directory", dir.file("folder.wmf"), BackgroundRead::Refused, "folder.wmf", 0},
#ifdef _WIN32
        // Wine's drive Z: reaches the Unix devices.
        {"an endless device", "Z:\\dev\\zero", BackgroundRead::Refused, "not a regular file", 0},
#else
        {"an endless device", "/dev/zero", BackgroundRead::Refused, "not a regular file", 0},
        {"a FIFO without a writer", dir.file("fifo.wmf"), BackgroundRead::Refused, "not a regular file", 0},
#endif
    };
#ifndef _WIN32
    // The table holds only the path, so the FIFO must exist before the loop reads it.
    ASSERT_EQ(mkfifo(dir.file("fifo.wmf").c_str(), 0600), 0);
#endif
    for (const BackgroundCase& c : cases) {
        // Starts with three bytes, so the size check shows that a missing or refused file leaves
        // the picture empty rather than as it was.
        std::vector<uint8_t> picture = {1, 2, 3};
        std::string why;
        EXPECT_EQ(readBackgroundFile(c.path.c_str(), picture, why), c.expected) << c.label;
        EXPECT_EQ(picture.size(), c.size) << c.label;
        if (c.expected == BackgroundRead::Refused) {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.label << ": " << why;
            // A refusal must name the path as well as the cause.
            EXPECT_NE(why.find(c.path), std::string::npos) << c.label << ": " << why;
        } else {
            EXPECT_EQ(why, "") << c.label;
        }
    }
}

}  // namespace
}  // namespace tessel
