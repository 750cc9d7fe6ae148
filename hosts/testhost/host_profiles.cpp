/*
 * Holds the table of host profiles and turns a chosen one into changes to a run. A name is looked
 * up with findHostProfile, then applyHostProfile edits the FilterRecord and profileSelectors
 * adjusts the list of calls. The record must already carry the host's callbacks when the profile
 * is applied, because a profile only takes things away and installing afterwards would put them
 * back.
 */
#include "hosts/testhost/host_profiles.h"

namespace tessel::testhost {
namespace {

// The array of five is four characters and the terminator, so a code of another length does not
// compile. "spHO" becomes 0x7370484F. The uint8_t casts keep a negative char from spreading its
// sign over the higher bytes.
constexpr uint32_t fourCharacters(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// advanceState has a bit of its own that is left out here, so the profile using this mask still
// gets its bands.
constexpr uint32_t kEveryCallback =
    kLeavesDisplayPixels | kLeavesColorServices | kLeavesAbortProc | kLeavesProgressProc | kLeavesPlatformData;

}  // namespace

// No profile offers hostProc, processEvent or any callback suite (buffer,
// resource, handle, property, channel port, image services, descriptor
// parameters, sSPBasic, documentInfo, bigDocumentData): the test host has
// none to offer, and the plug-in reads none of them.
const std::vector<HostProfile>& hostProfiles() {
    // A static table, so pointers from findHostProfile stay valid after the call.
    static const std::vector<HostProfile> table = {
        {"default", 0, 0, ParentWindow::Host, false, "every callback, the document window as parent"},
        {"pspihost", 0, fourCharacters("spHO"), ParentWindow::None, true,
         "signature spHO, no parent window, selector 1 before every start"},
        {"bare", kEveryCallback, 0, ParentWindow::None, false,
         "only advanceState: no displayPixels, colorServices, abortProc, progressProc, platformData"},
        {"nowindow", 0, 0, ParentWindow::None, false, "every callback, a parent window of 0"},
        {"noadvance", kLeavesAdvanceState, 0, ParentWindow::Host, false,
         "a broken host: every callback but advanceState"},
    };
    return table;
}

const HostProfile* findHostProfile(const std::string& name) {
    for (const HostProfile& profile : hostProfiles())
        if (name == profile.name) return &profile;
    return nullptr;
}

std::string hostProfileHelp() {
    std::string text = "Profiles (--profile NAME):\n";
    for (const HostProfile& profile : hostProfiles()) {
        std::string name = profile.name;
        // Pads names to a column of 10: "bare" gets six spaces. A name of 10 or more still gets
        // one.
        text += "  " + name + std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') + profile.about + "\n";
    }
    return text;
}

void applyHostProfile(const HostProfile& profile, FilterRecord& record, int32_t window) {
    const uint32_t out = profile.leftOut;
    if (out & kLeavesDisplayPixels) record.displayPixels = nullptr;
    if (out & kLeavesColorServices) record.colorServices = nullptr;
    if (out & kLeavesAbortProc) record.abortProc = nullptr;
    if (out & kLeavesProgressProc) record.progressProc = nullptr;
    if (out & kLeavesAdvanceState) record.advanceState = nullptr;
    record.hostSig = profile.hostSig;
    // The window lives inside platformData, so it is set only when that pointer is kept and not
    // null.
    if (out & kLeavesPlatformData)
        record.platformData = nullptr;
    else if (record.platformData)
        record.platformData->hwnd = profile.parent == ParentWindow::Host ? window : 0;
}

std::vector<int16_t> profileSelectors(const HostProfile& profile, std::vector<int16_t> selectors) {
    if (!profile.parametersEveryRun) return selectors;
    std::vector<int16_t> calls;
    bool asked = false;  // selector 1 since the last start
    for (size_t k = 0; k < selectors.size(); ++k) {
        const int16_t selector = selectors[k];
        if (selector == filterSelectorParameters) asked = true;
        // Before the prepare call that belongs to the start, where a host asks.
        const bool prepareOfStart =
            selector == filterSelectorPrepare && k + 1 < selectors.size() && selectors[k + 1] == filterSelectorStart;
        // Selector 1 goes before the prepare call if a start follows directly, else before the
        // start itself: 2,3,4,5 becomes 1,2,3,4,5, while a list that already has its 1 is
        // unchanged.
        if (!asked && (selector == filterSelectorStart || prepareOfStart)) {
            calls.push_back(filterSelectorParameters);
            asked = true;
        }
        calls.push_back(selector);
        // Each start uses up the asking, so a second start in the list gets its own selector 1.
        if (selector == filterSelectorStart) asked = false;
    }
    return calls;
}

}  // namespace tessel::testhost
