// A paint program's side of the interface with a real window, for the tests
// of the plug-in module: a top-level host window in platformData, an image
// served at any sampling rate, displayPixels that draws into the device
// context it is given, and a colour picker that answers with a set colour.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/memory/image.h"
#include "run/host_interface.h"

namespace tessel::testing {

using TestImage = Image;

// A picture whose every pixel differs from its neighbours, so that a shift
// or a wrong sampling shows.
TestImage patternImage(int32_t width, int32_t height, int32_t planes = 3);

class WindowHost {
public:
    explicit WindowHost(const TestImage& image, uint8_t samplingSupport = 2);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    FilterRecord& record() { return record_; }
    HWND window() const { return window_; }
    // The image as the host holds it after the filter's last output.
    const TestImage& output() const { return output_; }
    // Takes back the last output rectangle, as the host's continue step does.
    void finish();

    void withoutColourServices() { record_.colorServices = nullptr; }
    void failAdvance(OSErr error) { advanceError_ = error; }
    uint32_t pickedColour = 0x000000FF;  // 0x00BBGGRR the picker answers with
    std::atomic<int> colourRequests{0};
    std::string lastPrompt;
    uint32_t lastPickerStart = 0;  // the colour the picker opened on
    std::atomic<int> displays{0};
    std::atomic<int> filteredDisplays{0};  // pictures that differ from the plain image
    std::atomic<int32_t> lastRate{0};
    std::atomic<int> requests{0};  // advanceState calls

private:
    static OSErr advanceState();
    static OSErr displayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                               void* hdc);
    static OSErr colorServices(ColorServicesInfo* info);
    OSErr serve();
    void commit();
    // The image pixel that preview pixel (x, y) shows at the served rate.
    const uint8_t* sampled(int32_t x, int32_t y) const;

    TestImage source_;
    TestImage output_;
    FilterRecord record_{};
    PlatformData platform_{};
    HWND window_ = nullptr;
    std::vector<uint8_t> in_, out_;
    Rect served_{};
    int32_t servedRate_ = 65536;
    OSErr advanceError_ = 0;
};

}  // namespace tessel::testing
