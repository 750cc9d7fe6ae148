/*
 * Checks the path helpers: splitting off and joining folders, refusing unusable folder texts, and
 * reading the list of installed files.
 */
#include <gtest/gtest.h>

#include "setup/install_paths.h"

namespace tessel {
namespace {

TEST(InstallPaths, ProgramFolderKeepsADriveRootsBackslash) {
    struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\setup.exe", "C:\\"},
        {"C:\\Dist\\setup.exe", "C:\\Dist"},
        {"\\\\server\\share\\setup.exe", "\\\\server\\share"},
        {"setup.exe", ""},
    };
    // A bare "C:" would mean the current folder of that drive, so the root keeps its backslash,
    // and joining adds no second one.
    for (const auto& c : cases) EXPECT_EQ(programFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(joinWindowsPath("C:\\", "tessel.8bf"), "C:\\tessel.8bf");
    EXPECT_EQ(joinWindowsPath("C:\\Tessel", "tessel.8bf"), "C:\\Tessel\\tessel.8bf");
}

TEST(InstallPaths, FolderTextsWithWildcardsOrControlsAreRefused) {
    EXPECT_TRUE(isUsableFolderText("C:\\Program Files\\Paint 5.0\\Plugins"));
    for (const char* bad : {"", "C:\\*", "C:\\a?b", "C:\\\"x\"", "C:\\a|b", "C:\\a\nb", "C:\\<x>"})
        EXPECT_FALSE(isUsableFolderText(bad)) << bad;
}

TEST(InstallPaths, InstalledFilesListKeepsPlainNamesOnce) {
    // Names with a folder or drive are dropped, as are the empty line and README.TXT, a repeat but
    // for case; the last name counts without a line end.
    std::string text = "readme.txt\r\n..\\..\\Windows\\win.ini\r\nC:\\autoexec.bat\r\nREADME.TXT\n\r\nfxref3.htm";
    EXPECT_EQ(parseInstalledFiles(text), (std::vector<std::string>{"readme.txt", "fxref3.htm"}));
    EXPECT_EQ(parseInstalledFiles(encodeInstalledFiles({"a.htm", "b.gif"})),
              (std::vector<std::string>{"a.htm", "b.gif"}));
}

}  // namespace
}  // namespace tessel
