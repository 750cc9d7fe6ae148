/*
 * Exercises writing whole files so that a target ends up with either its old bytes or its new
 * ones. Each test works in its own TempDir, and most go through the write helper to
 * writeFileSafely, read the target back and list the folder to spot stray temporaries. A failure
 * is judged by the false result, the text in error and the old bytes still in place. Links, pipes,
 * the file size limit and folder permissions are tested outside Windows only. The last tests cover
 * the cleanup of leftover temporaries and the comparison of paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "files/platform/safe_file.h"
#include "files/tests/test_support.h"

namespace tessel {
namespace {

using namespace tessel::testing;
namespace fs = std::filesystem;

// The two differ in length as well as content, so a target holding a mix of both would equal
// neither.
const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

bool write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
           WriteMode mode = WriteMode::Replace) {
    return writeFileSafely(path, bytes.data(), bytes.size(), mode, error);
}

// The names in a directory, to see that nothing was left behind.
std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to make them comparable
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeFile, WritesNewAndReplacesOldFilesLeavingNothingElse) {
    TempDir dir;
    std::string path = dir.file("out.bin");
    std::string error;
    ASSERT_TRUE(write(path, kOld, error)) << error;
    EXPECT_EQ(readBytes(path), kOld);
    ASSERT_TRUE(write(path, kNew, error)) << error;
    EXPECT_EQ(readBytes(path), kNew);
    // One listing after both writes shows that neither the creating nor the replacing one left its
    // temporary behind.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.bin"});
}

TEST(SafeFile, CreateNewNeverTouchesAnExistingFile) {
    TempDir dir;
    std::string path = dir.file("Tmod0001.tsm");
    writeBytes(path, kOld);
    std::string error;
    EXPECT_FALSE(write(path, kNew, error, WriteMode::CreateNew));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(readBytes(path), kOld);
    // A refused write has to clean up too, so the existing file must be the only name in the
    // folder.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Tmod0001.tsm"});
}

// Whatever already holds the temporary name stays as it is, and the write
// still happens under another name.
TEST(SafeFile, SomethingAtTheTemporaryNameIsLeftAlone) {
    TempDir dir;
    std::string path = dir.file("out.png");
    std::string planted = temporaryPathFor(path);
    writeBytes(planted, kOld);
    std::string error;
    ASSERT_TRUE(write(path, kNew, error)) << error;
    EXPECT_EQ(readBytes(path), kNew);
    EXPECT_EQ(readBytes(planted), kOld);
#ifndef _WIN32
    // A link planted there is not followed to its target.
    fs::remove(planted);
    std::string victim = dir.file("victim");
    fs::create_symlink(victim, planted);
    // The target held the new bytes from the first write, so writing the old ones proves that this
    // second write really landed.
    ASSERT_TRUE(write(path, kOld, error)) << error;
    // The link's target never existed. Creating a file through the link would have made it, so its
    // absence shows that the link was not followed.
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(readBytes(path), kOld);
#endif
}

TEST(SafeFile, FailuresNameTheFileAndKeepTheOldOne) {
    TempDir dir;
    std::string path = dir.file("settings.reg");
    writeBytes(path, kOld);
    // Blocked only after the target has its old content. The write must then fail without falling
    // back to overwriting the target directly.
    blockTemporaryFiles(path);
    std::string error;
    EXPECT_FALSE(write(path, kNew, error));
    EXPECT_NE(error.find("cannot write '" + path + "'"), std::string::npos) << error;
    EXPECT_EQ(readBytes(path), kOld);

    // A folder that is not one: the message says where and why.
    std::string blocker = dir.file("blocker");
    // A regular file used as a folder makes every path below it impossible to create, whatever the
    // user's rights.
    writeBytes(blocker, kOld);
    std::string inside = joinPath(blocker, "out.tsi");
    EXPECT_FALSE(write(inside, kNew, error));
    EXPECT_NE(error.find(inside), std::string::npos) << error;
    // The words "cannot write" with the quotes and spaces add 15 characters to the path, so a
    // surplus of more than 20 needs some reason text as well.
    EXPECT_GT(error.size(), inside.size() + 20) << "no reason given: " << error;
}

TEST(SafeFile, TargetsThatAreNoRegularFileAreRefused) {
    TempDir dir;
    // The folder must stay first: the loop below uses index 0 to exempt it from the hint about
    // standard output.
    std::vector<std::string> targets = {dir.file("folder")};
    fs::create_directory(targets[0]);
#ifdef _WIN32
    targets.push_back("NUL");
#else
    std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    targets.push_back(fifo);
    // A device node of our own (root only), never one in /dev.
    std::string device = dir.file("null-device");
    // Making a device node needs privileges. Where mknod fails, the device case drops out and the
    // test goes on with the folder and the pipe.
    if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) targets.push_back(device);
#endif
    for (const std::string& target : targets) {
        std::string error;
        EXPECT_FALSE(write(target, kNew, error)) << target;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        // Streams are told how to write to one.
        if (target != targets[0]) {
            EXPECT_NE(error.find("\"-\" writes to standard output"), std::string::npos) << error;
        }
    }
    EXPECT_TRUE(fs::is_directory(targets[0]));
#ifndef _WIN32
    // Renaming a temporary over the pipe would have turned it into a regular file, so its type is
    // checked after the refusal.
    EXPECT_TRUE(fs::is_fifo(fifo));
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(readFileBytes(fifo, 100, bytes, &error));  // refused, without waiting for a writer
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
#endif
}

#ifndef _WIN32
TEST(SafeFile, ALinkedTargetStaysALinkAndItsFileIsReplaced) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    std::string real = dir.file("real/settings.reg");
    writeBytes(real, kOld);
    std::string link = dir.file("link.reg");
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory.
    fs::create_symlink("real/settings.reg", link);  // relative, through a second link too
    std::string second = dir.file("second.reg");
    fs::create_symlink(link, second);
    std::string error;
    // The write has to walk from second.reg to link.reg to real/settings.reg and replace only the
    // last of them.
    ASSERT_TRUE(write(second, kNew, error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(second));
    EXPECT_EQ(readBytes(real), kNew);
    // Checked in the folder of the real file, where a temporary made beside the resolved target
    // would be left.
    EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"settings.reg"});

    // A link to a file not yet there creates that file.
    std::string dangling = dir.file("dangling.png");
    fs::create_symlink("made.png", dangling);
    ASSERT_TRUE(write(dangling, kNew, error)) << error;
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(readBytes(dir.file("made.png")), kNew);
}

// A full disk, as a file size limit makes it: the old file survives whole.
TEST(SafeFile, AFullDiskLeavesTheOldFile) {
    TempDir dir;
    std::string path = dir.file("out.tsi");
    writeBytes(path, kOld);
    std::vector<uint8_t> large(64 * 1024, 0x5A);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call fails with an error instead, which is what a full disk looks
    // like to the code under test.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved = {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit drops, since a process may raise that again without privileges. The
    // 65536 bytes cannot fit into 4096, so the write must fail.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    bool written = write(path, large, error);
    // Limit and signal handler are restored before the checks, because both apply to the whole
    // process, including the test output and later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_EQ(readBytes(path), kOld);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.tsi"});
}

TEST(SafeFile, AReadOnlyFolderIsNamedWithItsReason) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    std::string folder = dir.file("locked");
    fs::create_directory(folder);
    // Without write permission the folder can be listed and entered, but no temporary can be
    // created in it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(write(joinPath(folder, "x.tss"), kNew, error));
    // Deleting entries from a folder needs write permission on it, so the rights come back before
    // the folder is cleaned up.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
}
#endif

TEST(SafeFile, LeftoversOfInterruptedWritesAreRecognised) {
    // A leftover is the base name, ".tmp", digits and at most one dash followed by more digits. So
    // "tmp12-" fails for want of digits after the dash, "tmp1-2-3" for its second dash, and
    // "other.tmp12" for its base name.
    const struct {
        const char* name;
        bool leftover;
    } cases[] = {
        {"Tmod0001.tsm.tmp4242", true},   {"Tmod0001.tsm.tmp4242-7", true}, {"Tmod0001.tsm", false},
        {"Tmod0001.tsm.tmp", false},      {"Tmod0001.tsm.tmpx1", false},    {"Tmod0001.tsm.tmp12-", false},
        {"Tmod0001.tsm.tmp1-2-3", false}, {"other.tmp12", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isTemporaryOf(c.name, "Tmod0001.tsm"), c.leftover) << c.name;

    TempDir dir;
    for (const char* name : {"Tmod0001.tsm", "Tmod0001.tsm.tmp4242", "Tmod0002.tsm.tmp1-3", "notes.txt.tmp9"})
        writeBytes(dir.file(name), kOld);
    fs::create_directory(dir.file("Tmod0003.tsm.tmp5"));  // not a file: not ours to remove
    // The callback gets the name without its temporary ending and decides whether it is ours.
    // Tmod0002.tsm.tmp1-3 goes even though no Tmod0002.tsm exists, while notes.txt.tmp9 stays
    // because its base does not end in ".tsm".
    removeLeftoverTemporaries(dir.path(),
                              [](const std::string& base) { return base.rfind(".tsm") == base.size() - 4; });
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Tmod0001.tsm", "Tmod0003.tsm.tmp5", "notes.txt.tmp9"}));
}

TEST(SafeFile, SameFileSeesThroughOtherSpellings) {
    TempDir dir;
    std::string path = dir.file("a.tss");
    writeBytes(path, kOld);
    EXPECT_TRUE(sameFile(path, joinPath(joinPath(dir.path(), "."), "a.tss")));
    EXPECT_FALSE(sameFile(path, dir.file("b.tss")));  // b does not exist
    writeBytes(dir.file("b.tss"), kOld);
    // Both files now hold the same bytes, so the answer must rest on the file's identity and not
    // on its content.
    EXPECT_FALSE(sameFile(path, dir.file("b.tss")));
}

}  // namespace
}  // namespace tessel
