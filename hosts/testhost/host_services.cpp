/*
 * Serves the plug-in's callbacks and records what they were asked. The record takes plain function
 * pointers, so the callbacks are static and reach their state through the single instance.
 * Counters are atomic and the picker's answer and request sit behind a mutex, because the script
 * thread uses them while the plug-in runs on the host's thread.
 */
#include "hosts/testhost/host_services.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "hosts/testhost/pixel_map_drawing.h"

namespace tessel::testhost {

HostServices& HostServices::instance() {
    static HostServices services;
    return services;
}

void HostServices::install(FilterRecord& record) {
    // The wrapper calls this saved pointer, so install a record once only: a second time would
    // save the wrapper itself, and advanceState would call itself without end.
    innerAdvance_ = record.advanceState;
    record.advanceState = &HostServices::advanceState;
    record.displayPixels = &HostServices::displayPixels;
    record.colorServices = &HostServices::colorServices;
    record.abortProc = &HostServices::abortProc;
    record.progressProc = &HostServices::progressProc;
}

void HostServices::touch() { lastActivity = GetTickCount(); }

void HostServices::setPickerAnswer(const PickerAnswer& answer) {
    std::lock_guard<std::mutex> lock(pickerLock_);
    answer_ = answer;
}

PickerRequest HostServices::lastPickerRequest() const {
    std::lock_guard<std::mutex> lock(pickerLock_);
    return request_;
}

OSErr HostServices::advanceState() {
    HostServices& self = instance();
    ++self.advances;
    self.touch();
    return self.innerAdvance_ ? self.innerAdvance_() : OSErr(-1);
}

OSErr HostServices::displayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                                  void* hdc) {
    HostServices& self = instance();
    ++self.displays;
    self.touch();
    if (!source || !srcRect || !hdc) return filterBadParameters;
    return drawPixelMap(*source, *srcRect, dstRow, dstCol, static_cast<HDC>(hdc)) ? noErr : filterBadParameters;
}

bool HostServices::pickColour(const PickerRequest& request, uint8_t rgb[3]) {
    ++pickerCalls;
    touch();
    std::lock_guard<std::mutex> lock(pickerLock_);
    // Stored before the cancel test, so the script can check the prompt of a cancelled picker too.
    request_ = request;
    if (answer_.cancel) return false;
    std::copy(answer_.rgb, answer_.rgb + 3, rgb);
    return true;
}

void HostServices::noteProgress(int32_t done, int32_t total) {
    progressDone = done;
    progressTotal = total;
    touch();
}

// Only choose-colour in the RGB space is offered; the prompt and the colour
// the picker opened on are kept for the script to check.
OSErr HostServices::colorServices(ColorServicesInfo* info) {
    HostServices& self = instance();
    // The size is checked before any later field is read. A refused request still counts as a
    // picker call, but leaves the last stored request alone.
    if (!info || info->infoSize < int32_t(sizeof(ColorServicesInfo)) ||
        info->selector != plugIncolorServicesChooseColor) {
        ++self.pickerCalls;
        self.touch();
        return filterBadParameters;
    }
    PickerRequest request;
    // The prompt is a Pascal string: the first byte is its length, and the text follows without a
    // terminator.
    if (auto* prompt = static_cast<const unsigned char*>(info->selectorParameter))
        request.prompt.assign(reinterpret_cast<const char*>(prompt + 1), prompt[0]);
    std::copy(info->colorComponents, info->colorComponents + 4, request.components);
    uint8_t rgb[3] = {};
    if (!self.pickColour(request, rgb)) return userCanceledErr;
    // Written only after an answer, so a cancelled picker leaves the plug-in's components
    // untouched. The fourth component is never changed.
    for (int k = 0; k < 3; ++k) info->colorComponents[k] = rgb[k];
    info->resultSpace = info->sourceSpace;
    info->resultInGamut = 1;
    return noErr;
}

Boolean HostServices::abortProc() {
    HostServices& self = instance();
    int32_t calls = ++self.abortCalls;
    // With cancelAfter_ at 2, calls 1 and 2 return 0 and call 3 and later return 1; a negative
    // value never cancels.
    return self.cancelAfter_ >= 0 && calls > self.cancelAfter_ ? 1 : 0;
}

void HostServices::progressProc(int32_t done, int32_t total) {
    HostServices& self = instance();
    self.progressDone = done;
    self.progressTotal = total;
}

}  // namespace tessel::testhost
