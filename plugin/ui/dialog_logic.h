// The arithmetic of the main dialog and the preview that needs no window:
// slider steps, clamping of stored values, the selector's entries, the zoom
// steps and labels, and the preview's view geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/filter_definition.h"

namespace tessel {

constexpr int kShownColours = 6;        // colour buttons 401 to 406
constexpr int kShownCoordinates = 6;    // radio buttons 801 to 806
constexpr int kMinScale = -8;           // 10:1, the largest magnification
constexpr size_t kListTextLimit = 127;  // the longest filter name or selector entry

int32_t clampToRange(int32_t v, int32_t lo, int32_t hi);

// The range a slider shows: a stored range brought into the trackbar's
// 16-bit positions, never upside down.
struct SliderRange {
    int32_t lo, hi;
};
SliderRange shownRange(const ControlSlot& slot);

// Brings the values of the eight sliders into their shown ranges, as the
// dialog does when it shows them; returns the bit 1 << k of every slider k
// whose value changed.
unsigned clampSliderValues(const FilterDefinition& def, FilterSettings& settings);

// A count read from a stored filter, brought into 0..limit.
int clampCount(int32_t count, int limit);

// The number a value field holds: optional leading blanks, an optional
// minus, digits, nothing after them. Values beyond int32 saturate. False
// when the text is no number (the field then counts as 0).
bool parseFieldNumber(const char* text, int32_t& value);

// The value a trackbar notification code gives, from v within lo..hi;
// thumb is the position the message carries for codes 4 and 5.
int32_t sliderStep(int code, int32_t v, int32_t lo, int32_t hi, int16_t thumb);

// The selector's entries: one per line of text (CR ends an entry and the
// character after it is skipped), leading codes 1 to 32 skipped, empty
// entries dropped, each at most 127 characters.
std::vector<std::string> selectorEntries(const char* text);

// "1:%d", "%d:1" or "N/A".
std::string zoomLabel(int scale, int samplingSupport);

// The smallest scale >= 1 at which the whole image fits the client area.
int fitScaleFor(int32_t imageWidth, int32_t imageHeight, int32_t clientWidth, int32_t clientHeight);

// A preview position in image units and back, at scale code s.
int32_t previewToImage(int32_t p, int s);
int32_t imageToPreview(int32_t q, int s);

struct ZoomState {
    int scale;
    int32_t scrollX, scrollY;
};

// One press of zoom in (91) or out (92), keeping the image point at the
// centre of a client area w x h where it is.
ZoomState zoomStep(const ZoomState& from, bool zoomIn, bool shift, int fitScale, int samplingSupport, int32_t w,
                   int32_t h);

// Where the view of the image lies in a client area w x h: its size less
// one (vw, vh), its centring offsets, and the scroll kept inside the image.
struct ViewGeometry {
    int32_t vw, vh;
    int32_t offsetX, offsetY;
    int32_t scrollX, scrollY;
};
ViewGeometry viewGeometry(int32_t w, int32_t h, int32_t imageWidth, int32_t imageHeight, int s, int32_t scrollX,
                          int32_t scrollY);

// The file name the save dialog of Create Standalone.. suggests: the
// filter's name with the characters a file name cannot hold as '_', and the
// extension 8bf; "Standalone.8bf" for an empty name.
std::string standaloneFileName(const char* filterName);

// The picture's placeable header: bounding box and units per inch.
struct MetafileFrame {
    int16_t left, top, right, bottom;
    uint16_t unitsPerInch;
};
constexpr size_t kPlaceableHeaderSize = 22;
// False when the file is too short to hold the header.
bool readMetafileFrame(const std::vector<uint8_t>& file, MetafileFrame& frame);

}  // namespace tessel
