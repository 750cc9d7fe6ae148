// Our own declarations of the filter-module host interface: the FilterRecord
// and the records and callbacks the plug-in uses. On a 32-bit build every
// record has natural alignment. On a 64-bit build hosts pack the FilterRecord
// to 4 bytes (an 8-byte pointer may sit at any multiple of 4), while the
// pixel map, the pixel mask and the colour services record keep natural
// alignment: that is how a host built on the vendor's headers reads them
// (with those three packed too, its preview stays blank and its colour
// picker never opens). Every offset is pinned below, in both bitnesses, so a
// wrong field cannot move anything silently.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel {

// Row comes before column, so Point{10, 20} is row 10, column 20, the reverse of the usual x, y
// order. beginRunState therefore fills X from imageSize.h and Y from imageSize.v.
struct Point {
    int16_t v;  // row
    int16_t h;  // column
};

// Top and left inclusive, bottom and right exclusive.
struct Rect {
    // The order is top, left, bottom, right, whereas BandRect is filled left, top, right, bottom,
    // so convert field by field as bandRect does. Top 10 with bottom 12 covers rows 10 and 11.
    // Rect{} is empty, which is how endRequests asks for nothing.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// Same field order as Rect but 32 bits a side, 16 bytes against 8, so a pointer to one can never
// be passed off as the other. The pixel map's bounds and the source rectangle of displayPixels use
// this form.
struct VRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

// Components of 16 bits, unlike the byte components of backColor and foreColor, so the two forms
// need a conversion. Its alignment is 2, which lets foreground follow background without a gap.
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
    // Stays 32 bits wide in a 64-bit build too. hostWindow widens it through intptr_t, which
    // extends the sign, before it makes an HWND of it and asks IsWindow.
    int32_t hwnd;
};

// The next pointer lets masks form a chain. The record must stay outside the packed region below,
// or a 64-bit build would lose its four bytes of tail padding.
struct PSPixelMask {
    PSPixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription;
};

// imageMode has 32 bits here but 16 in FilterRecord, so the two fields sit differently in memory
// although they carry the same kind of value.
struct PSPixelMap {
    int32_t version;
    VRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    // Distance in bytes between neighbouring pixels of a row, while planeBytes is the distance
    // between the components of one pixel. Interleaved 8-bit RGB has colBytes 3 and planeBytes 1.
    int32_t colBytes;
    int32_t planeBytes;
    // In a 64-bit build planeBytes ends at 36 and this pointer starts at 40; the four bytes
    // between them are alignment padding.
    void* baseAddr;
    PSPixelMask* mat;
    PSPixelMask* masks;
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
};

struct ColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    Boolean resultGamutBit;
    Boolean resultInGamut;
    // The two Booleans before it end at offset 12. That suits a 4-byte pointer, but an 8-byte one
    // moves on to 16.
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    void* selectorParameter;
};

// All callbacks use the C calling convention.
extern "C" {
using AbortProc = Boolean (*)();
using ProgressProc = void (*)(int32_t done, int32_t total);
using AdvanceStateProc = OSErr (*)();
using DisplayPixelsProc = OSErr (*)(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                                    void* hdc);
using ColorServicesProc = OSErr (*)(ColorServicesInfo* info);
}

