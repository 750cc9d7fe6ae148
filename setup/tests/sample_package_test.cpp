/*
 * Builds sample packages byte by byte and checks that the reader hands out sound records and
 * refuses faulty ones with a fitting message, and that the writer turns down records over the same
 * limits. The helper record lays out a name and a data block, each behind its stated length, and
 * join strings such records into one package. readAll runs the reader over those bytes and gathers
 * names, refusal and error text in an Outcome for the tests to compare.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup/sample_package.h"

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

// The hex escape ends at 'm', which is no hex digit, so the text holds the single byte 0x1A
// followed by "mC".
const Bytes kModule = [] {
    std::string text = "//Tesln1.08\nR = 0;\x1AmC";
    return Bytes(text.begin(), text.end());
}();

// Low byte first: 4001 (0x0FA1) becomes A1 0F. Negative values keep their two's complement bits,
// so -2 becomes FE FF.
void put16(Bytes& b, int value) {
    b.push_back(static_cast<uint8_t>(value & 0xFF));
    b.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// One record as the package holds it, with lengths that need not be true.
Bytes record(const std::string& nameBytes, int nameLength, const Bytes& data, int dataLength) {
    Bytes b;
    put16(b, nameLength);
    b.insert(b.end(), nameBytes.begin(), nameBytes.end());
    put16(b, dataLength);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The stated name length counts the closing zero: "First" is stored with length 6.
Bytes good(const std::string& name) { return record(name + '\0', int(name.size() + 1), kModule, int(kModule.size())); }

struct Outcome {
    std::vector<std::string> names;
    bool refused = false;
    std::string error;
};

// Names read before a bad record stay in the Outcome, so a test can see both the good records and
// the refusal.
Outcome readAll(const Bytes& bytes) {
    std::FILE* file = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Back to the start, which is also what C requires between writing to a stream and reading
    // from it.
    std::rewind(file);
    SamplePackageReader reader(file);
    Outcome out;
    SampleRecord r;
    for (;;) {
        PackageRead got = reader.next(r, out.error);
        if (got == PackageRead::End) break;
        if (got == PackageRead::Bad) {
            out.refused = true;
            break;
        }
        // Holds for packages whose readable records all carry kModule; other data belongs in
        // records the reader refuses.
        EXPECT_EQ(r.module, kModule);
        out.names.push_back(r.name);
    }
    std::fclose(file);
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(SamplePackage, WrittenPackageReadsBackRecordByRecord) {
    // 99 characters and the zero make 100, the longest name length accepted; the table below shows
    // 101 refused.
    std::vector<SampleRecord> records{{"Swirl", kModule}, {std::string(99, 'n'), kModule}};
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(encodeSamplePackage(records, bytes, error)) << error;
    Outcome out = readAll(bytes);
    EXPECT_FALSE(out.refused) << out.error;
    EXPECT_EQ(out.names, (std::vector<std::string>{"Swirl", std::string(99, 'n')}));
    EXPECT_TRUE(readAll({}).names.empty());
}

// Each package holds one good record, then a bad one: the good one is handed
// out, the bad one refused with a message naming record 2.
TEST(SamplePackage, RefusesRecordsThatBreakTheirLimitsOrTheFile) {
    Bytes big(4001, 'x');
    // The oversized data starts as a real module does, so its length is the fault under test, not
    // its content.
    std::copy(kModule.begin(), kModule.end(), big.begin());
    // Names with an embedded or closing zero are built with an explicit count, since a plain
    // literal would end at the first zero.
    struct Case {
        const char* what;
        Bytes second;
        const char* message;
    } cases[] = {
        {"name length over 100", record(std::string(100, 'a') + '\0', 101, kModule, int(kModule.size())),
         "name length 101"},
        {"negative name length", record("", -2, {}, 0), "name length -2"},
        {"name cut by the end", record("Abc", 10, {}, 0), "ends inside the name"},
        {"name without its zero", record("Abcd", 4, kModule, int(kModule.size())), "zero byte"},
        {"zero inside the name", record(std::string("A\0bc\0", 5), 5, kModule, int(kModule.size())), "zero byte"},
        {"data length over 4000", record(std::string("Big\0", 4), 4, big, 4001), "data length 4001"},
        {"negative data length", record(std::string("Neg\0", 4), 4, {}, -1), "data length -1"},
        {"data past the end", record(std::string("Cut\0", 4), 4, kModule, 400), "data length 400 exceeds"},
        {"half a name length", Bytes{5}, "inside the name length"},
        {"no data length", Bytes{4, 0, 'A', 'b', 'c', 0}, "before the data length"},
        {"data not a module", record(std::string("Txt\0", 4), 4, Bytes{'h', 'e', 'l', 'l', 'o'}, 5), "not a module"},
        {"settings value name", record(std::string("-sl@id#er-X\0", 12), 12, kModule, int(kModule.size())),
         "settings value"},
    };
    for (const Case& c : cases) {
        Outcome out = readAll(join({good("First"), c.second}));
        EXPECT_EQ(out.names, std::vector<std::string>{"First"}) << c.what;
        EXPECT_TRUE(out.refused) << c.what;
        EXPECT_NE(out.error.find("record 2: "), std::string::npos) << c.what << ": " << out.error;
        EXPECT_NE(out.error.find(c.message), std::string::npos) << c.what << ": " << out.error;
    }
}

// A name of 100 characters needs 101 bytes with its zero, one too many; 4001 data bytes are also
// one over. An empty name is refused as well.
TEST(SamplePackage, WriterRefusesWhatTheReaderWouldRefuse) {
    Bytes bytes;
    std::string error;
    EXPECT_FALSE(encodeSamplePackage({{std::string(100, 'n'), kModule}}, bytes, error));
    EXPECT_FALSE(encodeSamplePackage({{"Big", Bytes(4001, '/')}}, bytes, error));
    EXPECT_NE(error.find("4001"), std::string::npos) << error;
    EXPECT_FALSE(encodeSamplePackage({{"", kModule}}, bytes, error));
}

// Numbers are padded to two digits and simply grow longer from 100 on.
TEST(SamplePackage, ModuleNamesCountRecordsFromOne) {
    EXPECT_EQ(sampleModuleName(1), "dravikdm01");
    EXPECT_EQ(sampleModuleName(42), "dravikdm42");
    EXPECT_EQ(sampleModuleName(100), "dravikdm100");
}

}  // namespace
}  // namespace tessel
