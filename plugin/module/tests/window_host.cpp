/*
 * Plays the image-editing host for the plug-in: it owns a window, a source image and an output
 * image, and fills a FilterRecord with callbacks. Each advanceState call first takes back the
 * output of the previous request, then fills new buffers for the rectangles and rate now in the
 * record. displayPixels paints a preview and compares it with the unfiltered pixels at the last
 * served rate. Since no later request collects the final output, finish() must be called before
 * the output image is complete.
 */
#include "module/tests/window_host.h"

#include <cstring>

namespace tessel::testing {
namespace {

// The callbacks are static and get no host pointer, so they find their host here. The host
// constructed last receives the calls; only one should be in use at a time.
WindowHost* activeHost = nullptr;

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND createHostWindow() {
    // A static initializer registers the class once per process, since registering the same name
    // again would fail.
    static ATOM cls = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = hostWindowProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "TesselTestHost";
        c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        return RegisterClassA(&c);
    }();
    (void)cls;
    HWND w = CreateWindowA("TesselTestHost", "Test host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    return w;
}

}  // namespace

TestImage patternImage(int32_t width, int32_t height, int32_t planes) {
    TestImage image = Image::blank(width, height, planes);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            // Values wrap at 256, so neighbouring pixels differ and misplaced ones show up. At
            // (100, 10) the bytes are 310 - 256 = 54, 50 + 50 = 100 and 110 * 7 = 770, which wraps
            // to 2.
            p[0] = static_cast<uint8_t>(x * 3 + y);
            if (planes >= 3) {
                p[1] = static_cast<uint8_t>(y * 5 + x / 2);
                p[2] = static_cast<uint8_t>((x ^ y) * 7);
            }
            if (planes > 3) p[3] = 255;
        }
    return image;
}

WindowHost::WindowHost(const TestImage& image, uint8_t samplingSupport)
    : source_(image), output_(image), window_(createHostWindow()) {
    activeHost = this;
    FilterRecord& r = record_;
    // Point and Rect put the vertical value first. Their fields are 16 bits wide, so neither side
    // of the image may exceed 32767.
    r.imageSize = Point{static_cast<int16_t>(image.height), static_cast<int16_t>(image.width)};
    r.planes = static_cast<int16_t>(image.planes);
    r.filterRect = Rect{0, 0, static_cast<int16_t>(image.height), static_cast<int16_t>(image.width)};
    r.maxSpace = 1 << 26;
    r.backColor[0] = r.backColor[1] = r.backColor[2] = 255;
    r.imageMode = plugInModeRGBColor;
    // Window handles have only 32 significant bits, even in a 64-bit process, so the narrowing
    // loses nothing.
    platform_.hwnd = static_cast<int32_t>(reinterpret_cast<intptr_t>(window_));
    r.platformData = &platform_;
    r.advanceState = advanceState;
    r.displayPixels = displayPixels;
    r.colorServices = colorServices;
    r.samplingSupport = samplingSupport;
    // Rates are 16.16 fixed point: 65536 means full size.
    r.inputRate = 65536;
}

WindowHost::~WindowHost() {
    // A newer host may have taken over; its registration must survive this one's end.
    if (activeHost == this) activeHost = nullptr;
    DestroyWindow(window_);
}

OSErr WindowHost::advanceState() { return activeHost ? activeHost->serve() : -1; }

// Maps a coordinate of the scaled picture to a source pixel. At rate 4 * 65536, x = 10 reads
// column 40; at 16384 the factor is 73728 / 16384, cut to 4, and x = 10 reads column 2.
// Coordinates past an edge repeat the edge pixel.
const uint8_t* WindowHost::sampled(int32_t x, int32_t y) const {
    int32_t sx, sy;
    if (servedRate_ >= 65536) {
        int32_t step = servedRate_ / 65536;
        sx = x * step;
        sy = y * step;
    } else {
        int32_t factor = (65536 + servedRate_ / 2) / servedRate_;
        sx = x / factor;
        sy = y / factor;
    }
    if (sx >= source_.width) sx = source_.width - 1;
    if (sy >= source_.height) sy = source_.height - 1;
    return source_.at(sx < 0 ? 0 : sx, sy < 0 ? 0 : sy);
}

// The output of a full-size request goes back into the image; sampled
// requests are the preview's and change nothing.
void WindowHost::commit() {
    // Uses the rectangle saved when the buffer was served, because the plug-in may already have
    // set outRect for its next request.
    const Rect& r = served_;
    if (servedRate_ != 65536 || out_.empty()) return;
    int32_t width = r.right - r.left;
    for (int32_t y = r.top; y < r.bottom; ++y)
        std::memcpy(output_.at(r.left, y), out_.data() + size_t(y - r.top) * size_t(width) * size_t(output_.planes),
                    size_t(width) * size_t(output_.planes));
}

