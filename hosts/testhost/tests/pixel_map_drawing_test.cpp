// displayPixels' drawing: pixel maps of every layout the interface allows,
// clipping, the mask's blend, and pixels that really land in a device
// context at the destination given.
#include <gtest/gtest.h>

#include "hosts/testhost/pixel_map_drawing.h"

namespace tessel::testhost {
namespace {

uint32_t bgr(int r, int g, int b) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16; }

// A 4 x 3 picture at bounds (10, 20): pixel (x, y) is (x, 10 + y, 100 + x + y),
// stored interleaved or as planes.
struct Picture {
    std::vector<uint8_t> bytes;
    PSPixelMap map{};
    Picture(bool planar) : bytes(36) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                uint8_t v[3] = {uint8_t(x), uint8_t(10 + y), uint8_t(100 + x + y)};
                for (int p = 0; p < 3; ++p) bytes[planar ? p * 12 + y * 4 + x : y * 12 + x * 3 + p] = v[p];
            }
        map = PSPixelMap{1,
                         {10, 20, 13, 24},
                         plugInModeRGBColor,
                         planar ? 4 : 12,
                         planar ? 1 : 3,
                         planar ? 12 : 1,
                         bytes.data(),
                         nullptr,
                         nullptr,
                         0,
                         0};
    }
};

TEST(PixelMapDrawing, ReadsEveryLayoutAndClipsToTheBounds) {
    for (bool planar : {false, true}) {
        SCOPED_TRACE(planar ? "planar" : "interleaved");
        Picture picture(planar);
        std::vector<uint32_t> out;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(pixelMapToBgr(picture.map, VRect{11, 22, 20, 30}, out, w, h));
        ASSERT_EQ(w, 2);
        ASSERT_EQ(h, 2);
        EXPECT_EQ(out[0], bgr(2, 11, 103));
        EXPECT_EQ(out[3], bgr(3, 12, 105));
    }
}

TEST(PixelMapDrawing, BlendsByTheMaskOverACheckerboard) {
    Picture picture(false);
    uint8_t alpha[12] = {255, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PSPixelMask mask{nullptr, alpha, 4, 1, kSimplePSMask};
    picture.map.masks = &mask;
    std::vector<uint32_t> out;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(pixelMapToBgr(picture.map, picture.map.bounds, out, w, h));
    EXPECT_EQ(out[0], bgr(0, 10, 100));     // opaque
    EXPECT_EQ(out[1], bgr(204, 204, 204));  // clear: the backdrop (square (2, 1) of 8-pixel squares is grey)
    EXPECT_EQ(out[2], bgr(103, 107, 153));  // half: (v * 128 + 204 * 127 + 127) / 255 for v = 2, 10, 102
}

TEST(PixelMapDrawing, DrawsIntoTheDeviceContextAtTheDestination) {
    Picture picture(false);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bitmap && bits);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ASSERT_TRUE(drawPixelMap(picture.map, picture.map.bounds, 2, 3, dc));
    GdiFlush();
    auto* pixels = static_cast<const uint32_t*>(bits);
    EXPECT_EQ(pixels[2 * 8 + 3] & 0xFFFFFF, bgr(0, 10, 100));
    EXPECT_EQ(pixels[4 * 8 + 6] & 0xFFFFFF, bgr(3, 12, 105));
    EXPECT_EQ(pixels[2 * 8 + 2] & 0xFFFFFF, 0u);  // left of the destination: untouched
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
}  // namespace tessel::testhost
