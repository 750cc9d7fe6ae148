/*
 * Turns the records of the sample package into library entries, each a registry value naming a
 * module file, plus that file in the filters folder. installSamples reads one record at a time and
 * checks it for a clash of names, a clash of module files and usable code before it writes
 * anything for it. A record that fails a check is reported and skipped, while a damaged package
 * ends the loop with the earlier records left installed.
 */
#include "setup/setup_samples.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "files/code_check.h"
#include "files/platform/safe_file.h"
#include "setup/install_paths.h"
#include "setup/sample_package.h"
#include "setup/setup_texts.h"

namespace tessel {
namespace {

constexpr const char* kDemoFailedMessage = "Could not install the demo filters!\n";
// Library values that start like this hold settings, not filters.
constexpr const char* kSettingsValuePrefix = "-sl@id#";

bool sameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// Another library entry than `name` whose module file is `moduleName`.
std::string otherOwnerOf(const RegistryKey& filters, const std::string& name, const std::string& moduleName) {
    for (const std::string& value : filters.valueNames()) {
        // The entry itself is passed over, since on a repeated install it names this very module
        // file.
        if (value.compare(0, std::strlen(kSettingsValuePrefix), kSettingsValuePrefix) == 0 || sameText(value, name))
            continue;
        std::string file;
        // A value that is no string, or takes more than MAX_PATH bytes with its zero, cannot
        // match.
        if (filters.readString(value, MAX_PATH, file) && sameText(file, moduleName)) return value;
    }
    return "";
}

// Step 10: the package's records as library entries. Nothing of the user's
// is replaced: an entry of the same name that names another file, or a
// module file another entry uses, keeps the record out.
}  // namespace

void installSamples(const std::string& filtersDir, const RegistryKey& filters, std::vector<std::string>& problems,
                    std::vector<std::string>& notes) {
    std::FILE* file = std::fopen(kSamplePackageName, "rb");
    if (!file) {
        MessageBoxA(nullptr, kDemoFailedMessage, kSetupErrorCaption, MB_OK | MB_ICONEXCLAMATION);
        problems.push_back("The sample filters were not installed: tsdemos.tsd cannot be opened.");
        return;
    }
    SamplePackageReader reader(file);
    SampleRecord record;
    std::string error;
    // k also advances past skipped records, so a record's module name depends only on its place in
    // the package: the third gets number 03 even when the second was left out.
    for (int k = 1;; ++k) {
        PackageRead got = reader.next(record, error);
        if (got == PackageRead::End) break;
        if (got == PackageRead::Bad) {
            std::string text = "The sample filter package tsdemos.tsd is damaged (" + error +
                               ").\nThe sample filters from there on were not installed.";
            MessageBoxA(nullptr, text.c_str(), kSetupErrorCaption, MB_OK | MB_ICONEXCLAMATION);
            problems.push_back("The sample filter package is damaged (" + error + ").");
            break;
        }
        std::string moduleName = sampleModuleName(k);
        std::string current;
        // An entry that already names this module file passes and is refreshed. One that cannot be
        // read as a string counts as the user's own.
        if (filters.hasValue(record.name) &&
            !(filters.readString(record.name, MAX_PATH, current) && sameText(current, moduleName))) {
            notes.push_back("The sample filter \"" + record.name +
                            "\" was not installed: your own filter of that name was kept.");
            continue;
        }
        // Writing the module would otherwise replace the file behind another of the user's
        // filters.
        std::string owner = otherOwnerOf(filters, record.name, moduleName);
        if (!owner.empty()) {
            notes.push_back("The sample filter \"" + record.name + "\" was not installed: its module file " +
                            moduleName + " belongs to your filter \"" + owner + "\".");
            continue;
        }
        // A record's code is installed only as what its own text compiles to.
        LoadedCode checked = checkModuleBytes(record.module);
        // Refusal comes before both writes, so neither an entry nor a file is made for the record.
        if (checked == LoadedCode::Refused) {
            problems.push_back("The sample filter \"" + record.name +
                               "\" was not installed: its module is not usable or its source does not compile.");
            continue;
        }
        if (checked == LoadedCode::Recompiled)
            notes.push_back("The sample filter \"" + record.name +
                            "\" held code that is not what its source compiles to; it was installed compiled "
                            "from its source.");
        if (!filters.writeString(record.name, moduleName)) {
            problems.push_back("The sample filter \"" + record.name + "\" could not be entered in the registry.");
            continue;
        }
        std::string path = joinWindowsPath(filtersDir, moduleName);
        if (!writeFileSafely(path, record.module.data(), record.module.size(), WriteMode::Replace, error))
            problems.push_back("The sample filter \"" + record.name + "\" could not be written: " + error);
    }
    // The loop is left only by break, so both endings close the package here.
    std::fclose(file);
}

}  // namespace tessel
