#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/platform/library_lock.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;
namespace fs = std::filesystem;

class LibraryLockTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("settings.reg.lock");
    LibraryLock lock;
    std::string error;
};

TEST_F(LibraryLockTest, SharedWithoutALockFileHoldsNothingAndWritesNothing) {
    EXPECT_TRUE(lock.acquire(path, LockKind::Shared, error)) << error;
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(LibraryLockTest, ExclusiveCreatesTheLockFileAndReleaseEndsTheHold) {
    ASSERT_TRUE(lock.acquire(path, LockKind::Exclusive, error)) << error;
    EXPECT_TRUE(lock.held());
    EXPECT_TRUE(fs::is_regular_file(path));
    lock.release();
    EXPECT_FALSE(lock.held());
    // The file stays for the next one; a reader now takes it shared.
    ASSERT_TRUE(lock.acquire(path, LockKind::Shared, error)) << error;
    EXPECT_TRUE(lock.held());
}

TEST_F(LibraryLockTest, AFailureNamesTheLockFileWithItsReason) {
    writeBytes(dir.file("blocker"), {'x'});
    std::string inside = joinPath(dir.file("blocker"), "library.lock");
    EXPECT_FALSE(lock.acquire(inside, LockKind::Exclusive, error));
    EXPECT_FALSE(lock.held());
    EXPECT_NE(error.find("cannot open the lock file '" + inside + "': "), std::string::npos) << error;
    EXPECT_GT(error.size(), inside.size() + 30) << "no reason given: " << error;
}

}  // namespace
}  // namespace tessel
