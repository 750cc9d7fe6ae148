// probe.8bf: a small filter plug-in that exercises the test host. Its start
// selector checks what advanceState serves at the rates 2:1, 1:1 and 1:2
// (and padding) against the pattern picture made by make_pattern.py, opens a
// dialog with an edit field, a button, a trackbar and a preview child when
// selector 1 came first, and then inverts the selection (blended by the
// mask). Any served pixel that differs from the pattern makes the start
// return filterBadParameters, with the difference on stderr.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "hosts/testhost/tests/probe_ids.h"
#include "run/host_interface.h"

using namespace tessel;

namespace {

HINSTANCE module = nullptr;
// Set again at each entry point call, before any helper reads it.
FilterRecord* host = nullptr;
bool parametersRequested = false, invert = true;
// scale is the argument of rateOf: 2 shows 1:2, 1 shows 1:1, 0 is 2:1 and -2 is 4:1. scrollX and
// scrollY count scaled pixels, not picture pixels.
int hostKind = 0, scale = 1, scrollX = 0, scrollY = 0, slider = 0, mismatches = 0;
POINT lastMouse{};
bool picking = false;
COLORREF colour = RGB(10, 20, 30);
const char* const kChoices[] = {"One", "Two", "Three"};

// The cast keeps the low eight bits, so values wrap: x = 100 in plane 0 gives 301, stored as 45.
// checkServed relies on the picture on disk wrapping the same way.
uint8_t pattern(int x, int y, int plane) {
    return static_cast<uint8_t>(plane == 0 ? 3 * x + 1 : plane == 1 ? 5 * y + 2 : plane == 2 ? x ^ y : 4 * (x + y));
}

// The rate rule of a plug-in that zooms: PhotoPaint gets s x 65537.
Fixed rateOf(int s) { return hostKind == 2 ? s * 65537 : s >= 1 ? s * 65536 : 65536 / (2 - s); }
// Maps a scaled coordinate to the picture pixel it shows, rounding down. The product is taken in
// 64 bits because a coordinate times a 16.16 rate can pass 32 bits. At s = 0 the rate is 32768, so
// 5 gives 2; at s = 2 it is 131072, so 5 gives 10.
int imageIndex(int scaled, Fixed rate) { return static_cast<int>((int64_t(scaled) * rate) >> 16); }

// Asks the host for all planes at once, so the served bytes are interleaved. Rectangles are in
// scaled coordinates, and an empty out asks for input only. The results arrive in the record's
// data pointers and row bytes, which callers must read again after each request.
OSErr request(Rect in, Rect out, Fixed rate, int16_t padding) {
    host->inRect = in;
    host->outRect = out;
    // Without a mask the rectangle is empty, so no mask pixels are requested.
    host->maskRect = host->haveMask ? in : Rect{};
    host->inLoPlane = host->outLoPlane = 0;
    host->inHiPlane = host->outHiPlane = static_cast<int16_t>(host->planes - 1);
    host->inputRate = host->maskRate = rate;
    host->inputPadding = host->outputPadding = host->maskPadding = padding;
    return host->advanceState();
}

// One request at scale s, compared pixel by pixel with the pattern.
void checkServed(int s, Rect r, int16_t padding) {
    Fixed rate = rateOf(s);
    // A refused request or a null buffer counts as one mismatch, which is enough to make start
    // return filterBadParameters.
    if (request(r, Rect{}, rate, padding) != noErr || !host->inData) {
        std::fprintf(stderr, "probe: scale %d: no data served\n", s);
        ++mismatches;
        return;
    }
    const auto* in = static_cast<const uint8_t*>(host->inData);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            for (int p = 0; p < host->planes; ++p) {
                int ix = imageIndex(x, rate), iy = imageIndex(y, rate);
                // Only the right and bottom edges are tested, since start passes no negative
                // coordinates. Past them the padding byte is expected instead of the pattern.
                bool outside = ix >= host->imageSize.h || iy >= host->imageSize.v;
                uint8_t want = outside ? static_cast<uint8_t>(padding) : pattern(ix, iy, p);
                // Served rows begin at the rectangle's own top left, hence the subtraction, and
                // inRowBytes may be larger than the width times the planes.
                uint8_t got = in[(y - r.top) * host->inRowBytes + (x - r.left) * host->planes + p];
                // The counter goes up for each wrong byte, but only the first ten are printed. It
                // is shared by the checks of one start, so a badly broken host does not flood
                // stderr.
                if (got != want && mismatches++ < 10)
                    std::fprintf(stderr, "probe: scale %d: (%d,%d) plane %d is %d, expected %d\n", s, x, y, p, got,
                                 want);
            }
}

void showText(HWND dialog, int id, const char* format, int a, int b = 0, int c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    SetDlgItemTextA(dialog, id, text);
}

// The preview: the visible part at the current scale, inverted when the box is checked.
void paintPreview(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    Fixed rate = rateOf(scale);
    // The scaled size is rounded up so that a last partial pixel still shows: a width of 101 at
    // 1:2 gives 51, not 50.
    int sw = static_cast<int>((int64_t(host->imageSize.h) * 65536 + rate - 1) / rate);
    int sh = static_cast<int>((int64_t(host->imageSize.v) * 65536 + rate - 1) / rate);
    int w = sw < client.right ? sw : client.right, h = sh < client.bottom ? sh : client.bottom;
    // Dragging changes the scroll without limits, so it is clamped here at each paint. w is never
    // more than sw, so the upper limit is not negative: with sw = 200 and w = 120, a scroll of 90
    // becomes 80.
    scrollX = scrollX < 0 ? 0 : scrollX > sw - w ? sw - w : scrollX;
    scrollY = scrollY < 0 ? 0 : scrollY > sh - h ? sh - h : scrollY;
    showText(GetParent(window), IDC_SCROLL_TEXT, "scroll %d,%d", scrollX, scrollY);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    Rect view{static_cast<int16_t>(scrollY), static_cast<int16_t>(scrollX), static_cast<int16_t>(scrollY + h),
              static_cast<int16_t>(scrollX + w)};
    // The same view serves as input and output, which gives the preview a host buffer to invert
    // in. The result is shown with displayPixels.
    if (request(view, view, rate, 255) == noErr && host->outData) {
        std::memcpy(host->outData, host->inData, size_t(host->inRowBytes) * size_t(h));
        if (invert)
            for (size_t i = 0; i < size_t(host->outRowBytes) * size_t(h); ++i)
                static_cast<uint8_t*>(host->outData)[i] ^= 0xFF;
        PSPixelMap map{1,
                       {view.top, view.left, view.bottom, view.right},
                       host->imageMode,
                       host->outRowBytes,
                       host->planes,
                       1,
                       host->outData,
                       nullptr,
                       nullptr,
                       0,
                       0};
        // The map's bounds are the view in scaled coordinates, so the whole map is the source and
        // its top left lands at the client's (0, 0).
        VRect source = map.bounds;
        host->displayPixels(&map, &source, 0, 0, dc);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK previewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The casts to short keep the sign: while the mouse is captured, positions left of or above
    // the window are negative, and 0xFFFB must read as -5, not 65531.
    int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    HWND dialog = GetParent(window);
    switch (message) {
    case WM_PAINT: paintPreview(window); return 0;
    case WM_LBUTTONDOWN:
        if (picking) {  // the colour under the cursor, from the served input
            // Client position plus scroll is a scaled position, which imageIndex turns into a
            // picture pixel. At 1:2 without scroll, a click at (10, 4) means pixel (20, 8), and
            // pattern gives 61,42,28.
            int ix = imageIndex(x + scrollX, rateOf(scale)), iy = imageIndex(y + scrollY, rateOf(scale));
            colour = RGB(pattern(ix, iy, 0), pattern(ix, iy, 1), pattern(ix, iy, 2));
            showText(dialog, IDC_COLOUR_TEXT, "%d,%d,%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
            picking = false;
        }
        lastMouse = POINT{x, y};
        // Capture keeps the moves coming when a drag leaves the preview; WM_LBUTTONUP gives it
        // back.
        SetCapture(window);
        return 0;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) {
            // The picture follows the cursor: a move of 5 to the right lowers scrollX by 5.
            scrollX += lastMouse.x - x;
            scrollY += lastMouse.y - y;
            lastMouse = POINT{x, y};
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: ReleaseCapture(); return 0;
    case WM_RBUTTONDOWN:
        if (wParam & MK_CONTROL)
            SetDlgItemTextA(dialog, IDC_POINT_TEXT, "none");
        else
            showText(dialog, IDC_POINT_TEXT, "%d,%d", imageIndex(x + scrollX, rateOf(scale)),
                     imageIndex(y + scrollY, rateOf(scale)));
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void chooseColour(HWND dialog) {
    // A Pascal string: the first byte is the length, octal 024, for the 20 characters after it.
    // Change both together.
    static const unsigned char prompt[] = "\024 Probe: Select Color";
    ColorServicesInfo info{};
    info.infoSize = sizeof info;
    info.selector = plugIncolorServicesChooseColor;
    info.colorComponents[0] = GetRValue(colour);
    info.colorComponents[1] = GetGValue(colour);
    info.colorComponents[2] = GetBValue(colour);
    info.selectorParameter = const_cast<unsigned char*>(prompt);
    // When the service is absent or returns an error, the old colour stays and is written out
    // again below.
    if (host->colorServices && host->colorServices(&info) == noErr)
        colour = RGB(info.colorComponents[0] & 0xFF, info.colorComponents[1] & 0xFF, info.colorComponents[2] & 0xFF);
    showText(dialog, IDC_COLOUR_TEXT, "%d,%d,%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void slide(HWND dialog, int code, int position) {
    // Indexed by the trackbar's scroll codes: line, page, thumb, then the two ends. Code 8, the
    // end of a track, falls outside the table and leaves the slider alone. Results are limited to
    // 0..100: a page up in value from 95 gives 105, stored as 100.
    int values[] = {slider - 1, slider + 1, slider - 10, slider + 10, position, position, 0, 100};
    if (code >= 0 && code <= 7) slider = values[code] < 0 ? 0 : values[code] > 100 ? 100 : values[code];
    // The position is set from here too, because the reset calls slide without the trackbar having
    // moved.
    SendDlgItemMessageA(dialog, IDC_SLIDER, TBM_SETPOS, TRUE, slider);
    showText(dialog, IDC_SLIDER_TEXT, "%d", slider);
}

// A long job that, like a preview render, asks the host for pixels and then
// looks at the dialog's queue (without removing anything) until the user
// moves a slider or gives a command, or 15 s pass.
void busy(HWND dialog) {
    Rect corner{0, 0, 1, 1};
    request(corner, corner, 65536, plugInDoesNotWantPadding);
    MSG msg;
    bool interrupted = false;
    // The unsigned difference stays right when the tick count wraps. PeekMessage finds posted
    // messages only: one sent from another thread is handled during the call but does not end the
    // loop. With PM_NOREMOVE the message that ends it is still queued for the dialog afterwards.
    for (DWORD start = GetTickCount(); !interrupted && GetTickCount() - start < 15000; Sleep(1))
        interrupted = PeekMessageA(&msg, dialog, WM_HSCROLL, WM_HSCROLL, PM_NOREMOVE) ||
                      PeekMessageA(&msg, dialog, WM_COMMAND, WM_COMMAND, PM_NOREMOVE);
    SetDlgItemTextA(dialog, IDC_BUSY_TEXT, interrupted ? "interrupted" : "timed out");
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageA(dialog, IDC_SLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        CheckDlgButton(dialog, IDC_INVERT, invert ? BST_CHECKED : BST_UNCHECKED);
        showText(dialog, IDC_HOST_TEXT, "Host: %d", hostKind);
        for (const char* entry : kChoices) SendDlgItemMessageA(dialog, IDC_CHOICE, CB_ADDSTRING, 0, LPARAM(entry));
        return TRUE;
    case WM_HSCROLL: slide(dialog, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_NAME:
            if (HIWORD(wParam) == EN_CHANGE) {
                // The text is read in behind the six-character prefix, over its terminator. 58
                // bytes remain, so a name longer than 57 characters is cut.
                char name[64] = "Name: ";
                GetDlgItemTextA(dialog, IDC_NAME, name + 6, sizeof name - 6);
                SetDlgItemTextA(dialog, IDC_NAME_ECHO, name);
            }
            return TRUE;
        case IDC_COLOUR:
            // GetKeyState is negative while the key is down. With Shift no colour dialog opens;
            // the next left click in the preview picks instead.
            if (GetKeyState(VK_SHIFT) < 0) {
                picking = true;
                SetDlgItemTextA(dialog, IDC_COLOUR_TEXT, "picking");
            } else {
                chooseColour(dialog);
            }
            return TRUE;
        case IDC_ZOOM:  // 1:2, with Shift 4:1, with Ctrl 1:1
            scale = GetKeyState(VK_SHIFT) < 0 ? -2 : GetKeyState(VK_CONTROL) < 0 ? 1 : 2;
            SetDlgItemTextA(dialog, IDC_ZOOM_TEXT, scale == -2 ? "4:1" : scale == 1 ? "1:1" : "1:2");
            InvalidateRect(GetDlgItem(dialog, IDC_PREVIEW), nullptr, FALSE);
            return TRUE;
        case IDC_INVERT:
            invert = IsDlgButtonChecked(dialog, IDC_INVERT) == BST_CHECKED;
            InvalidateRect(GetDlgItem(dialog, IDC_PREVIEW), nullptr, FALSE);
            return TRUE;
        case IDC_CHOICE:
            if (HIWORD(wParam) == CBN_SELCHANGE)
                showText(dialog, IDC_CHOICE_TEXT, "sel %d",
                         int(SendDlgItemMessageA(dialog, IDC_CHOICE, CB_GETCURSEL, 0, 0)));
            return TRUE;
        case IDC_BUSY: busy(dialog); return TRUE;
        case IDC_RESET:  // asks first, as a plug-in asks before it throws something away
            if (MessageBoxA(dialog, "Reset the slider?", "Probe", MB_YESNO | MB_ICONWARNING) == IDYES)
                slide(dialog, 6, 0);
            return TRUE;
        // The button's id becomes the result of DialogBoxParamA, which start compares with IDOK.
        case IDOK:
        case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Returns 1 to 3 by position in the list, or 0 for another program. The name is cut at its first
// dot and compared without case, so C:\X\PHOTOPNT.EXE gives 2, the kind that rateOf treats
// specially.
int recogniseHost() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* name = std::strrchr(path, '\\') ? std::strrchr(path, '\\') + 1 : path;
    if (char* dot = std::strchr(name, '.')) *dot = 0;
    const char* known[] = {"photoshp", "photopnt", "psp"};
    for (int k = 0; k < 3; ++k)
        if (lstrcmpiA(name, known[k]) == 0) return k + 1;
    return 0;
}

// Inverts the selection band by band, blending by the mask.
int16_t applyInvert() {
    const Rect& area = host->filterRect;
    // Bands are eight rows high and the last may be shorter: rows 3 to 20 go as 3-11, 11-19 and
    // 19-20.
    for (int16_t top = area.top; top < area.bottom; top = static_cast<int16_t>(top + 8)) {
        Rect band{top, area.left, static_cast<int16_t>(top + 8 < area.bottom ? top + 8 : area.bottom), area.right};
        if (request(band, band, 65536, plugInDoesNotWantPadding) != noErr) return filterBadParameters;
        const auto* in = static_cast<const uint8_t*>(host->inData);
        auto* out = static_cast<uint8_t*>(host->outData);
        const auto* mask = static_cast<const uint8_t*>(host->maskData);
        for (int y = 0; y < band.bottom - band.top; ++y)
            for (int x = 0; x < band.right - band.left; ++x)
                for (int p = 0; p < host->planes; ++p) {
                    int v = in[y * host->inRowBytes + x * host->planes + p], f = invert ? 255 - v : v;
                    // No mask means fully selected.
                    int m = mask ? mask[y * host->maskRowBytes + x] : 255;
                    // A mask of 0 keeps v and 255 gives f exactly. In between the division rounds
                    // toward zero: v = 200, f = 55, m = 128 gives 200 - 72 = 128.
                    out[y * host->outRowBytes + x * host->planes + p] = static_cast<uint8_t>(v + (f - v) * m / 255);
                }
        if (host->abortProc && host->abortProc()) return userCanceledErr;
        if (host->progressProc) host->progressProc(band.bottom - area.top, area.bottom - area.top);
    }
    return noErr;
}

int16_t start() {
    // Has to come before the checks, since rateOf depends on hostKind.
    hostKind = recogniseHost();
    mismatches = 0;
    // 2:1; PhotoPaint's rule (s x 65537) has no magnified rates.
    if (hostKind != 2) checkServed(0, Rect{3, 5, 20, 33}, plugInDoesNotWantPadding);
    checkServed(1, Rect{2, 1, 30, 40}, plugInDoesNotWantPadding);
    checkServed(2, Rect{0, 0, 10, 15}, plugInDoesNotWantPadding);  // 1:2
    // Rect is top, left, bottom, right: the last four columns of the picture and four beyond it,
    // which must come back as 255.
    checkServed(1, Rect{0, static_cast<int16_t>(host->imageSize.h - 4), 6, static_cast<int16_t>(host->imageSize.h + 4)},
                255);  // padded past the right edge
    int16_t result = noErr;
    if (parametersRequested) {
        auto owner = reinterpret_cast<HWND>(static_cast<intptr_t>(host->platformData->hwnd));
        // Anything but IDOK, a dialog that could not be created included, counts as a cancel and
        // skips applyInvert.
        if (DialogBoxParamA(module, "PROBE", owner, dialogProc, 0) != IDOK) result = userCanceledErr;
    }
    if (result == noErr) result = applyInvert();
    // The closing request, with empty rectangles, is made after success, cancel and error alike,
    // and its own result is ignored.
    request(Rect{}, Rect{}, 65536, plugInDoesNotWantPadding);
    // A mismatch outranks both success and a cancel.
    return mismatches ? filterBadParameters : result;
}

}  // namespace

extern "C" __declspec(dllexport) void ENTRYPOINT(int16_t selector, FilterRecord* record, intptr_t* data,
                                                 int16_t* result) {
    host = record;
    // On filterSelectorAbout neither the result nor any field of the record is touched.
    if (selector != filterSelectorAbout) *result = noErr;
    // Nothing clears this flag, so later starts in the same load of the module open the dialog
    // too.
    if (selector == filterSelectorParameters) parametersRequested = true;
    if (selector == filterSelectorPrepare && *data == 0) *data = 1;
    if (selector == filterSelectorStart) *result = start();
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSA preview{};
        preview.lpfnWndProc = previewProc;
        preview.hInstance = instance;
        preview.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        preview.lpszClassName = "ProbePreview";
        RegisterClassA(&preview);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Windows does not drop a DLL's classes when it unloads, and this one would keep pointing
        // at previewProc in memory that is gone.
        UnregisterClassA("ProbePreview", instance);
    }
    return TRUE;
}