#pragma pack(push, 4)
// The host and the plug-in work on the same record in memory, so the order and width of the fields
// are a binary contract: adding, removing or resizing one shifts everything after it. The packing
// changes only where 8-byte pointers fall, since no other member needs more than 4-byte alignment.
struct FilterRecord {
    int32_t serialNumber;
    // beginRunState copies this pointer into the run context as hostAbort.
    AbortProc abortProc;
    ProgressProc progressProc;
    void* parameters;
    Point imageSize;
    int16_t planes;
    Rect filterRect;
    RGBColor background;
    RGBColor foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    // A request: set it before advanceState and leave it alone until captureBand has read it,
    // because the band takes its position in the image from this rectangle and its pixels from
    // inData.
    Rect inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    Rect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    // Together with inRowBytes it describes the buffer for inRect. A new request may change both,
    // which is why advance captures the band again after each call of advanceState.
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    Boolean isFloating;
    Boolean haveMask;
    Boolean autoMask;
    Rect maskRect;
    // Captured with maskRowBytes and maskRect in the same way as the input buffer, in the same
    // step.
    void* maskData;
    int32_t maskRowBytes;
    // Four bytes, of which beginRunState takes the first three; the same holds for foreColor.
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
    // May be null, in which case hostWindow returns no window.
    PlatformData* platformData;
    void* bufferProcs;
    void* resourceProcs;
    void* processEvent;
    // Takes the row before the column for the destination, as Point does, and the device context
    // as a plain void pointer.
    DisplayPixelsProc displayPixels;
    void* handleProcs;
    Boolean supportsDummyPlanes;
    Boolean supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    // Has no arguments: the host finds the rectangles and rates in the record, so they must be in
    // place before the call. When the pointer is null, advance returns -123 and leaves the band as
    // it was.
    AdvanceStateProc advanceState;
    Boolean supportsAbsolute;
    Boolean wantsAbsolute;
    void* getPropertyObsolete;
    Boolean cannotUndo;
    Boolean supportsPadding;
    // Signed and wider than a byte, so that one field can hold either a pad value from 0 to 255 or
    // one of the negative codes.
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    uint8_t samplingSupport;
    uint8_t reservedByte;
    // Image pixels per delivered sample in 16.16: 65536 is full size, 131072 takes every second
    // pixel and 32768 gives two samples for each pixel. advance sets it anew before each request.
    Fixed inputRate;
    // Kept equal to inputRate by advance, so that mask and input samples correspond.
    Fixed maskRate;
    // Can be null, as the tests' withoutColourServices makes it, so check it before calling.
    ColorServicesProc colorServices;
    // From here to outPostDummyPlanes run nineteen 16-bit fields, 38 bytes. The odd count leaves a
    // gap of two bytes before inColumnBytes.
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
    // Ends at 450 in a 32-bit build and 558 in a 64-bit one; two bytes of tail padding complete
    // the record.
    uint8_t reserved[46];
};

#pragma pack(pop)

// Selectors, result codes and image modes.
enum FilterSelector : int16_t {
    // The same six numbers as Selector in run/entry_support.h, so a change to one enum has to be
    // made in both.
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5,
};
// Host callbacks return OSErr, also 16 bits and signed, so these codes compare with their results
// directly.
constexpr int16_t noErr = 0;
constexpr int16_t userCanceledErr = -128;
constexpr int16_t filterBadParameters = -30100;
constexpr int16_t filterBadMode = -30101;
// Matches the 16-bit imageMode of FilterRecord and widens without change for the 32-bit one of
// PSPixelMap.
constexpr int16_t plugInModeRGBColor = 3;
// A value for the selector field of ColorServicesInfo, not for the entry's selector, which also
// has a 0 of its own.
constexpr int16_t plugIncolorServicesChooseColor = 0;
// inputPadding, outputPadding, maskPadding: 0 to 255 pad what lies outside
// the image with that value; the negative codes ask for other handling.
constexpr int16_t plugInWantsEdgeReplication = -1;
// The negative codes lie outside 0 to 255 and so cannot be mistaken for a pad value.
constexpr int16_t plugInDoesNotWantPadding = -2;
constexpr int16_t plugInWantsErrorOnBoundsException = -3;
constexpr int32_t kSimplePSMask = 0;

// The layout is the host's. Each offset is given for 32-bit builds (pointers
// of 4 bytes, decimal as the interface's tables give them) and for 64-bit ones
// (pointers of 8 bytes; the FilterRecord's in hexadecimal as a debugger shows them:
// abortProc 0x4, progressProc 0xC, hostProc 0x94, platformData 0xD8 and
// advanceState 0x118 are where a host built on the vendor's headers has them).
constexpr size_t at(size_t narrow, size_t wide) { return sizeof(void*) == 4 ? narrow : wide; }

// None of these holds a pointer, so one size serves both bitnesses.
static_assert(sizeof(Point) == 4 && sizeof(Rect) == 8 && sizeof(VRect) == 16 && sizeof(RGBColor) == 6);
// Guards against declaring hwnd as a real handle type, which would make this 8 bytes in a 64-bit
// build.
static_assert(sizeof(PlatformData) == 4);

// Five 4-byte fields make 20. With 8-byte pointers the fields take 28, rounded up to 32 by natural
// alignment; a 28 here would mean the record had been packed.
static_assert(sizeof(PSPixelMask) == at(20, 32));
static_assert(offsetof(PSPixelMask, maskData) == at(4, 8) && offsetof(PSPixelMask, rowBytes) == at(8, 16) &&
              offsetof(PSPixelMask, colBytes) == at(12, 20) && offsetof(PSPixelMask, maskDescription) == at(16, 24));

