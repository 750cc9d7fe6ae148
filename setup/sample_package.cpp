/*
 * Reads and writes the binary package of sample filters. The reader takes one record per call from
 * an already opened file, whose position carries over between calls, and hands a record out only
 * after every check has passed. The encoder applies the same name and module checks before it
 * appends a record, so what it produces is what the reader accepts. Both report a refusal as text
 * that starts with the record's number, counted from 1.
 */
#include "setup/sample_package.h"

#include <cstring>

namespace tessel {
namespace {

// The first ten bytes every module file version shares ("//Tesln1.0").
constexpr char kModuleMagicStem[] = "//Tesln1.0";
// The array's size includes its terminating zero, which module files do not have at this place: 11
// - 1 = 10.
constexpr size_t kModuleMagicStemSize = sizeof kModuleMagicStem - 1;
// Registry values of the library that start like this hold settings, not filters.
constexpr char kSettingsPrefix[] = "-sl@id#";

// 1 read, 0 the file ended before the first byte, -1 it ended inside the field.
int readLength(std::FILE* file, int& length) {
    unsigned char bytes[2];
    size_t got = std::fread(bytes, 1, 2, file);
    if (got == 0) return 0;
    if (got == 1) return -1;
    // The cast to a signed type lets bytes FF FF come out as -1, which the callers' range checks
    // refuse; 34 12 gives 0x1234.
    length = static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    return 1;
}

// Why a name is refused, or nullptr when it is a usable library name.
const char* nameProblem(const std::string& name) {
    if (name.empty()) return "the filter name is empty";
    if (name.compare(0, std::strlen(kSettingsPrefix), kSettingsPrefix) == 0)
        return "the filter name starts like a settings value";
    // Without the unsigned cast, letters from 0x80 up would be negative where char is signed, and
    // would be refused as control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return "the filter name holds a control character";
    return nullptr;
}

const char* moduleProblem(const std::vector<uint8_t>& module) {
    // The size is tested first so that memcmp never reads past the end of short or empty data.
    if (module.size() < kModuleMagicStemSize || std::memcmp(module.data(), kModuleMagicStem, kModuleMagicStemSize) != 0)
        return "the data is not a module file";
    return nullptr;
}

}  // namespace

// On End or Bad the record keeps its former content. After Bad the file may stand in the middle of
// a record, so a further call would not reliably find the next one.
PackageRead SamplePackageReader::next(SampleRecord& record, std::string& error) {
    int nameLength = 0, dataLength = 0;
    int got = readLength(file_, nameLength);
    if (got == 0) return PackageRead::End;
    // A clean end returns before this count; a refused record is counted.
    ++number_;
    auto refuse = [&](const std::string& why) {
        error = "record " + std::to_string(number_) + ": " + why;
        return PackageRead::Bad;
    };
    if (got < 0) return refuse("the file ends inside the name length");
    // The least length is 2, one character and the zero. Checking before the allocation keeps a
    // negative length from turning into a huge size.
    if (nameLength < 2 || nameLength > kMaxSampleNameLength)
        return refuse("the name length " + std::to_string(nameLength) + " lies outside 2 to " +
                      std::to_string(kMaxSampleNameLength));
    std::vector<char> name(static_cast<size_t>(nameLength));
    if (std::fread(name.data(), 1, name.size(), file_) != name.size()) return refuse("the file ends inside the name");
    // A zero inside the name is refused too, since the string built from it below would be cut
    // short there.
    if (name.back() != 0 || std::memchr(name.data(), 0, name.size() - 1) != nullptr)
        return refuse("the name does not end with its zero byte");
    got = readLength(file_, dataLength);
    // Unlike at the name length, 0 is an error here: the record has already begun.
    if (got <= 0) return refuse("the file ends before the data length");
    if (dataLength < 0 || dataLength > kMaxSampleDataLength)
        return refuse("the data length " + std::to_string(dataLength) + " lies outside 0 to " +
                      std::to_string(kMaxSampleDataLength));
    // A length of 0 gets through the read and is then refused by moduleProblem.
    std::vector<uint8_t> data(static_cast<size_t>(dataLength));
    if (std::fread(data.data(), 1, data.size(), file_) != data.size())
        return refuse("the data length " + std::to_string(dataLength) + " exceeds the rest of the file");
    std::string text(name.data());
    if (const char* problem = nameProblem(text)) return refuse(problem);
    if (const char* problem = moduleProblem(data)) return refuse(problem);
    record.name = text;
    record.module = std::move(data);
    return PackageRead::Record;
}

// On failure bytes still holds the records encoded before the refused one, so use it only after
// true.
bool encodeSamplePackage(const std::vector<SampleRecord>& records, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    // Low byte first: 4000 is 0x0FA0 and goes out as A0 0F. The limits checked before each call
    // keep the value within 16 bits.
    auto put16 = [&](size_t value) {
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    };
    int number = 0;
    for (const SampleRecord& record : records) {
        ++number;
        std::string where = "record " + std::to_string(number) + " (" + record.name + "): ";
        if (const char* problem = nameProblem(record.name)) {
            error = where + problem;
            return false;
        }
        if (record.name.size() + 1 > size_t(kMaxSampleNameLength) || record.name.find('\0') != std::string::npos) {
            error = where + "the name is longer than " + std::to_string(kMaxSampleNameLength - 1) + " bytes";
            return false;
        }
        if (record.module.size() > size_t(kMaxSampleDataLength)) {
            error = where + "the module file has " + std::to_string(record.module.size()) + " bytes, more than " +
                    std::to_string(kMaxSampleDataLength);
            return false;
        }
        if (const char* problem = moduleProblem(record.module)) {
            error = where + problem;
            return false;
        }
        put16(record.name.size() + 1);
        bytes.insert(bytes.end(), record.name.begin(), record.name.end());
        bytes.push_back(0);
        put16(record.module.size());
        bytes.insert(bytes.end(), record.module.begin(), record.module.end());
    }
    return true;
}

std::string sampleModuleName(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "dravikdm%02d", k);
    return name;
}

}  // namespace tessel
