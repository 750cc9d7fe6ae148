/*
 * Loads the metafile a filter names and paints it stretched over the dialog. loadBackground leaves
 * in the session either bytes at least as long as the placeable header or an empty vector.
 * paintBackground reads the frame from the header and plays the records behind it, mapping that
 * frame onto the client area. controlColour supplies the brushes that let the picture show around
 * the controls.
 */
#include "ui/background_picture.h"

#include <cstring>
#include <string>

#include "contracts/filter_definition.h"
#include "files/background_file.h"
#include "ui/dialog_logic.h"
#include "ui/ui_ids.h"

namespace tessel {

void loadBackground(UiSession& s) {
    const char* field = s.filter->definition.backgroundPath;
    // strnlen stops at the end of the array, should the path fill it without a terminating zero.
    std::string path(field, strnlen(field, sizeof s.filter->definition.backgroundPath));
    std::string why;
    if (readBackgroundFile(path.c_str(), s.background, why) == BackgroundRead::Refused) {
        if (path != s.refusedBackground && s.prompts)
            s.prompts->errorBox("The background picture cannot be shown:\n" + why);
        s.refusedBackground = path;
    }
    // paintBackground subtracts the header size from the file size, which would wrap for a shorter
    // file.
    if (s.background.size() < kPlaceableHeaderSize) s.background.clear();
}

void paintBackground(HWND dialog, const std::vector<uint8_t>& file) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    RECT client;
    GetClientRect(dialog, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    MetafileFrame frame{};
    if (readMetafileFrame(file, frame)) {
        if (client.right - client.left <= 4 || client.bottom - client.top <= 4) {
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            Rectangle(dc, client.left, client.top, client.right, client.bottom);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
        } else if (HMETAFILE picture = SetMetaFileBitsEx(static_cast<UINT>(file.size() - kPlaceableHeaderSize),
                                                         file.data() + kPlaceableHeaderSize)) {
            int units = frame.unitsPerInch;
            // The metafile's records may change modes and selected objects, so the whole state is
            // restored before EndPaint.
            int saved = SaveDC(dc);
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowOrgEx(dc, frame.left * units, frame.top * units, nullptr);
            SetWindowExtEx(dc, (frame.right - frame.left) * units, (frame.bottom - frame.top) * units, nullptr);
            SetViewportOrgEx(dc, client.left, client.top, nullptr);
            SetViewportExtEx(dc, client.right - client.left, client.bottom - client.top, nullptr);
            PlayMetaFile(dc, picture);
            RestoreDC(dc, saved);
            DeleteMetaFile(picture);
        }
    }
    EndPaint(dialog, &ps);
}

INT_PTR controlColour(HDC dc, HWND control) {
    int id = GetDlgCtrlID(control);
    if (id >= IDC_SLIDER1 && id < IDC_SLIDER1 + kSliderCount)
        return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
}

}  // namespace tessel
