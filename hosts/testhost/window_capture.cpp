#include "hosts/testhost/window_capture.h"

#include <cstring>

namespace tessel::testhost {

bool captureWindow(HWND window, Image& image, std::string& error) {
    RECT frame;
    if (!GetWindowRect(window, &frame)) {
        error = "the window is gone";
        return false;
    }
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0) {
        error = "the window has no area";
        return false;
    }
    HDC source = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bitmap && bits;
    if (ok) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0;
        GdiFlush();
        SelectObject(memory, old);
    }
    if (ok) {
        image = Image::blank(width, height, 3);
        const auto* bgrx = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            image.pixels[3 * i] = bgrx[4 * i + 2];
            image.pixels[3 * i + 1] = bgrx[4 * i + 1];
            image.pixels[3 * i + 2] = bgrx[4 * i];
        }
    } else {
        error = "cannot copy the window's pixels";
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return ok;
}

}  // namespace tessel::testhost