void WindowHost::finish() {
    commit();
    // An empty buffer makes a further commit do nothing.
    out_.clear();
}

OSErr WindowHost::serve() {
    // Counted before the error check, so refused requests count too.
    ++requests;
    if (advanceError_ != 0) return advanceError_;
    // Must come before the rate and buffers change: it still needs the old rate, rectangle and
    // output bytes.
    commit();
    FilterRecord& r = record_;
    lastRate = r.inputRate;
    servedRate_ = r.inputRate > 0 ? r.inputRate : 65536;
    const int32_t planes = source_.planes;
    auto fill = [&](const Rect& rect, std::vector<uint8_t>& buffer, const TestImage& image, bool fromOutput) {
        int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        if (w <= 0 || h <= 0) {
            buffer.clear();
            return;
        }
        buffer.resize(size_t(w) * size_t(h) * size_t(planes));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // At full size the output buffer starts with the results so far, so pixels the
                // filter leaves alone keep their value. Other requests read the source, with
                // coordinates clamped to it.
                const uint8_t* p = fromOutput && servedRate_ == 65536 ? image.at(rect.left + x, rect.top + y)
                                                                      : sampled(rect.left + x, rect.top + y);
                std::memcpy(buffer.data() + (size_t(y) * size_t(w) + size_t(x)) * size_t(planes), p, size_t(planes));
            }
    };
    fill(r.inRect, in_, source_, false);
    fill(r.outRect, out_, output_, true);
    // An empty rectangle gives a null pointer instead of a buffer.
    r.inData = in_.empty() ? nullptr : in_.data();
    r.inRowBytes = (r.inRect.right - r.inRect.left) * planes;
    r.outData = out_.empty() ? nullptr : out_.data();
    r.outRowBytes = (r.outRect.right - r.outRect.left) * planes;
    r.maskData = nullptr;
    served_ = r.outRect;
    return 0;
}

OSErr WindowHost::displayPixels(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                                void* hdc) {
    WindowHost* host = activeHost;
    if (!host || !source || !srcRect) return -1;
    int32_t w = srcRect->right - srcRect->left, h = srcRect->bottom - srcRect->top;
    if (w <= 0 || h <= 0) return 0;
    std::vector<uint32_t> bgra(size_t(w) * size_t(h));
    bool differs = false;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The base address belongs to the corner of bounds, so srcRect is taken relative to
            // it: with bounds.top 10 and srcRect->top 12, the first row read is row 2.
            const uint8_t* p = static_cast<const uint8_t*>(source->baseAddr) +
                               (y + srcRect->top - source->bounds.top) * source->rowBytes +
                               (x + srcRect->left - source->bounds.left) * source->colBytes;
            const uint8_t* plain = host->sampled(srcRect->left + x, srcRect->top + y);
            int last = source->colBytes >= 3 ? 2 : 0;  // grey pictures have one plane
            uint8_t r = p[0], g = p[last > 0 ? 1 : 0], b = p[last];
            // One differing channel in one pixel marks the picture as filtered; a filter that
            // changes nothing visible is not counted.
            differs = differs || r != plain[0] || g != plain[last > 0 ? 1 : 0] || b != plain[last];
            // A 32-bit DIB pixel holds blue in its low byte: red 1, green 2, blue 3 become
            // 0x010203.
            bgra[size_t(y) * size_t(w) + size_t(x)] = uint32_t{b} | uint32_t{g} << 8 | uint32_t{r} << 16;
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height means the rows run from top to bottom, as they were filled.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(static_cast<HDC>(hdc), dstCol, dstRow, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                      static_cast<UINT>(h), bgra.data(), &info, DIB_RGB_COLORS);
    // Counted after drawing, so a test waiting on the counter does not look at the window too
    // early.
    ++host->displays;
    if (differs) ++host->filteredDisplays;
    return 0;
}

OSErr WindowHost::colorServices(ColorServicesInfo* info) {
    WindowHost* host = activeHost;
    if (!host || !info) return -1;
    ++host->colourRequests;
    const auto* prompt = static_cast<const unsigned char*>(info->selectorParameter);
    // The prompt is a Pascal string: its first byte is the length, and the text follows without
    // needing a closing zero.
    host->lastPrompt = prompt ? std::string(reinterpret_cast<const char*>(prompt + 1), prompt[0]) : std::string();
    host->lastPickerStart = uint32_t(info->colorComponents[0] & 0xFF) | uint32_t(info->colorComponents[1] & 0xFF) << 8 |
                            uint32_t(info->colorComponents[2] & 0xFF) << 16;
    // Red is the low byte: a pickedColour of 0x302010 returns 0x10, 0x20, 0x30. The start colour
    // above is packed the same way and saved before being overwritten here.
    for (int k = 0; k < 3; ++k) info->colorComponents[k] = static_cast<int16_t>((host->pickedColour >> (8 * k)) & 0xFF);
    return 0;
}

}  // namespace tessel::testing
