// Feeds arbitrary bytes to the sample package reader. Whatever it hands out
// must be within the limits, and a package read to its end must be exactly
// what the writer makes of its records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "setup/sample_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessel;
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    SamplePackageReader reader(file);
    std::vector<SampleRecord> records;
    SampleRecord record;
    std::string error;
    PackageRead got;
    while ((got = reader.next(record, error)) == PackageRead::Record) {
        if (record.name.empty() || record.name.size() >= size_t(kMaxSampleNameLength) ||
            record.module.size() > size_t(kMaxSampleDataLength))
            __builtin_trap();
        records.push_back(record);
    }
    std::fclose(file);
    if (got == PackageRead::End) {
        std::vector<uint8_t> again;
        if (!encodeSamplePackage(records, again, error) || again != std::vector<uint8_t>(data, data + size))
            __builtin_trap();
    }
    return 0;
}
