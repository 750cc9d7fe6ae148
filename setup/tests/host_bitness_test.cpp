/*
 * Checks how the kind of a host program is found and turned into a plug-in choice. The first tests
 * build small PE headers in memory, damage some of them, and read the machine back from bytes and
 * from files. The others feed hand-made program lists to the rules, first to the search for the
 * deciding program and then to the full choice, and end with the recorded text and the list of
 * folders searched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "setup/host_bitness.h"

namespace tessel {
namespace {

// The first bytes of a PE image: "MZ", the PE header's offset at 0x3C, and
// at that offset "PE\0\0" and the machine word.
std::vector<uint8_t> peHeader(uint16_t machine, uint32_t offset = 0x80) {
    // The 24 bytes are the 4 of the signature and the 20 of the COFF file header. offset must be
    // at least 40, or the vector ends before the offset field at 0x3C does.
    std::vector<uint8_t> bytes(offset + 24, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Little-endian: 0x1000 is stored as 00 10 00 00.
    for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<uint8_t>(offset >> (8 * i));
    bytes[offset] = 'P';
    bytes[offset + 1] = 'E';
    bytes[offset + 4] = static_cast<uint8_t>(machine);
    bytes[offset + 5] = static_cast<uint8_t>(machine >> 8);
    return bytes;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> with(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
}

TEST(HostBitness, MachineFromThePeHeader) {
    // Several cases change one detail of a good amd64 header. A cut at 0x3E keeps two of the four
    // offset bytes, and one at 0x85 keeps only the low machine byte. 0x40 at 0x3D makes the offset
    // 0x4080 in an image of 152 bytes; 0x80 at 0x3F makes it 0x80000080, which is negative as a
    // signed 32-bit number.
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
        PeMachine want;
    } cases[] = {
        {"i386", peHeader(0x014C), PeMachine::X86},
        {"amd64", peHeader(0x8664), PeMachine::X64},
        {"arm64", peHeader(0xAA64), PeMachine::Other},
        {"header far in", peHeader(0x8664, 0x1000), PeMachine::X64},
        {"empty", {}, PeMachine::Unreadable},
        {"no MZ", with(peHeader(0x8664), 0, 'X'), PeMachine::Unreadable},
        {"cut before the offset field", cut(peHeader(0x8664), 0x3E), PeMachine::Unreadable},
        {"cut inside the machine word", cut(peHeader(0x8664), 0x85), PeMachine::Unreadable},
        {"offset past the end", with(peHeader(0x8664), 0x3D, 0x40), PeMachine::Unreadable},
        {"offset beyond any header", with(peHeader(0x8664), 0x3F, 0x80), PeMachine::Unreadable},
        {"no PE signature", with(peHeader(0x8664), 0x81, 'X'), PeMachine::Unreadable},
        {"NE program", with(with(peHeader(0x8664), 0x80, 'N'), 0x81, 'E'), PeMachine::Unreadable},
    };
    for (const auto& c : cases) EXPECT_EQ(peMachine(c.bytes.data(), c.bytes.size()), c.want) << c.what;
}

TEST(HostBitness, MachineOfAFile) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "host_bitness_test";
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is read.
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (dir / name).string();
    };
    EXPECT_EQ(peMachineOfFile(write("host64.exe", peHeader(0x8664))), PeMachine::X64);
    EXPECT_EQ(peMachineOfFile(write("host32.exe", peHeader(0x014C))), PeMachine::X86);
    // Ends after "PE", before the signature's two zero bytes.
    EXPECT_EQ(peMachineOfFile(write("cut.exe", cut(peHeader(0x8664), 0x82))), PeMachine::Unreadable);
    EXPECT_EQ(peMachineOfFile((dir / "missing.exe").string()), PeMachine::Unreadable);
    EXPECT_EQ(peMachineOfFile(dir.string()), PeMachine::Unreadable);  // a folder is no program
    // Reached even after a failed check, since EXPECT_EQ does not end the test.
    std::filesystem::remove_all(dir);
}

TEST(HostBitness, TheNearestLevelWithAProgramDecides) {
    ProgramFound x64{"Photoshop.exe", PeMachine::X64}, x86{"psp.exe", PeMachine::X86},
        uninstaller{"unins000.exe", PeMachine::X86}, broken{"broken.exe", PeMachine::Unreadable},
        arm{"arm.exe", PeMachine::Other};
    // In the last case the unreadable program does not make its level count, so psp.exe one level
    // up decides before the 64-bit program two levels up. In the uninstaller case the 64-bit
    // program wins although a 32-bit one comes first in the same level.
    struct {
        const char* what;
        std::vector<std::vector<ProgramFound>> levels;
        std::optional<PluginKind> want;
        const char* reason;
    } cases[] = {
        {"nothing found", {{}, {}, {}}, std::nullopt, ""},
        {"only unreadable and foreign programs", {{broken, arm}}, std::nullopt, ""},
        {"host above the folder", {{}, {x64}}, PluginKind::Bits64, "Photoshop.exe is a 64-bit program"},
        {"32-bit host", {{x86}}, PluginKind::Bits32, "psp.exe is a 32-bit program"},
        {"a 32-bit uninstaller beside a 64-bit host",
         {{}, {uninstaller, x64}},
         PluginKind::Bits64,
         "Photoshop.exe is a 64-bit program"},
        {"nearer level wins", {{broken}, {x86}, {x64}}, PluginKind::Bits32, "psp.exe is a 32-bit program"},
    };
    for (const auto& c : cases) {
        std::optional<KindChoice> got = kindFromPrograms(c.levels);
        // A mismatch ends the test here, so below this either both optionals hold a value or
        // neither does.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (!got) continue;
        EXPECT_EQ(got->kind, *c.want) << c.what;
        EXPECT_EQ(got->reason, c.reason) << c.what;
    }
}

TEST(HostBitness, ChoiceForAFolder) {
    // The cases hold references to these lists, so the lists must outlive them.
    const std::vector<std::vector<ProgramFound>> none{{}, {}}, host64{{}, {{"Photoshop.exe", PeMachine::X64}}},
        host32{{{"psp.exe", PeMachine::X86}}};
    KindContext win64{true, true, std::nullopt}, win32{false, true, std::nullopt}, no64{true, false, std::nullopt},
        before32{true, true, PluginKind::Bits32};
    // The cases rank the evidence: a found program beats an earlier kind, that beats the folder's
    // name, and a folder that tells nothing gets 32-bit. A Windows or a setup without 64-bit
    // support yields 32-bit even below a 64-bit host.
    struct {
        const char* folder;
        const std::vector<std::vector<ProgramFound>>& levels;
        KindContext context;
        PluginKind want;
    } cases[] = {
        {"C:\\Program Files\\Adobe\\Plug-ins", none, win64, PluginKind::Bits64},
        {"c:\\program files (x86)\\Jasc\\Plugins", none, win64, PluginKind::Bits32},
        {"C:\\Program Files (x86)\\Paint\\Plugins", host64, win64, PluginKind::Bits64},  // the program tells
        {"C:\\Program Files\\Paint\\Plugins", host32, win64, PluginKind::Bits32},
        {"D:\\Hosts\\Plug-ins", none, win64, PluginKind::Bits32},
        {"D:\\My Program Files\\Plug-ins", none, win64, PluginKind::Bits32},  // not the system's folder
        {"C:\\Program Files\\Adobe\\Plug-ins", none, win32, PluginKind::Bits32},
        {"D:\\Hosts\\Plug-ins", host64, win32, PluginKind::Bits32},
        {"D:\\Hosts\\Plug-ins", host64, no64, PluginKind::Bits32},
        {"D:\\Hosts\\Plug-ins", host64, before32, PluginKind::Bits64},  // the host changed since
        {"C:\\Program Files\\Plug-ins", none, before32, PluginKind::Bits32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choosePluginKind(c.folder, c.levels, c.context).kind, c.want)
            << c.folder << " windows64 " << c.context.windows64 << " have64 " << c.context.have64;
    EXPECT_EQ(choosePluginKind("D:\\Hosts", host64, win32).reason, "this Windows runs 32-bit programs only");
}

TEST(HostBitness, RecordedKindText) {
    for (PluginKind kind : {PluginKind::Bits32, PluginKind::Bits64})
        EXPECT_EQ(parsePluginKind(pluginKindText(kind)), kind);
    // The whole text must match: a trailing space or a prefix is refused.
    for (const char* bad : {"", "86", "64 ", "x64"}) EXPECT_EQ(parsePluginKind(bad), std::nullopt) << bad;
}

TEST(HostBitness, FoldersSearchedStopAboveAndBeforeTheRoot) {
    using List = std::vector<std::string>;
    EXPECT_EQ(foldersToSearch("C:\\Hosts\\App\\Plug-ins\\", 3),
              (List{"C:\\Hosts\\App\\Plug-ins", "C:\\Hosts\\App", "C:\\Hosts"}));
    EXPECT_EQ(foldersToSearch("C:\\A\\B\\C\\D\\E", 2), (List{"C:\\A\\B\\C\\D\\E", "C:\\A\\B\\C\\D", "C:\\A\\B\\C"}));
    EXPECT_EQ(foldersToSearch("C:\\", 3), List{});
    EXPECT_EQ(foldersToSearch("Z:/work/host/plugins", 1), (List{"Z:/work/host/plugins", "Z:/work/host"}));
}

}  // namespace
}  // namespace tessel
