/*
 * Holds the dialogs' arithmetic and text handling as functions that call no window API and work on
 * their arguments alone. The zoom functions share one convention for the scale s: from 1 up, s
 * image pixels become one preview pixel; from 0 down, an image pixel becomes 2 - s preview pixels,
 * so 0 is 2:1 and -1 is 3:1. The scroll zoomStep returns may lie outside the image until
 * viewGeometry corrects it.
 */
#include "ui/dialog_logic.h"

#include <cstdio>
#include <cstring>

namespace tessel {

int32_t clampToRange(int32_t v, int32_t lo, int32_t hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

SliderRange shownRange(const ControlSlot& slot) {
    int32_t lo = clampToRange(slot.lo, INT16_MIN, INT16_MAX);
    int32_t hi = clampToRange(slot.hi, INT16_MIN, INT16_MAX);
    // A reversed range collapses onto its lower limit: lo 50 and hi 10 give 50 to 50, so callers
    // can rely on lo <= hi.
    return SliderRange{lo, hi < lo ? lo : hi};
}

unsigned clampSliderValues(const FilterDefinition& def, FilterSettings& settings) {
    unsigned changed = 0;
    for (int k = 0; k < kSliderCount; ++k) {
        SliderRange range = shownRange(def.controls[k]);
        int32_t& value = settings.ControlValues[k];
        int32_t clamped = clampToRange(value, range.lo, range.hi);
        // Bit k marks slider k: changes to sliders 0 and 2 return 5.
        if (clamped != value) changed |= 1u << k;
        value = clamped;
    }
    return changed;
}

int clampCount(int32_t count, int limit) {
    if (count < 0) return 0;
    return count > limit ? limit : static_cast<int>(count);
}

bool parseFieldNumber(const char* text, int32_t& value) {
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = *p == '-';
    if (negative) ++p;
    if (*p < '0' || *p > '9') return false;
    // Once past INT32_MAX the magnitude stops growing while the digits are still consumed, so it
    // stays far inside 64 bits and the result saturates: 99999999999 gives 2147483647.
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*p - '0');
    if (*p) return false;
    int64_t v = negative ? -magnitude : magnitude;
    value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    return true;
}

int32_t sliderStep(int code, int32_t v, int32_t lo, int32_t hi, int16_t thumb) {
    // 64-bit, because a stored range may span the whole int32.
    int64_t step = (int64_t{hi} - lo) / 8;
    switch (code) {
    case 0: return v > lo ? v - 1 : v;
    case 1: return v < hi ? v + 1 : v;
    case 2: return v - step < lo ? lo : static_cast<int32_t>(v - step);
    case 3: return v + step > hi ? hi : static_cast<int32_t>(v + step);
    case 4:
    case 5: return thumb;
    case 6: return lo;
    case 7: return hi;
    default: return v;
    }
}

std::vector<std::string> selectorEntries(const char* text) {
    std::vector<std::string> entries;
    std::string entry;
    bool atStart = true;
    auto finish = [&] {
        // Blank lines give no entry, so an index counts the filled lines: "One", an empty line and
        // "Two" give two entries.
        if (!entry.empty()) entries.push_back(entry);
        entry.clear();
        atStart = true;
    };
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r') {
            finish();
            // The test keeps the loop's own ++p from running past the terminator when the text
            // ends in CR.
            if (p[1]) ++p;  // the character after CR (the LF) is skipped
            continue;
        }
        if (atStart && c >= 1 && c <= 32) continue;
        atStart = false;
        if (entry.size() < kListTextLimit) entry.push_back(static_cast<char>(c));
    }
    finish();
    return entries;
}

std::string zoomLabel(int scale, int samplingSupport) {
    if (samplingSupport == 0) return "N/A";
    char text[24];
    if (scale > 0)
        std::snprintf(text, sizeof text, "1:%d", scale);
    else
        std::snprintf(text, sizeof text, "%d:1", 2 - scale);
    return text;
}

int fitScaleFor(int32_t imageWidth, int32_t imageHeight, int32_t clientWidth, int32_t clientHeight) {
    if (clientWidth < 1) clientWidth = 1;
    if (clientHeight < 1) clientHeight = 1;
    // Division rounded up, so the whole image fits: 1000 across 300 is 999 / 300 + 1 = 4.
    int32_t across = (imageWidth - 1) / clientWidth + 1;
    int32_t down = (imageHeight - 1) / clientHeight + 1;
    int32_t s = across > down ? across : down;
    return s < 1 ? 1 : static_cast<int>(s);
}

