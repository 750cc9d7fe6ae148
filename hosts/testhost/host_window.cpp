/*
 * Shows a picture in a top-level window, scaled down to fit and centred on grey. createHostWindow
 * stores the picture's address in the window, and hostWindowProc reads it back at each WM_PAINT
 * for paintPicture, so changed pixels appear with the next paint. The picture must therefore
 * outlive the window.
 */
#include "hosts/testhost/host_window.h"

#include <algorithm>
#include <vector>

namespace tessel::testhost {
namespace {

const char* const kClassName = "TessalineTestHost";

void paintPicture(HWND window, const Image& picture) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // Each pixel becomes 0x00RRGGBB, the layout of a 32-bit BI_RGB bitmap: 255,128,0 gives
    // 0x00FF8000. Three planes are read, so the picture needs at least that many.
    std::vector<uint32_t> bgr(size_t(picture.width) * size_t(picture.height));
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.at(x, y);
            bgr[size_t(y) * size_t(picture.width) + size_t(x)] =
                uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    // A negative height marks the rows as running from top to bottom, as they are filled above.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Fit the picture into the client area, never enlarging it.
    double scale = std::min({1.0, double(client.right) / picture.width, double(client.bottom) / picture.height});
    // A 1600x1000 picture in an 800x600 client area gets scale 0.5, so it is drawn 800x500 with 50
    // pixels of grey above and below.
    int w = int(picture.width * scale), h = int(picture.height * scale);
    StretchDIBits(dc, (client.right - w) / 2, (client.bottom - h) / 2, w, h, 0, 0, picture.width, picture.height,
                  bgr.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    EndPaint(window, &paint);
}

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        // Null until createHostWindow has stored the picture; until then painting is left to the
        // default procedure.
        auto* picture = reinterpret_cast<const Image*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (picture && picture->width > 0) {
            paintPicture(window, *picture);
            return 0;
        }
        break;
    }
    case WM_CLOSE: return 0;  // the document stays while a filter runs
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND createHostWindow(const Image& picture, const std::string& caption) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = hostWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, kClassName, caption.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    if (!window) return nullptr;
    // Stored before the window is shown, so that the first paint, which UpdateWindow forces before
    // returning, already finds the picture.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&picture));
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

}  // namespace tessel::testhost
