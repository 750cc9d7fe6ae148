// Our own declarations of the filter-module host interface for 32-bit hosts:
// the FilterRecord and the records and callbacks the plug-in uses. Every
// offset is pinned below so a wrong field cannot move anything silently.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel {

// The row comes before the column, the reverse of the usual x, y order, so an image 640 wide and
// 480 high is initialised as {480, 640}.
struct Point {
    int16_t v;  // row
    int16_t h;  // column
};

// Top and left inclusive, bottom and right exclusive.
struct Rect {
    // With bottom exclusive, top 10 and bottom 14 cover the four rows 10 to 13. A zeroed Rect is
    // therefore empty, which is what endRequests relies on. The 16-bit edges cannot go past 32767.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The edges come in the same order as in Rect but at twice the width, so the two cannot be cast
// into each other. displayPixels takes this one by pointer.
struct VRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Six bytes with two-byte alignment, so two in a row pack without a gap: background at 30,
// foreground at 36.
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

using Fixed = int32_t;  // 16.16
using OSErr = int16_t;
using Boolean = uint8_t;

// The host's window handle is the first word.
struct PlatformData {
    // The field stays 32 bits wide in a 64-bit build too, so the handle has to be converted to and
    // from the pointer-sized HWND rather than read in place.
    int32_t hwnd;
};

// Masks can be chained through next; PSPixelMap holds one pointer of this type for mat and another
// for masks.
struct PSPixelMask {
    PSPixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription;
};

struct PSPixelMap {
    int32_t version;
    VRect bounds;
    int32_t imageMode;
    // A sample lies at baseAddr + row * rowBytes + column * colBytes + plane * planeBytes. For
    // packed three-plane bytes, 100 pixels wide without row padding, the strides are 300, 3 and 1,
    // so row 1, column 4, plane 2 is at offset 300 + 12 + 2 = 314.
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    PSPixelMask* mat;
    PSPixelMask* masks;
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
};

struct ColorServicesInfo {
    // Take the size from sizeof, not from a literal: the four pointers make the record 36 bytes on
    // 32-bit builds and 56 on 64-bit ones.
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    Boolean resultGamutBit;
    Boolean resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    // The array keeps four entries even for a colour space with three components, since the
    // pointers behind it depend on its eight bytes.
    int16_t colorComponents[4];
    void* reserved;
    void* selectorParameter;
};

// All callbacks use the C calling convention.
extern "C" {
using AbortProc = Boolean (*)();
using ProgressProc = void (*)(int32_t done, int32_t total);
using AdvanceStateProc = OSErr (*)();
using DisplayPixelsProc = OSErr (*)(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow,
                                    int32_t dstCol, void* hdc);
using ColorServicesProc = OSErr (*)(ColorServicesInfo* info);
}

// The record carries data both ways: the plug-in sets rectangles and rates, calls advanceState,
// then reads the buffer pointers and row strides. Inserting, reordering or resizing a field shifts
// those after it, so the host and the plug-in would no longer mean the same bytes.
struct FilterRecord {
    int32_t serialNumber;
    // The answer is one byte, and the band runner masks it with 0xFF before testing it. It also
    // checks for null first and calls this from the host's thread only, never from a worker.
    AbortProc abortProc;
    // The band runner passes pixels, not rows, as done and total, and while workers run it calls
    // only when the count of finished rows has changed. Null means no progress is reported.
    ProgressProc progressProc;
    void* parameters;
    Point imageSize;
    int16_t planes;
    Rect filterRect;
    RGBColor background;
    RGBColor foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    // Set the in, out and mask rectangles before calling advanceState. captureBand reads the input
    // and mask ones again after the call, so the band follows what the record holds then.
    Rect inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    Rect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    // captureBand stores this pointer and not the pixels behind it, so run.input refers to the
    // host's memory and has to be captured again after each request.
    void* inData;
    int32_t inRowBytes;
    // captureBand does not carry the output buffer into the run state; code that writes pixels has
    // to start from the record.
    void* outData;
    int32_t outRowBytes;
    Boolean isFloating;
    Boolean haveMask;
    Boolean autoMask;
    Rect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    // beginRunState fills the run's colours from these byte arrays, not from the 16-bit background
    // and foreground above, and copies only the first three of the four entries.
    uint8_t backColor[4];
    uint8_t foreColor[4];
    uint32_t hostSig;
    void* hostProc;
    int16_t imageMode;
    int32_t imageHRes;
    int32_t imageVRes;
    Point floatCoord;
    Point wholeSize;
    int32_t monitor[10];
    PlatformData* platformData;
    void* bufferProcs;
    void* resourceProcs;
    void* processEvent;
    // Unlike advanceState, this takes its pixels from a PSPixelMap supplied by the caller and its
    // target from the hdc argument.
    DisplayPixelsProc displayPixels;
    void* handleProcs;
    Boolean supportsDummyPlanes;
    Boolean supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    // advance tests this for null and returns -123 instead of calling it.
    AdvanceStateProc advanceState;
    Boolean supportsAbsolute;
    Boolean wantsAbsolute;
    void* getPropertyObsolete;
    Boolean cannotUndo;
    Boolean supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    uint8_t samplingSupport;
    uint8_t reservedByte;
    // In 16.16, 65536 is full size and larger values sample more coarsely: 131072 takes every
    // second pixel in each direction. advance writes this and maskRate together, so that image and
    // mask stay aligned.
    Fixed inputRate;
    Fixed maskRate;
    // Can be null when the host offers no colour picker, so test it before the call.
    ColorServicesProc colorServices;
    // From here to outPostDummyPlanes run nineteen 16-bit counts, 38 bytes from offset 260 to 298;
    // two bytes of padding then bring inColumnBytes to 300.
    int16_t inLayerPlanes;
    int16_t inTransparencyMask;
    int16_t inLayerMasks;
    int16_t inInvertedLayerMasks;
    int16_t inNonLayerPlanes;
    int16_t outLayerPlanes;
    int16_t outTransparencyMask;
    int16_t outLayerMasks;
    int16_t outInvertedLayerMasks;
    int16_t outNonLayerPlanes;
    int16_t absLayerPlanes;
    int16_t absTransparencyMask;
    int16_t absLayerMasks;
    int16_t absInvertedLayerMasks;
    int16_t absNonLayerPlanes;
    int16_t inPreDummyPlanes;
    int16_t inPostDummyPlanes;
    int16_t outPreDummyPlanes;
    int16_t outPostDummyPlanes;
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
    void* imageServicesProcs;
    void* propertyProcs;
    // Four tile groups of eight bytes follow, in the order in, abs, out, mask. Each is a height, a
    // width and an origin, and the height comes first, as the row does in Point.
    int16_t inTileHeight;
    int16_t inTileWidth;
    Point inTileOrigin;
    int16_t absTileHeight;
    int16_t absTileWidth;
    Point absTileOrigin;
    int16_t outTileHeight;
    int16_t outTileWidth;
    Point outTileOrigin;
    int16_t maskTileHeight;
    int16_t maskTileWidth;
    Point maskTileOrigin;
    void* descriptorParameters;
    void* errorString;
    void* channelPortProcs;
    void* documentInfo;
    void* sSPBasic;
    void* plugInRef;
    int32_t depth;
    void* iCCprofileData;
    int32_t iCCprofileSize;
    int32_t canUseICCProfiles;
    int32_t hasImageScrap;
    void* bigDocumentData;
    // These bytes end at 404 + 46 = 450, and four-byte alignment rounds the record up to 452. A
    // field carved out of them must shorten the array by its own size and any padding.
    uint8_t reserved[46];
};

// Selectors, result codes and image modes.
enum FilterSelector : int16_t {
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    // beginRunState does the preparation for this selector, clearing the run state before it fills
    // it.
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5,
};
constexpr int16_t noErr = 0;
// The band runner returns this when abortProc answers nonzero, so callers can tell a cancelled run
// from a finished one, which returns 0.
constexpr int16_t userCanceledErr = -128;
constexpr int16_t filterBadParameters = -30100;
constexpr int16_t filterBadMode = -30101;
// A value for FilterRecord::imageMode.
constexpr int16_t plugInModeRGBColor = 3;
constexpr int16_t plugIncolorServicesChooseColor = 0;
// inputPadding, outputPadding, maskPadding: 0 to 255 pad what lies outside
// the image with that value; the negative codes ask for other handling.
constexpr int16_t plugInWantsEdgeReplication = -1;
// A negative padding code cannot be mistaken for a fill value, because those run from 0 to 255.
constexpr int16_t plugInDoesNotWantPadding = -2;
constexpr int16_t plugInWantsErrorOnBoundsException = -3;
constexpr int32_t kSimplePSMask = 0;

// The layout is the host's: these hold on every 32-bit build. A 64-bit
// host lays the same records out with 8-byte pointers in natural alignment,
// which is what the compiler makes of these declarations there.
static_assert(sizeof(Point) == 4 && sizeof(Rect) == 8 && sizeof(VRect) == 16 && sizeof(RGBColor) == 6);
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(PSPixelMask) == 20);
// Nine 32-bit words, three pointers and two more words: 36 + 12 + 8 = 56.
static_assert(sizeof(PSPixelMap) == 56);
static_assert(offsetof(PSPixelMap, bounds) == 4 && offsetof(PSPixelMap, imageMode) == 20 &&
              offsetof(PSPixelMap, rowBytes) == 24 && offsetof(PSPixelMap, colBytes) == 28 &&
              offsetof(PSPixelMap, planeBytes) == 32 && offsetof(PSPixelMap, baseAddr) == 36 &&
              offsetof(PSPixelMap, mat) == 40 && offsetof(PSPixelMap, masks) == 44 &&
              offsetof(PSPixelMap, maskPhaseRow) == 48 && offsetof(PSPixelMap, maskPhaseCol) == 52);
