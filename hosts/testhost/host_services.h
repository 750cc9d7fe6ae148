// The paint program's callbacks besides advanceState: displayPixels draws a
// PSPixelMap into a device context, colorServices answers the colour picker
// with what the script names, abortProc and progressProc report to the run.
// The script thread reads what they saw through the counters below.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "run/host_interface.h"

namespace tessel::testhost {

struct PickerAnswer {
    bool cancel = true;  // leave the components as they came, like a cancelled picker
    uint8_t rgb[3] = {0, 0, 0};
};

struct PickerRequest {
    std::string prompt;
    int16_t components[4] = {0, 0, 0, 0};
};

class HostServices {
public:
    static HostServices& instance();

    // Puts the callbacks into the record; advanceState is wrapped so that
    // every request counts as activity.
    void install(FilterRecord& record);

    void setPickerAnswer(const PickerAnswer& answer);
    PickerRequest lastPickerRequest() const;
    // A colour request, whoever serves it: kept for the script, counted, and
    // answered with what the script named (false: the picker was cancelled).
    bool pickColour(const PickerRequest& request, uint8_t rgb[3]);
    // A host of its own reports its progress calls here: they count as activity.
    void noteProgress(int32_t done, int32_t total);
    void setCancelAfter(int32_t calls) { cancelAfter_ = calls; }

    std::atomic<int32_t> advances{0}, displays{0}, pickerCalls{0}, abortCalls{0};
    std::atomic<int32_t> progressDone{-1}, progressTotal{-1};
    // GetTickCount of the last callback: the preview is quiet when this stays put.
    std::atomic<uint32_t> lastActivity{0};

private:
    static OSErr advanceState();
    static OSErr displayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                               void* hdc);
    static OSErr colorServices(ColorServicesInfo* info);
    static Boolean abortProc();
    static void progressProc(int32_t done, int32_t total);
    void touch();

    AdvanceStateProc innerAdvance_ = nullptr;
    int32_t cancelAfter_ = -1;
    mutable std::mutex pickerLock_;
    PickerAnswer answer_;
    PickerRequest request_;
};

}  // namespace tessel::testhost