// Packed to 4 bytes, the 64-bit size would be 68 instead of 72, because the gap before baseAddr
// would close.
static_assert(sizeof(PSPixelMap) == at(56, 72));
static_assert(offsetof(PSPixelMap, bounds) == 4 && offsetof(PSPixelMap, imageMode) == 20 &&
              offsetof(PSPixelMap, rowBytes) == 24 && offsetof(PSPixelMap, colBytes) == 28 &&
              offsetof(PSPixelMap, planeBytes) == 32 && offsetof(PSPixelMap, baseAddr) == at(36, 40) &&
              offsetof(PSPixelMap, mat) == at(40, 48) && offsetof(PSPixelMap, masks) == at(44, 56) &&
              offsetof(PSPixelMap, maskPhaseRow) == at(48, 64) && offsetof(PSPixelMap, maskPhaseCol) == at(52, 68));

// Packed to 4 bytes, the 64-bit size would be 52 instead of 56, with both reserved space pointers
// and all that follows four bytes too early.
static_assert(sizeof(ColorServicesInfo) == at(36, 56));
static_assert(offsetof(ColorServicesInfo, selector) == 4 && offsetof(ColorServicesInfo, sourceSpace) == 6 &&
              offsetof(ColorServicesInfo, resultSpace) == 8 && offsetof(ColorServicesInfo, resultGamutBit) == 10 &&
              offsetof(ColorServicesInfo, resultInGamut) == 11 &&
              offsetof(ColorServicesInfo, reservedSourceSpaceInfo) == at(12, 16) &&
              offsetof(ColorServicesInfo, reservedResultSpaceInfo) == at(16, 24) &&
              offsetof(ColorServicesInfo, colorComponents) == at(20, 32) &&
              offsetof(ColorServicesInfo, reserved) == at(28, 40) &&
              offsetof(ColorServicesInfo, selectorParameter) == at(32, 48));