static_assert(offsetof(PSPixelMask, maskData) == 4 && offsetof(PSPixelMask, rowBytes) == 8 &&
              offsetof(PSPixelMask, colBytes) == 12 && offsetof(PSPixelMask, maskDescription) == 16);
static_assert(sizeof(ColorServicesInfo) == 36);
static_assert(offsetof(ColorServicesInfo, selector) == 4 && offsetof(ColorServicesInfo, sourceSpace) == 6 &&
              offsetof(ColorServicesInfo, resultSpace) == 8 && offsetof(ColorServicesInfo, resultGamutBit) == 10 &&
              offsetof(ColorServicesInfo, resultInGamut) == 11 &&
              offsetof(ColorServicesInfo, reservedSourceSpaceInfo) == 12 &&
              offsetof(ColorServicesInfo, reservedResultSpaceInfo) == 16 &&
              offsetof(ColorServicesInfo, colorComponents) == 20 && offsetof(ColorServicesInfo, reserved) == 28 &&
              offsetof(ColorServicesInfo, selectorParameter) == 32);

// The size alone would not catch two swapped fields of equal width, hence the separate check of
// each offset below.
static_assert(sizeof(FilterRecord) == 452);
static_assert(offsetof(FilterRecord, serialNumber) == 0);
static_assert(offsetof(FilterRecord, abortProc) == 4);
static_assert(offsetof(FilterRecord, progressProc) == 8);
static_assert(offsetof(FilterRecord, parameters) == 12);
static_assert(offsetof(FilterRecord, imageSize) == 16);
static_assert(offsetof(FilterRecord, planes) == 20);
static_assert(offsetof(FilterRecord, filterRect) == 22);
static_assert(offsetof(FilterRecord, background) == 30);
static_assert(offsetof(FilterRecord, foreground) == 36);
// foreground ends at 42, and the compiler adds two bytes to align this 32-bit field.
static_assert(offsetof(FilterRecord, maxSpace) == 44);
static_assert(offsetof(FilterRecord, bufferSpace) == 48);
static_assert(offsetof(FilterRecord, inRect) == 52);
static_assert(offsetof(FilterRecord, inLoPlane) == 60);
static_assert(offsetof(FilterRecord, inHiPlane) == 62);
static_assert(offsetof(FilterRecord, outRect) == 64);
static_assert(offsetof(FilterRecord, outLoPlane) == 72);
static_assert(offsetof(FilterRecord, outHiPlane) == 74);
static_assert(offsetof(FilterRecord, inData) == 76);
static_assert(offsetof(FilterRecord, inRowBytes) == 80);
static_assert(offsetof(FilterRecord, outData) == 84);
static_assert(offsetof(FilterRecord, outRowBytes) == 88);
static_assert(offsetof(FilterRecord, isFloating) == 92);
static_assert(offsetof(FilterRecord, haveMask) == 93);
static_assert(offsetof(FilterRecord, autoMask) == 94);
static_assert(offsetof(FilterRecord, maskRect) == 96);
static_assert(offsetof(FilterRecord, maskData) == 104);
static_assert(offsetof(FilterRecord, maskRowBytes) == 108);
static_assert(offsetof(FilterRecord, backColor) == 112);
static_assert(offsetof(FilterRecord, foreColor) == 116);
static_assert(offsetof(FilterRecord, hostSig) == 120);
static_assert(offsetof(FilterRecord, hostProc) == 124);
static_assert(offsetof(FilterRecord, imageMode) == 128);
static_assert(offsetof(FilterRecord, imageHRes) == 132);
static_assert(offsetof(FilterRecord, imageVRes) == 136);
static_assert(offsetof(FilterRecord, floatCoord) == 140);
static_assert(offsetof(FilterRecord, wholeSize) == 144);
static_assert(offsetof(FilterRecord, monitor) == 148);
// The ten words of monitor take 40 bytes from 148, which gives 188.
static_assert(offsetof(FilterRecord, platformData) == 188);
static_assert(offsetof(FilterRecord, bufferProcs) == 192);
static_assert(offsetof(FilterRecord, resourceProcs) == 196);
static_assert(offsetof(FilterRecord, processEvent) == 200);
static_assert(offsetof(FilterRecord, displayPixels) == 204);
static_assert(offsetof(FilterRecord, handleProcs) == 208);
static_assert(offsetof(FilterRecord, supportsDummyPlanes) == 212);
static_assert(offsetof(FilterRecord, supportsAlternateLayouts) == 213);
static_assert(offsetof(FilterRecord, wantLayout) == 214);
static_assert(offsetof(FilterRecord, filterCase) == 216);
static_assert(offsetof(FilterRecord, dummyPlaneValue) == 218);
static_assert(offsetof(FilterRecord, premiereHook) == 220);
static_assert(offsetof(FilterRecord, advanceState) == 224);
static_assert(offsetof(FilterRecord, supportsAbsolute) == 228);
static_assert(offsetof(FilterRecord, wantsAbsolute) == 229);
static_assert(offsetof(FilterRecord, getPropertyObsolete) == 232);
static_assert(offsetof(FilterRecord, cannotUndo) == 236);
static_assert(offsetof(FilterRecord, supportsPadding) == 237);
static_assert(offsetof(FilterRecord, inputPadding) == 238);
static_assert(offsetof(FilterRecord, outputPadding) == 240);
static_assert(offsetof(FilterRecord, maskPadding) == 242);
static_assert(offsetof(FilterRecord, samplingSupport) == 244);
static_assert(offsetof(FilterRecord, reservedByte) == 245);
// Two padding bytes follow reservedByte at 245, so that the rate starts on a multiple of four.
static_assert(offsetof(FilterRecord, inputRate) == 248);
static_assert(offsetof(FilterRecord, maskRate) == 252);
static_assert(offsetof(FilterRecord, colorServices) == 256);
static_assert(offsetof(FilterRecord, inLayerPlanes) == 260);
static_assert(offsetof(FilterRecord, inTransparencyMask) == 262);
static_assert(offsetof(FilterRecord, inLayerMasks) == 264);
static_assert(offsetof(FilterRecord, inInvertedLayerMasks) == 266);
static_assert(offsetof(FilterRecord, inNonLayerPlanes) == 268);
static_assert(offsetof(FilterRecord, outLayerPlanes) == 270);
static_assert(offsetof(FilterRecord, outTransparencyMask) == 272);
static_assert(offsetof(FilterRecord, outLayerMasks) == 274);
static_assert(offsetof(FilterRecord, outInvertedLayerMasks) == 276);
static_assert(offsetof(FilterRecord, outNonLayerPlanes) == 278);
static_assert(offsetof(FilterRecord, absLayerPlanes) == 280);
static_assert(offsetof(FilterRecord, absTransparencyMask) == 282);
static_assert(offsetof(FilterRecord, absLayerMasks) == 284);
static_assert(offsetof(FilterRecord, absInvertedLayerMasks) == 286);
static_assert(offsetof(FilterRecord, absNonLayerPlanes) == 288);
static_assert(offsetof(FilterRecord, inPreDummyPlanes) == 290);
static_assert(offsetof(FilterRecord, inPostDummyPlanes) == 292);
static_assert(offsetof(FilterRecord, outPreDummyPlanes) == 294);
static_assert(offsetof(FilterRecord, outPostDummyPlanes) == 296);
static_assert(offsetof(FilterRecord, inColumnBytes) == 300);
static_assert(offsetof(FilterRecord, inPlaneBytes) == 304);
static_assert(offsetof(FilterRecord, outColumnBytes) == 308);
static_assert(offsetof(FilterRecord, outPlaneBytes) == 312);
static_assert(offsetof(FilterRecord, imageServicesProcs) == 316);
static_assert(offsetof(FilterRecord, propertyProcs) == 320);
static_assert(offsetof(FilterRecord, inTileHeight) == 324);
static_assert(offsetof(FilterRecord, inTileWidth) == 326);
static_assert(offsetof(FilterRecord, inTileOrigin) == 328);
static_assert(offsetof(FilterRecord, absTileHeight) == 332);
static_assert(offsetof(FilterRecord, absTileWidth) == 334);
static_assert(offsetof(FilterRecord, absTileOrigin) == 336);
static_assert(offsetof(FilterRecord, outTileHeight) == 340);
static_assert(offsetof(FilterRecord, outTileWidth) == 342);
static_assert(offsetof(FilterRecord, outTileOrigin) == 344);
static_assert(offsetof(FilterRecord, maskTileHeight) == 348);
static_assert(offsetof(FilterRecord, maskTileWidth) == 350);
static_assert(offsetof(FilterRecord, maskTileOrigin) == 352);
static_assert(offsetof(FilterRecord, descriptorParameters) == 356);
static_assert(offsetof(FilterRecord, errorString) == 360);
static_assert(offsetof(FilterRecord, channelPortProcs) == 364);
static_assert(offsetof(FilterRecord, documentInfo) == 368);
static_assert(offsetof(FilterRecord, sSPBasic) == 372);
static_assert(offsetof(FilterRecord, plugInRef) == 376);
static_assert(offsetof(FilterRecord, depth) == 380);
static_assert(offsetof(FilterRecord, iCCprofileData) == 384);
static_assert(offsetof(FilterRecord, iCCprofileSize) == 388);
static_assert(offsetof(FilterRecord, canUseICCProfiles) == 392);
static_assert(offsetof(FilterRecord, hasImageScrap) == 396);
static_assert(offsetof(FilterRecord, bigDocumentData) == 400);
static_assert(offsetof(FilterRecord, reserved) == 404);
#endif

}  // namespace tessel
