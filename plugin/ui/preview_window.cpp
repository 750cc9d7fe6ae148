#include "ui/preview_window.h"

#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "run/preview_pass.h"
#include "run/run_driver.h"
#include "ui/dialog_logic.h"
#include "ui/gdi_pixels.h"
#include "ui/ui_ids.h"

namespace tessel {
namespace {

constexpr char kAdvanceErrorFormat[] = "Error %d in advanceState!\nInternal error - please report to the authors!";
constexpr char kAdvanceErrorTitle[] = "Filter Error";

// Messages that arise while the preview paints are shown after the paint,
// so that a box never opens inside WM_PAINT (its modal loop would paint again).
class DeferredMessages : public RunMessageSink {
public:
    // Both texts are copied into strings here, since the caller's buffers may be gone by the time
    // flush shows them.
    void showWarning(const char* text, const char* title) override { items_.push_back({text, title, false}); }
    void showError(const char* text) override { items_.push_back({text, "Tessaline Error", true}); }
    void flush(HWND owner) {
        std::vector<Item> items;
        // The list is emptied before the first box opens. A box runs its own message loop, in
        // which a paint can add messages and flush again; without the swap that would change the
        // vector being walked.
        items.swap(items_);
        for (const Item& item : items)
            MessageBoxA(owner, item.text.c_str(), item.title.c_str(),
                        MB_OK | (item.error ? MB_ICONSTOP : MB_ICONWARNING));
    }

private:
    struct Item {
        std::string text, title;
        bool error;
    };
    std::vector<Item> items_;
};

DeferredMessages deferred;
bool painting = false;  // a render is under way: no second one starts inside it

// The client area outside the view, in light grey.
void fillSurround(HDC dc, const RECT& client, const RECT& view) {
    HRGN all = CreateRectRgnIndirect(&client);
    HRGN inner = CreateRectRgnIndirect(&view);
    // The first region serves as both source and result, so afterwards it holds the client area
    // minus the view. Both regions belong to this function and are deleted below; the stock brush
    // is not.
    CombineRgn(all, all, inner, RGN_DIFF);
    FillRgn(dc, all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    DeleteObject(inner);
    DeleteObject(all);
}

// Through the host's displayPixels; a host without one still gets a
// preview, drawn here. A band without its buffer is not handed on.
void displayOutput(const FilterRecord& rec, HDC dc, int32_t x, int32_t y) {
    if (!rec.outData) return;
    if (!rec.displayPixels) {
        drawPixelsWithGdi(dc, static_cast<const uint8_t*>(rec.outData), rec.outRowBytes,
                          rec.outHiPlane - rec.outLoPlane + 1, rec.outRect.right - rec.outRect.left,
                          rec.outRect.bottom - rec.outRect.top, x, y);
        return;
    }
    PSPixelMap map{};
    map.version = 1;
    map.bounds = VRect{rec.outRect.top, rec.outRect.left, rec.outRect.bottom, rec.outRect.right};
    map.imageMode = rec.imageMode;
    map.rowBytes = rec.outRowBytes;
    map.colBytes = rec.outHiPlane - rec.outLoPlane + 1;
    map.planeBytes = 1;
    map.baseAddr = rec.outData;
    PSPixelMask mask{};
    if (rec.isFloating) {
        mask.maskData = rec.maskData;
        mask.rowBytes = rec.maskRowBytes;
        mask.colBytes = 1;
        map.masks = &mask;
    } else if (rec.inLayerPlanes != 0 && rec.inTransparencyMask != 0) {
        mask.maskData = static_cast<uint8_t*>(rec.outData) + (rec.outHiPlane - rec.outLoPlane);
        mask.rowBytes = rec.outRowBytes;
        mask.colBytes = map.colBytes;
        map.masks = &mask;
    }
    rec.displayPixels(&map, &map.bounds, y, x, dc);
}

// The standalone's mark of a stopped render: the client area crossed out.
void drawCross(HDC dc, RECT client) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, client.left, client.top, nullptr);
    LineTo(dc, client.right - 1, client.bottom - 1);
    MoveToEx(dc, client.right - 1, client.top, nullptr);
    LineTo(dc, client.left, client.bottom - 1);
    SelectObject(dc, old);
}

void drawTimeLimit(HDC dc, RECT client) {
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // The length -1 means the text ends at its null. DT_VCENTER works only together with
    // DT_SINGLELINE.
    DrawTextA(dc, kTimeLimitText, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
}

// The filter over the view: init, pass1, init1 and main as the final run
// orders them, stopped when the clock is set to -1.
void runFilterOverView(UiSession& s) {
    FilterRecord& rec = *s.host->record;
    RunContext& context = *s.context;
    RunSession session(*s.host, context, *s.filter, deferred);
    if (!session.ready()) {
        deferred.showError(kCodeNotRunnableText);
        return;
    }
    if (bandMissing(rec)) {  // advanceState said yes and handed over nothing
        session.reportNoPicture(0);
        s.preview.filterFaulted = true;
        return;
    }
    context.run.planes = rec.planes;
    bool (*inputPending)() = s.standalone ? nullptr : dialogInputPending;
    if (!runPreviewPass(session, context, *s.filter, inputPending)) s.preview.filterFaulted = true;
}

void drawMarkers(UiSession& s, HDC dc, const ViewGeometry& g, int phase) {
    const FilterState& filter = *s.filter;
    int count = clampCount(filter.definition.coordinateCount, kShownCoordinates);
    int sc = s.context->previewScale;
    // The blink passes phases 1 and 2 in turn, which gives black and white; a full paint (phase 0)
    // draws white. A standalone has no blink timer and uses black throughout.
    HGDIOBJ old = SelectObject(dc, GetStockObject(phase == 1 || s.standalone ? BLACK_PEN : WHITE_PEN));
    for (int j = 0; j < count; ++j) {
        const CoordinatePair& c = filter.customCoordinates[j];
        // A coordinate that is not set holds (-1, -1) and gets no marker.
        if (c.x < 0 || c.y < 0) continue;
        // Image position to scaled position, then relative to the visible part; the view's offset
        // in the window is added only after the range test.
        int32_t px = imageToPreview(c.x, sc) - g.scrollX;
        int32_t py = imageToPreview(c.y, sc) - g.scrollY;
        if (px < 0 || px > g.vw || py < 0 || py > g.vh) continue;
        int32_t x = px + g.offsetX, y = py + g.offsetY;
        if (s.standalone) {  // lines across the whole view
            MoveToEx(dc, g.offsetX, y, nullptr);
            LineTo(dc, g.offsetX + g.vw + 1, y);
            MoveToEx(dc, x, g.offsetY, nullptr);
            LineTo(dc, x, g.offsetY + g.vh + 1);
            continue;
        }
        // LineTo leaves out its end point, so x - 4 to x + 5 draws 9 pixels centred on x: for x =
        // 100 these are 96 to 104.
        MoveToEx(dc, x - 4, y, nullptr);
        LineTo(dc, x + 5, y);
        MoveToEx(dc, x, y - 4, nullptr);
        LineTo(dc, x, y + 5);
    }
    SelectObject(dc, old);
}

// Renders the preview: phase 0 a full paint, 1 or 2 the markers only.
// False when advanceState failed (its result in advanceError).
bool render(UiSession& s, HWND window, HDC dc, bool filterAllowed, int phase, int& advanceError) {
    FilterRecord* recPtr = s.host->record;
    if (!recPtr) return true;
    FilterRecord& rec = *recPtr;
    PreviewState& pv = s.preview;
    RECT client;
    GetClientRect(window, &client);
    int32_t w = client.right, h = client.bottom;
    int sc = s.context->previewScale;
    // The filter reads three channels per pixel: an image of another mode
    // is shown as it is (the final run refuses it after the dialog).
    bool rgb = rec.imageMode == plugInModeRGBColor && rec.planes >= 3;
    bool withFilter =
        filterAllowed && s.filter->definitionReady && pv.renderingEnabled && pv.filtering && !pv.filterFaulted && rgb;
    ViewGeometry g = viewGeometry(w, h, rec.imageSize.h, rec.imageSize.v, sc, pv.scrollX, pv.scrollY);
    if (s.standalone) g.offsetX = g.offsetY = 0;  // the view starts at the top-left corner
    pv.scrollX = g.scrollX;
    pv.scrollY = g.scrollY;
    pv.offsetX = g.offsetX;
    pv.offsetY = g.offsetY;
    if (g.vw <= 0 || g.vh <= 0) {  // nothing of the image to show at this scale
        if (phase == 0) FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        return true;
    }
    RunState& run = s.context->run;
    run.originX = 0;
    run.originY = 0;
    Rect view{static_cast<int16_t>(g.scrollY), static_cast<int16_t>(g.scrollX), static_cast<int16_t>(g.scrollY + g.vh),
              static_cast<int16_t>(g.scrollX + g.vw)};
    rec.outRect = view;
    rec.inRect = view;
    rec.maskRect = Rect{};
    rec.inLoPlane = rec.outLoPlane = 0;
    rec.inHiPlane = rec.outHiPlane = static_cast<int16_t>(rec.planes - 1);
    rec.inputPadding = rec.outputPadding = rec.maskPadding = 255;
    if (phase == 0) {
        if (pv.advanceFailed) return true;
        int result = advance(*s.host, *s.context);
        if (result != 0) {
            pv.advanceFailed = true;
            advanceError = result;
            return false;
        }
        copyViewInputToOutput(rec);
        RECT shown{g.offsetX, g.offsetY, g.offsetX + g.vw, g.offsetY + g.vh};
        fillSurround(dc, client, shown);
        if (withFilter) {
            runFilterOverView(s);
            fillSurround(dc, client, shown);
        }
        displayOutput(rec, dc, g.offsetX, g.offsetY);
        if (withFilter) {
            if (run.clock == -1) {
                if (s.standalone)
                    drawCross(dc, client);
                else
                    drawTimeLimit(dc, client);
            }
            run.clock = 0;
            copyViewInputToOutput(rec);
        }
    }
    drawMarkers(s, dc, g, phase);
    return true;
}

void paint(UiSession& s, HWND window) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when a render is already under way: they validate the
    // window, and without them Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(window, &ps);
    int advanceError = 0;
    bool ok = true;
    if (!painting) {
        painting = true;
        ok = render(s, window, dc, s.preview.filterAllowed, 0, advanceError);
        painting = false;
    }
    EndPaint(window, &ps);
    if (!ok) {
        char text[160];
        std::snprintf(text, sizeof text, kAdvanceErrorFormat, advanceError);
        // Boxes open only after EndPaint and with painting cleared, so a repaint from the box's
        // message loop can render normally.
        MessageBoxA(GetActiveWindow(), text, kAdvanceErrorTitle, MB_OK);
    }
    deferred.flush(GetActiveWindow());
}

void redrawColourButton(const UiSession& s, int k) {
    if (s.dialog) InvalidateRect(GetDlgItem(s.dialog, IDC_COLOUR1 + k), nullptr, TRUE);
}

// The colour of the preview's input under client position (cx, cy) becomes
// the pending colour. False when the point lies outside the image.
bool pickColour(UiSession& s, int32_t cx, int32_t cy) {
    const FilterRecord* rec = s.host->record;
    int k = s.preview.pickColour;
    // Three channels are read from the pixel: a picture of fewer planes has no colour to pick.
    if (!rec || !rec->inData || rec->planes < 3 || k < 0 || k >= kShownColours) return false;
    int sc = s.context->previewScale;
    int32_t px = cx + s.preview.scrollX - s.preview.offsetX;
    int32_t py = cy + s.preview.scrollY - s.preview.offsetY;
    const Rect& in = rec->inRect;
    if (s.standalone) {  // a standalone picks the nearest pixel of the input
        if (in.right <= in.left || in.bottom <= in.top) return false;
        px = clampToRange(px, in.left, in.right - 1);
        py = clampToRange(py, in.top, in.bottom - 1);
    }
    int32_t qx = previewToImage(px, sc), qy = previewToImage(py, sc);
    if (px < 0 || py < 0 || qx >= rec->imageSize.h || qy >= rec->imageSize.v) return false;
    if (px < in.left || px >= in.right || py < in.top || py >= in.bottom) return false;
    const uint8_t* p =
        static_cast<const uint8_t*>(rec->inData) + (py - in.top) * rec->inRowBytes + (px - in.left) * rec->planes;
    s.filter->settings.colours[k] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    redrawColourButton(s, k);
    return true;
}

// Stores the clicked image position in the current slot, or (-1, -1) when clearing, then moves on
// to the next slot, so repeated clicks fill the slots in turn.
void setCoordinate(UiSession& s, int32_t cx, int32_t cy, bool clear) {
    FilterState& filter = *s.filter;
    int count = clampCount(filter.definition.coordinateCount, kShownCoordinates);
    if (count == 0) return;
    int index = filter.currentCoordinate;
    // The stored index may come from a definition with more coordinates; one out of range starts
    // again at slot 0.
    if (index < 0 || index >= count) index = 0;
    CoordinatePair point;  // (-1, -1)
    if (!clear) {
        int sc = s.context->previewScale;
        point.x = previewToImage(cx + s.preview.scrollX - s.preview.offsetX, sc);
        point.y = previewToImage(cy + s.preview.scrollY - s.preview.offsetY, sc);
    }
    filter.customCoordinates[index] = point;
    // Wraps at the count: with 3 coordinates the slots go 0, 1, 2, 0.
    index = index + 1 >= count ? 0 : index + 1;
    filter.currentCoordinate = index;
    if (s.dialog) CheckRadioButton(s.dialog, IDC_COORDINATE1, IDC_COORDINATE1 + 5, IDC_COORDINATE1 + index);
}

// The cursor is remembered as well as set, because WM_SETCURSOR has to set it again whenever the
// mouse moves in the window.
void showCursor(PreviewState& pv, HCURSOR cursor) {
    pv.current = cursor;
    SetCursor(cursor);
}

// The preview procedure's handlers, one per message. previewProc calls
// them only while a dialog is open, so the session is there.
UiSession& session() { return *activeSession; }

BOOL onCreate(HWND window, LPCREATESTRUCT) {
    UiSession& s = session();
    PreviewState& pv = s.preview;
    pv.arrow = LoadCursor(nullptr, IDC_ARROW);
    pv.sizeAll = LoadCursor(nullptr, IDC_SIZEALL);
    pv.picker = LoadCursorA(s.instance, "FPICKER");
    showCursor(pv, pv.arrow);
    if (GetDlgCtrlID(window) == IDC_PREVIEW) {
        SetTimer(window, kRefreshTimer, 500, nullptr);
        if (!s.standalone) SetTimer(window, kBlinkTimer, 1000, nullptr);
    }
    pv.scrollX = pv.scrollY = 0;
    pv.needsRefresh = false;
    pv.pickColour = -1;
    pv.filterAllowed = true;
    return TRUE;
}

void onPaint(HWND window) { paint(session(), window); }

// Nothing is erased: the paint draws the view and its surround itself.
BOOL onEraseBackground(HWND, HDC) { return TRUE; }

// The debounce: a change waits out one more tick while it settles, so that
// a run of changes repaints once.
void onRefreshTick(HWND window, PreviewState& pv) {
    if (!pv.needsRefresh) return;
    if (pv.settling) {
        pv.settling = false;
        return;
    }
    pv.needsRefresh = false;
    pv.filterAllowed = true;
    InvalidateRect(window, nullptr, FALSE);
}

// The coordinate markers switch between black and white.
void onBlinkTick(HWND window, UiSession& s) {
    s.preview.blinkPhase ^= 1;
    HDC dc = GetDC(window);
    int unused = 0;
    render(s, window, dc, false, s.preview.blinkPhase + 1, unused);
    ReleaseDC(window, dc);
}

void onTimer(HWND window, UINT id) {
    UiSession& s = session();
    if (id == kRefreshTimer)
        onRefreshTick(window, s.preview);
    else if (id == kBlinkTimer && !painting)
        onBlinkTick(window, s);
}

BOOL onSetCursor(HWND window, HWND cursorWindow, UINT hitTest, UINT message) {
    const PreviewState& pv = session().preview;
    if (hitTest == HTCLIENT && pv.current) {
        SetCursor(pv.current);
        return TRUE;
    }
    return FORWARD_WM_SETCURSOR(window, cursorWindow, hitTest, message, DefWindowProcA);
}

// Dragging with the left button scrolls; a pending pick follows the mouse.
void onMouseMove(HWND window, int x, int y, UINT keys) {
    UiSession& s = session();
    PreviewState& pv = s.preview;
    if (keys & MK_LBUTTON) {
        pv.scrollX += pv.last.x - x;
        pv.scrollY += pv.last.y - y;
        pv.filterAllowed = false;
        InvalidateRect(window, nullptr, FALSE);
    } else if (pv.pickColour >= 0) {
        pickColour(s, x, y);
        pv.current = pv.picker;
    }
    pv.last = POINT{x, y};
    SetCursor(pv.current);
}

// Ends a pending pick with the colour under the mouse, and starts a drag.
void onLeftButtonDown(HWND window, BOOL, int x, int y, UINT keys) {
    UiSession& s = session();
    PreviewState& pv = s.preview;
    // The standalone picks only with Shift; a plain press drags and picking goes on.
    if (pv.pickColour >= 0 && (!s.standalone || (keys & MK_SHIFT))) {
        int k = pv.pickColour;
        pickColour(s, x, y);
        pv.pickColour = -1;
        pv.renderingEnabled = true;
        pv.needsRefresh = true;
        pv.settling = true;
        redrawColourButton(s, k);
    }
    showCursor(pv, pv.sizeAll);
    pv.last = POINT{x, y};
    SetCapture(window);
}

void onLeftButtonUp(HWND, int, int, UINT) {
    PreviewState& pv = session().preview;
    showCursor(pv, pv.pickColour >= 0 ? pv.picker : pv.arrow);
    pv.needsRefresh = true;
    ReleaseCapture();
}

// Sets the current custom coordinate (Ctrl: clears it).
void onRightButtonDown(HWND, BOOL, int x, int y, UINT keys) {
    UiSession& s = session();
    if (s.filter->definition.coordinateCount <= 0) return;
    bool clear = !s.standalone && (keys & MK_CONTROL) != 0;  // a standalone never clears it
    setCoordinate(s, x, y, clear);
    s.preview.needsRefresh = true;
}

// requestRecompute and enableRendering.
void onPreviewMessage(WPARAM what, LPARAM on) {
    PreviewState& pv = session().preview;
    if (what == kPreviewRecompute) {
        pv.filterFaulted = false;
        pv.advanceFailed = false;
        pv.needsRefresh = true;
        pv.settling = true;
    } else if (what == kPreviewEnable) {
        pv.renderingEnabled = LOWORD(on) != 0;
    }
}

void onDestroy(HWND window) {
    KillTimer(window, kRefreshTimer);
    KillTimer(window, kBlinkTimer);
}

void onClose(HWND window) {
    onDestroy(window);
    DestroyWindow(window);
}

LRESULT CALLBACK previewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!activeSession) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        HANDLE_MSG(window, WM_CREATE, onCreate);
        HANDLE_MSG(window, WM_PAINT, onPaint);
        HANDLE_MSG(window, WM_ERASEBKGND, onEraseBackground);
        HANDLE_MSG(window, WM_TIMER, onTimer);
        HANDLE_MSG(window, WM_SETCURSOR, onSetCursor);
        HANDLE_MSG(window, WM_MOUSEMOVE, onMouseMove);
        HANDLE_MSG(window, WM_LBUTTONDOWN, onLeftButtonDown);
        HANDLE_MSG(window, WM_LBUTTONUP, onLeftButtonUp);
        HANDLE_MSG(window, WM_RBUTTONDOWN, onRightButtonDown);
        HANDLE_MSG(window, WM_CLOSE, onClose);
        HANDLE_MSG(window, WM_DESTROY, onDestroy);
    case kPreviewMessage: onPreviewMessage(wParam, lParam); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