static_assert(sizeof(FilterRecord) == at(452, 560));
// A check for new entries: padding is the same in both bitnesses, so the wide offset exceeds the
// narrow one by 4 for each pointer placed before the field. Six pointers precede hostProc: 124 +
// 24 = 148, which is 0x94.
static_assert(offsetof(FilterRecord, serialNumber) == at(0, 0x0));
// Natural alignment would put this pointer at 8 in a 64-bit build; offset 4 shows that the packing
// is in force.
static_assert(offsetof(FilterRecord, abortProc) == at(4, 0x4));
static_assert(offsetof(FilterRecord, progressProc) == at(8, 0xC));
static_assert(offsetof(FilterRecord, parameters) == at(12, 0x14));
static_assert(offsetof(FilterRecord, imageSize) == at(16, 0x1C));
static_assert(offsetof(FilterRecord, planes) == at(20, 0x20));
static_assert(offsetof(FilterRecord, filterRect) == at(22, 0x22));
static_assert(offsetof(FilterRecord, background) == at(30, 0x2A));
static_assert(offsetof(FilterRecord, foreground) == at(36, 0x30));
// foreground ends at 42, so two bytes of padding come before this 4-byte field.
static_assert(offsetof(FilterRecord, maxSpace) == at(44, 0x38));
static_assert(offsetof(FilterRecord, bufferSpace) == at(48, 0x3C));
static_assert(offsetof(FilterRecord, inRect) == at(52, 0x40));
static_assert(offsetof(FilterRecord, inLoPlane) == at(60, 0x48));
static_assert(offsetof(FilterRecord, inHiPlane) == at(62, 0x4A));
static_assert(offsetof(FilterRecord, outRect) == at(64, 0x4C));
static_assert(offsetof(FilterRecord, outLoPlane) == at(72, 0x54));
static_assert(offsetof(FilterRecord, outHiPlane) == at(74, 0x56));
static_assert(offsetof(FilterRecord, inData) == at(76, 0x58));
static_assert(offsetof(FilterRecord, inRowBytes) == at(80, 0x60));
static_assert(offsetof(FilterRecord, outData) == at(84, 0x64));
static_assert(offsetof(FilterRecord, outRowBytes) == at(88, 0x6C));
static_assert(offsetof(FilterRecord, isFloating) == at(92, 0x70));
static_assert(offsetof(FilterRecord, haveMask) == at(93, 0x71));
static_assert(offsetof(FilterRecord, autoMask) == at(94, 0x72));
// The three Booleans end at 95, and Rect needs an even offset, hence one byte of padding.
static_assert(offsetof(FilterRecord, maskRect) == at(96, 0x74));
static_assert(offsetof(FilterRecord, maskData) == at(104, 0x7C));
static_assert(offsetof(FilterRecord, maskRowBytes) == at(108, 0x84));
static_assert(offsetof(FilterRecord, backColor) == at(112, 0x88));
static_assert(offsetof(FilterRecord, foreColor) == at(116, 0x8C));
static_assert(offsetof(FilterRecord, hostSig) == at(120, 0x90));
static_assert(offsetof(FilterRecord, hostProc) == at(124, 0x94));
static_assert(offsetof(FilterRecord, imageMode) == at(128, 0x9C));
static_assert(offsetof(FilterRecord, imageHRes) == at(132, 0xA0));
static_assert(offsetof(FilterRecord, imageVRes) == at(136, 0xA4));
static_assert(offsetof(FilterRecord, floatCoord) == at(140, 0xA8));
static_assert(offsetof(FilterRecord, wholeSize) == at(144, 0xAC));
static_assert(offsetof(FilterRecord, monitor) == at(148, 0xB0));
// The ten monitor words take 40 bytes: 148 + 40 = 188, and 0xB0 + 0x28 = 0xD8.
static_assert(offsetof(FilterRecord, platformData) == at(188, 0xD8));
static_assert(offsetof(FilterRecord, bufferProcs) == at(192, 0xE0));
static_assert(offsetof(FilterRecord, resourceProcs) == at(196, 0xE8));
static_assert(offsetof(FilterRecord, processEvent) == at(200, 0xF0));
static_assert(offsetof(FilterRecord, displayPixels) == at(204, 0xF8));
static_assert(offsetof(FilterRecord, handleProcs) == at(208, 0x100));
static_assert(offsetof(FilterRecord, supportsDummyPlanes) == at(212, 0x108));
static_assert(offsetof(FilterRecord, supportsAlternateLayouts) == at(213, 0x109));
static_assert(offsetof(FilterRecord, wantLayout) == at(214, 0x10A));
static_assert(offsetof(FilterRecord, filterCase) == at(216, 0x10C));
static_assert(offsetof(FilterRecord, dummyPlaneValue) == at(218, 0x10E));
static_assert(offsetof(FilterRecord, premiereHook) == at(220, 0x110));
static_assert(offsetof(FilterRecord, advanceState) == at(224, 0x118));
static_assert(offsetof(FilterRecord, supportsAbsolute) == at(228, 0x120));
static_assert(offsetof(FilterRecord, wantsAbsolute) == at(229, 0x121));
// 0x124 is 292, a multiple of 4 but not of 8, so a 64-bit build has an unaligned pointer here by
// design.
static_assert(offsetof(FilterRecord, getPropertyObsolete) == at(232, 0x124));
static_assert(offsetof(FilterRecord, cannotUndo) == at(236, 0x12C));
static_assert(offsetof(FilterRecord, supportsPadding) == at(237, 0x12D));
static_assert(offsetof(FilterRecord, inputPadding) == at(238, 0x12E));
static_assert(offsetof(FilterRecord, outputPadding) == at(240, 0x130));
static_assert(offsetof(FilterRecord, maskPadding) == at(242, 0x132));
static_assert(offsetof(FilterRecord, samplingSupport) == at(244, 0x134));
static_assert(offsetof(FilterRecord, reservedByte) == at(245, 0x135));
static_assert(offsetof(FilterRecord, inputRate) == at(248, 0x138));
static_assert(offsetof(FilterRecord, maskRate) == at(252, 0x13C));
static_assert(offsetof(FilterRecord, colorServices) == at(256, 0x140));
static_assert(offsetof(FilterRecord, inLayerPlanes) == at(260, 0x148));
static_assert(offsetof(FilterRecord, inTransparencyMask) == at(262, 0x14A));
static_assert(offsetof(FilterRecord, inLayerMasks) == at(264, 0x14C));
static_assert(offsetof(FilterRecord, inInvertedLayerMasks) == at(266, 0x14E));
static_assert(offsetof(FilterRecord, inNonLayerPlanes) == at(268, 0x150));
static_assert(offsetof(FilterRecord, outLayerPlanes) == at(270, 0x152));
static_assert(offsetof(FilterRecord, outTransparencyMask) == at(272, 0x154));
static_assert(offsetof(FilterRecord, outLayerMasks) == at(274, 0x156));
static_assert(offsetof(FilterRecord, outInvertedLayerMasks) == at(276, 0x158));
static_assert(offsetof(FilterRecord, outNonLayerPlanes) == at(278, 0x15A));
static_assert(offsetof(FilterRecord, absLayerPlanes) == at(280, 0x15C));
static_assert(offsetof(FilterRecord, absTransparencyMask) == at(282, 0x15E));
static_assert(offsetof(FilterRecord, absLayerMasks) == at(284, 0x160));
static_assert(offsetof(FilterRecord, absInvertedLayerMasks) == at(286, 0x162));
static_assert(offsetof(FilterRecord, absNonLayerPlanes) == at(288, 0x164));
static_assert(offsetof(FilterRecord, inPreDummyPlanes) == at(290, 0x166));
static_assert(offsetof(FilterRecord, inPostDummyPlanes) == at(292, 0x168));
static_assert(offsetof(FilterRecord, outPreDummyPlanes) == at(294, 0x16A));
static_assert(offsetof(FilterRecord, outPostDummyPlanes) == at(296, 0x16C));
static_assert(offsetof(FilterRecord, inColumnBytes) == at(300, 0x170));
static_assert(offsetof(FilterRecord, inPlaneBytes) == at(304, 0x174));
static_assert(offsetof(FilterRecord, outColumnBytes) == at(308, 0x178));
static_assert(offsetof(FilterRecord, outPlaneBytes) == at(312, 0x17C));
static_assert(offsetof(FilterRecord, imageServicesProcs) == at(316, 0x180));
static_assert(offsetof(FilterRecord, propertyProcs) == at(320, 0x188));
static_assert(offsetof(FilterRecord, inTileHeight) == at(324, 0x190));
static_assert(offsetof(FilterRecord, inTileWidth) == at(326, 0x192));
static_assert(offsetof(FilterRecord, inTileOrigin) == at(328, 0x194));
static_assert(offsetof(FilterRecord, absTileHeight) == at(332, 0x198));
static_assert(offsetof(FilterRecord, absTileWidth) == at(334, 0x19A));
static_assert(offsetof(FilterRecord, absTileOrigin) == at(336, 0x19C));
static_assert(offsetof(FilterRecord, outTileHeight) == at(340, 0x1A0));
static_assert(offsetof(FilterRecord, outTileWidth) == at(342, 0x1A2));
static_assert(offsetof(FilterRecord, outTileOrigin) == at(344, 0x1A4));
static_assert(offsetof(FilterRecord, maskTileHeight) == at(348, 0x1A8));
static_assert(offsetof(FilterRecord, maskTileWidth) == at(350, 0x1AA));
static_assert(offsetof(FilterRecord, maskTileOrigin) == at(352, 0x1AC));
static_assert(offsetof(FilterRecord, descriptorParameters) == at(356, 0x1B0));
static_assert(offsetof(FilterRecord, errorString) == at(360, 0x1B8));
static_assert(offsetof(FilterRecord, channelPortProcs) == at(364, 0x1C0));
static_assert(offsetof(FilterRecord, documentInfo) == at(368, 0x1C8));
static_assert(offsetof(FilterRecord, sSPBasic) == at(372, 0x1D0));
static_assert(offsetof(FilterRecord, plugInRef) == at(376, 0x1D8));
static_assert(offsetof(FilterRecord, depth) == at(380, 0x1E0));
// Another 8-byte pointer off its natural boundary: depth takes 0x1E0 to 0x1E3 and this follows at
// once.
static_assert(offsetof(FilterRecord, iCCprofileData) == at(384, 0x1E4));
static_assert(offsetof(FilterRecord, iCCprofileSize) == at(388, 0x1EC));
static_assert(offsetof(FilterRecord, canUseICCProfiles) == at(392, 0x1F0));
static_assert(offsetof(FilterRecord, hasImageScrap) == at(396, 0x1F4));
static_assert(offsetof(FilterRecord, bigDocumentData) == at(400, 0x1F8));
static_assert(offsetof(FilterRecord, reserved) == at(404, 0x200));

}  // namespace tessel
