// The four sections of a filter. The enum's numbering is the compiler's
// (init, pass1, main, init1): the rows of variableUse and the section a run
// is in (RunState::kind). Entry offsets and blocks keep the sections in
// orders of their own, which files fix: the tables below.
#pragma once

#include <cstdint>

namespace tessel {

enum class Section : int32_t { Init, Pass1, Main, Init1 };

constexpr int kSectionCount = 4;
constexpr Section kSections[kSectionCount] = {Section::Init, Section::Pass1, Section::Main, Section::Init1};

// The order of entryOffsets, of the code the compiler lays out and of the
// syntax tree's roots: main, init, pass1, init1.
constexpr Section kEntryOrder[kSectionCount] = {Section::Main, Section::Init, Section::Pass1, Section::Init1};

// The section's number: its variableUse row, its place in per-section tables.
constexpr int sectionNumber(Section s) { return static_cast<int>(s); }

// Where the section lies in kEntryOrder: its index into entryOffsets and roots.
constexpr int entryIndex(Section s) {
    for (int k = 0; k < kSectionCount; ++k)
        if (kEntryOrder[k] == s) return k;
    return 0;
}

// The section's keyword, as messages and dumps name it.
constexpr const char* sectionName(Section s) {
    constexpr const char* kNames[kSectionCount] = {"init", "pass1", "main", "init1"};
    return kNames[sectionNumber(s)];
}

static_assert(entryIndex(Section::Main) == 0 && entryIndex(Section::Init1) == 3);

}  // namespace tessel