ATOM RegisterPreviewClass(HINSTANCE instance) {
    // Neither cursor nor background brush is set, since the window procedure handles both. The
    // result is 0 when registration fails.
    WNDCLASSA cls{};
    cls.lpfnWndProc = previewProc;
    cls.hInstance = instance;
    cls.lpszClassName = kPreviewClass;
    return RegisterClassA(&cls);
}

void UnregisterPreviewClass(HINSTANCE instance) { UnregisterClassA(kPreviewClass, instance); }

int previewFitScale(const UiSession& session, HWND preview) {
    const FilterRecord* rec = session.host ? session.host->record : nullptr;
    if (!rec || !preview) return 1;
    RECT client;
    GetClientRect(preview, &client);
    return fitScaleFor(rec->imageSize.h, rec->imageSize.v, client.right, client.bottom);
}

void zoomPreview(UiSession& s, bool zoomIn, int samplingSupport) {
    RunContext& context = *s.context;
    RECT client;
    GetClientRect(s.previewWindow, &client);
    ZoomState z =
        zoomStep(ZoomState{context.previewScale, s.preview.scrollX, s.preview.scrollY}, zoomIn,
                 (GetKeyState(VK_SHIFT) & 0x8000) != 0, s.fitScale, samplingSupport, client.right, client.bottom);
    context.previewScale = z.scale;
    s.preview.scrollX = z.scrollX;
    s.preview.scrollY = z.scrollY;
    endRequests(*s.host, context);
    s.preview.advanceFailed = false;
    InvalidateRect(s.previewWindow, nullptr, FALSE);
}

