// Profiles of the hosts the test host can play: which of the record's
// callbacks and pointers a host leaves empty, its signature, whether the
// plug-in's dialogs get a parent window, and whether it asks for the
// parameters before every run. The default profile is the test host as it
// always was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/host_interface.h"

namespace tessel::testhost {

// What a profile leaves NULL in the FilterRecord, one bit each.
enum LeftOut : uint32_t {
    kLeavesDisplayPixels = 1u << 0,
    kLeavesColorServices = 1u << 1,
    kLeavesAbortProc = 1u << 2,
    kLeavesProgressProc = 1u << 3,
    kLeavesPlatformData = 1u << 4,  // no platformData at all, so no parent window either
    kLeavesAdvanceState = 1u << 5,  // a broken host: no band ever arrives
};

enum class ParentWindow { Host, None };

struct HostProfile {
    const char* name;
    uint32_t leftOut;  // LeftOut bits
    uint32_t hostSig;  // the four characters as a host stores them, first one highest; 0 for none
    ParentWindow parent;
    bool parametersEveryRun;  // selector 1 before every start: the repeat path is never taken
    const char* about;        // one line for --help
};

// The table, default first.
const std::vector<HostProfile>& hostProfiles();
// The profile of that name, or null.
const HostProfile* findHostProfile(const std::string& name);
// The --help lines that list the profiles.
std::string hostProfileHelp();

// Empties what the profile leaves out and sets its signature and parent
// window (window: the host's document window).
void applyHostProfile(const HostProfile& profile, FilterRecord& record, int32_t window);
// The selector calls as the profile makes them: a profile that asks for the
// parameters before every run puts selector 1 before a start that lacks it.
std::vector<int16_t> profileSelectors(const HostProfile& profile, std::vector<int16_t> selectors);

}  // namespace tessel::testhost
