// What setup and uninst agree on without a window: the folder of the running
// program, the distribution's file names, the list of installed files, and
// which texts may serve as folders.
#pragma once

#include <string>
#include <vector>

namespace tessel {

// The files setup copies into the install folder: plain names that must be
// there, and patterns matched in the folder that holds setup (what they do
// not match is not missed).
const std::vector<std::string>& distributionFiles();
const std::vector<std::string>& distributionPatterns();

// The file in the install folder that lists, one name a line, the files setup
// copied there: uninst removes these and nothing else.
constexpr const char* kInstalledFilesList = "uninst.lst";
constexpr const char* kPluginFileName = "tessel.8bf";
// The 64-bit plug-in's name in the distribution; in a host folder it is
// tessel.8bf too, so that either kind replaces the other there.
constexpr const char* kPlugin64FileName = "tessel64.8bf";
// The command line, installed as tessel.exe of the system's kind; the
// distribution carries the 64-bit one as tessel64.exe.
constexpr const char* kCommandLineFileName = "tessel.exe";
constexpr const char* kCommandLine64FileName = "tessel64.exe";
// The manual's first page, in the install folder.
constexpr const char* kManualFileName = "fxref3.htm";

// The path up to its last backslash; a drive root keeps its backslash
// ("C:\setup.exe" gives "C:\"). A path without a backslash gives "".
std::string programFolder(const std::string& path);

// folder + "\" + name, without doubling a backslash the folder ends with.
std::string joinWindowsPath(const std::string& folder, const std::string& name);

// True when the text can name a folder: not empty, and without the
// characters Windows refuses in paths (* ? " < > | and control characters).
bool isUsableFolderText(const std::string& text);

// Reads the installed-files list (lines of plain names; others are passed
// over) and writes one. encode gives the bytes of the list, CR LF line ends.
std::vector<std::string> parseInstalledFiles(const std::string& text);
std::string encodeInstalledFiles(const std::vector<std::string>& names);

// True when name is a plain file name (no folder parts, no "." or "..").
bool isPlainName(const std::string& name);

}  // namespace tessel
