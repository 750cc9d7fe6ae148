// Which plug-in a host folder gets: the 32-bit or the 64-bit tessel.8bf. A
// host loads plug-ins of its own bitness only, so setup looks for the host
// program itself (the machine field of its PE header) in the folder and in
// the folders above it, and falls back on where Windows puts 32-bit and
// 64-bit programs. Portable: the Windows side only lists the folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessel {

enum class PeMachine { Unreadable, X86, X64, Other };

// The machine of a PE image from its first bytes: "MZ", the offset of the
// PE header at 0x3C, "PE\0\0" there and the machine word after it. Bytes too
// few for any of these give Unreadable.
PeMachine peMachine(const uint8_t* data, size_t size);
// The same from a file; a file that is missing or cannot be read gives Unreadable.
PeMachine peMachineOfFile(const std::string& path);

enum class PluginKind { Bits32, Bits64 };

// "32" or "64": the text setup records per host folder, and reads back.
const char* pluginKindText(PluginKind kind);
std::optional<PluginKind> parsePluginKind(const std::string& text);
// "32-bit" or "64-bit", for the user.
const char* pluginKindName(PluginKind kind);

struct ProgramFound {
    std::string name;  // file name, as the user knows it ("Photoshop.exe")
    PeMachine machine;
};

struct KindChoice {
    PluginKind kind;
    std::string reason;  // one short line that tells the user why
};

// What the programs tell, level by level from the plug-in folder upwards
// (levels[0] holds the .exe files of the folder itself). The nearest level
// with a 32-bit or 64-bit program decides; at that level one 64-bit program
// is enough, since a 64-bit host often ships 32-bit helpers (uninstallers)
// beside it, while a 32-bit host cannot have 64-bit parts it loads.
std::optional<KindChoice> kindFromPrograms(const std::vector<std::vector<ProgramFound>>& levels);

// Where the folder lies: below "Program Files (x86)" a 32-bit host; below
// "Program Files" on a 64-bit Windows a 64-bit host; elsewhere 32-bit, the
// kind that runs in every host of a 32-bit Windows.
KindChoice kindFromPath(const std::string& folder, bool windows64);

struct KindContext {
    bool windows64 = false;              // this Windows runs 64-bit programs
    bool have64 = false;                 // the distribution carries the 64-bit plug-in
    std::optional<PluginKind> recorded;  // the earlier installation's kind for this very folder
};

// The kind offered for a host folder: the programs', else the one the last
// installation put there, else the path's. The programs come first: a host
// replaced by its 64-bit version in the same folder needs the other plug-in.
// Without a 64-bit Windows or a 64-bit plug-in every folder gets the 32-bit one.
KindChoice choosePluginKind(const std::string& folder, const std::vector<std::vector<ProgramFound>>& levels,
                            const KindContext& context);

// The folders whose programs are looked at: the folder, then its parents, at
// most `above` of them, never a drive root ("C:\Hosts\App\Plug-ins" gives
// itself, "C:\Hosts\App" and "C:\Hosts").
std::vector<std::string> foldersToSearch(const std::string& folder, int above);

}  // namespace tessel
