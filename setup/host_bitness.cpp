/*
 * Decides between the 32-bit and the 64-bit plug-in for a host folder. foldersToSearch gives the
 * folders to look in, peMachineOfFile classifies a program found there, and choosePluginKind
 * weighs the results, grouped by folder level, against the system, the distribution and an earlier
 * installation. Each choice carries a reason in words for the user. The functions share no state,
 * and the PE reader is the part that touches the disk.
 */
#include "setup/host_bitness.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace tessel {
namespace {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr size_t kPeOffsetField = 0x3C;
// A PE header further in than this is no program a host folder holds.
constexpr size_t kMaxPeOffset = 64 * 1024;

uint32_t readLe(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    // Little-endian, so the last byte is taken first: 64 86 gives 0x86, then 0x8664. At most four
    // bytes fit the result.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// True when one folder of the path is named `segment` (case ignored).
bool hasSegment(const std::string& path, const std::string& segment) {
    std::string p = lower(path), s = lower(segment);
    // A hit inside a longer name does not end the search; it resumes one character further on.
    // "Program Files" is thus refused in C:\Program Files (x86), where a blank follows it instead
    // of a separator.
    for (size_t at = p.find(s); at != std::string::npos; at = p.find(s, at + 1)) {
        bool startsSegment = at == 0 || isSeparator(p[at - 1]);
        size_t end = at + s.size();
        if (startsSegment && (end == p.size() || isSeparator(p[end]))) return true;
    }
    return false;
}

}  // namespace

PeMachine peMachine(const uint8_t* data, size_t size) {
    // The offset field ends at byte 64, so a shorter image is refused before anything in it is
    // read.
    if (size < kPeOffsetField + 4 || data[0] != 'M' || data[1] != 'Z') return PeMachine::Unreadable;
    size_t pe = readLe(data + kPeOffsetField, 4);
    // The six bytes are the four of the signature and the two of the machine word. Limiting pe
    // first also keeps pe + 6 from overflowing.
    if (pe > kMaxPeOffset || pe + 6 > size) return PeMachine::Unreadable;
    if (data[pe] != 'P' || data[pe + 1] != 'E' || data[pe + 2] != 0 || data[pe + 3] != 0) return PeMachine::Unreadable;
    uint32_t machine = readLe(data + pe + 4, 2);
    if (machine == kMachineI386) return PeMachine::X86;
    if (machine == kMachineAmd64) return PeMachine::X64;
    return PeMachine::Other;
}

PeMachine peMachineOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return PeMachine::Unreadable;
    // Just large enough for a header at the greatest offset peMachine accepts: 65536 + 6 bytes.
    std::vector<uint8_t> head(kMaxPeOffset + 6);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer makes the read fail, but gcount still tells how many bytes
    // arrived. Passing that count keeps the zeroed rest of the buffer from being taken for file
    // content.
    return peMachine(head.data(), static_cast<size_t>(in.gcount()));
}

const char* pluginKindText(PluginKind kind) { return kind == PluginKind::Bits64 ? "64" : "32"; }

std::optional<PluginKind> parsePluginKind(const std::string& text) {
    if (text == "32") return PluginKind::Bits32;
    if (text == "64") return PluginKind::Bits64;
    return std::nullopt;
}

const char* pluginKindName(PluginKind kind) { return kind == PluginKind::Bits64 ? "64-bit" : "32-bit"; }

std::optional<KindChoice> kindFromPrograms(const std::vector<std::vector<ProgramFound>>& levels) {
    for (const std::vector<ProgramFound>& level : levels) {
        const ProgramFound* chosen = nullptr;
        for (const ProgramFound& program : level) {
            // A 64-bit program settles the level whatever came before it: a 32-bit uninstaller
            // followed by a 64-bit host gives Bits64.
            if (program.machine == PeMachine::X64) {
                chosen = &program;
                break;
            }
            // Keeps the first 32-bit program, whose name then appears in the reason, but goes on
            // looking for a 64-bit one.
            if (program.machine == PeMachine::X86 && !chosen) chosen = &program;
        }
        // A level that is empty, or holds only Unreadable and Other programs, decides nothing, and
        // the next one up is tried.
        if (!chosen) continue;
        PluginKind kind = chosen->machine == PeMachine::X64 ? PluginKind::Bits64 : PluginKind::Bits32;
        return KindChoice{kind, chosen->name + " is a " + pluginKindName(kind) + " program"};
    }
    return std::nullopt;
}

KindChoice kindFromPath(const std::string& folder, bool windows64) {
    if (hasSegment(folder, "Program Files (x86)"))
        return {PluginKind::Bits32, "no program found; Program Files (x86) holds 32-bit programs"};
    // On a 32-bit Windows the same folder name says nothing about 64-bit programs, so it falls
    // through to the default.
    if (windows64 && hasSegment(folder, "Program Files"))
        return {PluginKind::Bits64, "no program found; Program Files holds 64-bit programs"};
    return {PluginKind::Bits32, "no program found; the 32-bit plug-in is the default"};
}

KindChoice choosePluginKind(const std::string& folder, const std::vector<std::vector<ProgramFound>>& levels,
                            const KindContext& context) {
    // These two tests come before any evidence from the folder, since a 64-bit program found there
    // cannot help when the 64-bit plug-in cannot run or be supplied.
    if (!context.windows64) return {PluginKind::Bits32, "this Windows runs 32-bit programs only"};
    if (!context.have64) return {PluginKind::Bits32, "the 64-bit plug-in is not in this distribution"};
    if (std::optional<KindChoice> found = kindFromPrograms(levels)) return *found;
    if (context.recorded)
        return {*context.recorded,
                std::string("no program found; installed here before as ") + pluginKindName(*context.recorded)};
    // The flag is true here because the first test has already returned for a 32-bit Windows.
    return kindFromPath(folder, true);
}

std::vector<std::string> foldersToSearch(const std::string& folder, int above) {
    std::vector<std::string> folders;
    std::string path = folder;
    // Counts as roots the empty text, a drive with or without its separator, and a text of
    // separators alone. The trimming loop needs this too, or "C:\" would shrink to "C:".
    auto isRoot = [](const std::string& p) {
        return p.empty() || (p.size() <= 3 && p.size() >= 2 && p[1] == ':') ||
               std::all_of(p.begin(), p.end(), isSeparator);
    };
    while (path.size() > 1 && isSeparator(path.back()) && !isRoot(path)) path.pop_back();
    // Level 0 is the folder itself, so up to above + 1 folders are returned. /opt/host gives
    // /opt/host and /opt, then the empty text stops the loop.
    for (int level = 0; level <= above && !isRoot(path); ++level) {
        folders.push_back(path);
        size_t cut = path.find_last_of("\\/");
        if (cut == std::string::npos) break;
        path = path.substr(0, cut);
        if (path.size() == 2 && path[1] == ':') break;  // "C:" of "C:\Hosts": the root is not searched
    }
    return folders;
}

}  // namespace tessel