int32_t previewToImage(int32_t p, int s) { return s >= 1 ? p * s : p / (2 - s); }

int32_t imageToPreview(int32_t q, int s) { return s >= 1 ? q / s : q * (2 - s); }

ZoomState zoomStep(const ZoomState& from, bool zoomIn, bool shift, int fitScale, int samplingSupport, int32_t w,
                   int32_t h) {
    ZoomState to = from;
    if (samplingSupport == 0) {
        to.scale = 1;
        return to;
    }
    int z = from.scale;
    // The image pixel under the middle of the view, kept there through the change: at scale 1 with
    // w 200 and scrollX 50 it is 150, and at scale 0 the new scroll is 150 * 2 - 100 = 200.
    int32_t cx = z >= 1 ? z * (w / 2 + from.scrollX) : (w / 2 + from.scrollX) / (2 - z);
    int32_t cy = z >= 1 ? z * (h / 2 + from.scrollY) : (h / 2 + from.scrollY) / (2 - z);
    if (!zoomIn) {
        if (shift)
            z = fitScale;
        else if (z < fitScale)
            ++z;
    } else if (shift) {
        z = 1;
    } else if (z > 1 || (samplingSupport >= 2 && z > kMinScale)) {
        // Steps down to 1:1 need no more than nonzero support; enlarging beyond that needs
        // samplingSupport of 2 or more.
        --z;
    }
    to.scale = z;
    to.scrollX = z >= 1 ? cx / z - w / 2 : cx * (2 - z) - w / 2;
    to.scrollY = z >= 1 ? cy / z - h / 2 : cy * (2 - z) - h / 2;
    return to;
}

namespace {

// One axis of the view: size, centring offset and scroll.
void viewAxis(int32_t client, int32_t image, int s, int32_t& view, int32_t& offset, int32_t& scroll) {
    // view is the last visible index, not a count. A smaller image is centred: client 100 and
    // image 40 at scale 1 give view 39 and offset 30.
    view = client - 1;
    offset = 0;
    int32_t scaled = s >= 1 ? image / s : image * (2 - s);
    if (scaled - 1 < view) {
        view = scaled - 1;
        offset = (client - 1 - view) / 2;
    }
    // Pulls the scroll back when the view would end past the image: client 100, image 300 and
    // scroll 250 at scale 1 give 300 - 1 - 99 = 200.
    if (previewToImage(view + scroll + 1, s) >= image) scroll = scaled - 1 - view;
    if (scroll < 0) scroll = 0;
}

}  // namespace

ViewGeometry viewGeometry(int32_t w, int32_t h, int32_t imageWidth, int32_t imageHeight, int s, int32_t scrollX,
                          int32_t scrollY) {
    ViewGeometry g{};
    g.scrollX = scrollX;
    g.scrollY = scrollY;
    viewAxis(w, imageWidth, s, g.vw, g.offsetX, g.scrollX);
    viewAxis(h, imageHeight, s, g.vh, g.offsetY, g.scrollY);
    return g;
}

bool readMetafileFrame(const std::vector<uint8_t>& file, MetafileFrame& frame) {
    if (file.size() < kPlaceableHeaderSize) return false;
    auto i16 = [&](size_t at) { return static_cast<int16_t>(file[at] | file[at + 1] << 8); };
    frame.left = i16(6);
    frame.top = i16(8);
    frame.right = i16(10);
    frame.bottom = i16(12);
    frame.unitsPerInch = static_cast<uint16_t>(file[14] | file[15] << 8);
    return true;
}

std::string standaloneFileName(const char* filterName) {
    std::string name;
    for (const char* p = filterName; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // "Blur/Soft." becomes Blur_Soft.8bf, and a name of dots alone becomes Standalone.8bf.
        bool reserved = c < 32 || std::strchr("\\/:*?\"<>|", c) != nullptr;
        name += reserved ? '_' : *p;
    }
    // Windows drops trailing dots and blanks from a file name.
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return (name.empty() ? std::string("Standalone") : name) + ".8bf";
}

}  // namespace tessel