void requestRecompute(const UiSession& session) {
    // Sent, not posted: the flags are set on return, while the repaint itself waits for the timer.
    if (session.previewWindow) SendMessageA(session.previewWindow, kPreviewMessage, kPreviewRecompute, 0);
}

void enableRendering(const UiSession& session, bool on) {
    if (session.previewWindow) SendMessageA(session.previewWindow, kPreviewMessage, kPreviewEnable, on ? 1 : 0);
}

void onFilteringBox(UiSession& session) {
    session.preview.filtering = IsDlgButtonChecked(session.dialog, IDC_FILTERING) == BST_CHECKED;
    InvalidateRect(session.previewWindow, nullptr, FALSE);
}

bool dialogInputPending() {
    HWND dialog = activeSession ? activeSession->dialog : nullptr;
    if (!dialog) return false;
    // Posted messages only: a peek that delivered sent messages would run
    // the dialog's handlers in the middle of the render.
    constexpr UINT flags = PM_NOREMOVE | PM_QS_POSTMESSAGE | PM_QS_INPUT;
    MSG msg;
    for (UINT kind : {UINT{WM_COMMAND}, UINT{WM_HSCROLL}, UINT{WM_LBUTTONDOWN}, UINT{WM_KEYDOWN}})
        if (PeekMessageA(&msg, dialog, kind, kind, flags)) return true;
    HWND code = activeSession->codeDialog;
    if (!code) return false;
    for (UINT kind : {UINT{WM_KEYDOWN}, UINT{WM_CHAR}, UINT{WM_LBUTTONDOWN}})
        if (PeekMessageA(&msg, code, kind, kind, flags)) return true;
    return false;
}

bool previewRendering() { return painting; }

}  // namespace tessel
