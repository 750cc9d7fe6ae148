// The sample filter package "tsdemos.tsd": records up to the end of the file,
// each a 16-bit name length, the zero-terminated registry name of the filter,
// a 16-bit data length and the filter's complete module file (stored plainly).
// Lengths are little-endian signed 16-bit values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tessel {

constexpr const char* kSamplePackageName = "tsdemos.tsd";
constexpr int kMaxSampleNameLength = 100;   // bytes, with the terminating zero
constexpr int kMaxSampleDataLength = 4000;  // bytes of module file

struct SampleRecord {
    std::string name;             // without its terminating zero
    std::vector<uint8_t> module;  // the plain module file bytes
};

enum class PackageRead {
    Record,  // one whole record was read
    End,     // the file ends where the next record would start
    Bad,     // the record is refused; error says why (nothing of it is usable)
};

// Reads the records of a package one by one. A record is handed out only
// when every byte of it arrived and its lengths lie within their limits.
class SamplePackageReader {
public:
    explicit SamplePackageReader(std::FILE* file) : file_(file) {}
    PackageRead next(SampleRecord& record, std::string& error);
    int recordNumber() const { return number_; }  // of the last record read or refused, from 1

private:
    std::FILE* file_;
    int number_ = 0;
};

// The package bytes of the records; false (error says which record and why)
// when a record's name or module breaks the limits the reader enforces.
bool encodeSamplePackage(const std::vector<SampleRecord>& records, std::vector<uint8_t>& bytes, std::string& error);

// "dravikdm%02d": the module file name of the k-th record (k from 1; three
// digits from 100 on).
std::string sampleModuleName(int k);

}  // namespace tessel
