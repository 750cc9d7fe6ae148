// What the in-memory host serves: requests at several input rates, padding
// and edge replication, the mask at its own rate, which output goes back
// into the picture, and which requests it serves from the pictures
// themselves.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/memory/memory_host.h"

namespace tessel {
namespace {

// Pixel (x, y) is (3x + 1, 5y + 2, x ^ y): distinct along both axes.
uint8_t expectedChannel(int32_t x, int32_t y, int32_t plane) {
    // Nothing wraps in the pictures used here, at most 40 x 30: the largest values are 3 * 39 + 1
    // = 118 and 5 * 29 + 2 = 147. A pixel fetched from the wrong column or row therefore shows up
    // in the first two planes.
    switch (plane) {
    case 0: return static_cast<uint8_t>(3 * x + 1);
    case 1: return static_cast<uint8_t>(5 * y + 2);
    default: return static_cast<uint8_t>(x ^ y);
    }
}

Image patternImage(int32_t width, int32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.planes = 3;
    image.pixels.resize(size_t(width * height * 3));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t p = 0; p < 3; ++p) image.at(x, y)[p] = expectedChannel(x, y, p);
    return image;
}

// The image index a scaled index shows, worked out in floating point.
int32_t sampleOf(int32_t i, Fixed rate) { return int32_t(std::floor(double(i) * double(rate) / 65536.0)); }

// Rectangles are written top, left, bottom, right, in scaled coordinates.
struct RateCase {
    const char* name;
    Fixed rate;
    Rect request;
    Rect served;  // clipped to the scaled picture of 40 x 30
};

TEST(MemoryHost, ServesEveryRateBySamplingTheImage) {
    // The scaled picture ends at the image size divided by the rate, rounded up. At 1:3, 30 rows
    // give 10 and 40 columns give 14 (13.3 rounded up), so a request for 11 rows is cut to 10.
    // 65536 / 3 truncates to 21845, slightly below a third, which makes the 3:1 picture 91 x 121
    // rather than 90 x 120. At 2 * 65537 the excess is too small to move any sample of a picture
    // this size.
    const RateCase cases[] = {
        {"1:1", 65536, {3, 4, 20, 30}, {3, 4, 20, 30}},
        {"1:2", 2 * 65536, {0, 0, 15, 20}, {0, 0, 15, 20}},
        {"1:2 clipped", 2 * 65536, {10, 12, 40, 40}, {10, 12, 15, 20}},
        {"1:3", 3 * 65536, {0, 0, 11, 14}, {0, 0, 10, 14}},
        {"2:1", 65536 / 2, {5, 7, 60, 80}, {5, 7, 60, 80}},
        {"3:1", 65536 / 3, {0, 100, 91, 121}, {0, 100, 91, 121}},
        {"3:1 clipped", 65536 / 3, {85, 115, 100, 130}, {85, 115, 91, 121}},
        {"1:2 PhotoPaint", 2 * 65537, {0, 0, 15, 20}, {0, 0, 15, 20}},
    };
    Image source = patternImage(40, 30);
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts equal to the source, so both bands must show the same pixels; the memcmp at the
        // end relies on it.
        Image output = source;
        MemoryHost host(source, output, MemoryHostSetup{});
        FilterRecord& rec = host.record();
        rec.inputRate = rec.maskRate = c.rate;
        // The same rectangle for both sides lets the 1:1 case qualify for direct serving, as the
        // default selection is the whole picture.
        rec.inRect = rec.outRect = c.request;
        ASSERT_EQ(rec.advanceState(), noErr);
        int32_t w = c.served.right - c.served.left, h = c.served.bottom - c.served.top;
        // A 1:1 request inside the picture is served from it, rows as long as the picture's.
        const int32_t rowBytes = c.rate == 65536 ? 40 * 3 : w * 3;
        ASSERT_EQ(rec.inRowBytes, rowBytes);
        ASSERT_EQ(rec.outRowBytes, rowBytes);
        auto* in = static_cast<const uint8_t*>(rec.inData);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t p = 0; p < 3; ++p) {
                    // Position (x, y) in the band is scaled pixel (left + x, top + y). In the
                    // clipped 1:2 case the first one, column 12 and row 10, shows image pixel (24,
                    // 20).
                    int32_t ix = sampleOf(c.served.left + x, c.rate), iy = sampleOf(c.served.top + y, c.rate);
                    ASSERT_EQ(in[y * rec.inRowBytes + x * 3 + p], expectedChannel(ix, iy, p))
                        << "scaled (" << c.served.left + x << ", " << c.served.top + y << ") plane " << p;
                }
        // Compares only the w * 3 bytes of the request in each row, since a row served from the
        // picture runs on past it.
        for (int32_t y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const uint8_t*>(rec.inData) + y * rowBytes,
                                  static_cast<const uint8_t*>(rec.outData) + y * rowBytes, size_t(w * 3)),
                      0);
    }
}

TEST(MemoryHost, PadsOrReplicatesWhatLiesOutsideWhenAsked) {
    Image source = patternImage(10, 8);
    Image output = source;
    // The output rectangle is left empty throughout this test, so each request is copied into a
    // band.
    MemoryHost host(source, output, MemoryHostSetup{});
    FilterRecord& rec = host.record();
    rec.inRect = Rect{-2, 6, 10, 14};  // 8 x 12, overlapping the right and both vertical edges

    // A value from 0 to 255 asks for padding with that byte and keeps the request whole, so rows
    // stay 8 pixels long although only 4 columns exist.
    rec.inputPadding = 255;
    ASSERT_EQ(rec.advanceState(), noErr);
    ASSERT_EQ(rec.inRowBytes, 8 * 3);
    auto* padded = static_cast<const uint8_t*>(rec.inData);
    for (int32_t y = -2; y < 10; ++y)
        for (int32_t x = 6; x < 14; ++x) {
            // The band starts at the request's corner (6, -2), so image pixel (9, 0) lies at 2 *
            // 24 + 3 * 3 = 57 bytes.
            const uint8_t* px = padded + (y + 2) * rec.inRowBytes + (x - 6) * 3;
            // The left edge needs no test, as the request starts at column 6.
            bool inside = y >= 0 && y < 8 && x < 10;
            EXPECT_EQ(px[0], inside ? expectedChannel(x, y, 0) : 255) << x << "," << y;
        }

    rec.inputPadding = plugInWantsEdgeReplication;
    ASSERT_EQ(rec.advanceState(), noErr);
    auto* replicated = static_cast<const uint8_t*>(rec.inData);
    // Column 13 is clamped to 9 and row -2 to 0, so the first two planes must be 28 and 2.
    const uint8_t* corner = replicated + 0 * rec.inRowBytes + 7 * 3;  // request (13, -2) shows image (9, 0)
    EXPECT_EQ(corner[0], expectedChannel(9, 0, 0));
    EXPECT_EQ(corner[1], expectedChannel(9, 0, 1));

    rec.inputPadding = plugInDoesNotWantPadding;
    ASSERT_EQ(rec.advanceState(), noErr);
    EXPECT_EQ(rec.inRowBytes, 4 * 3);  // clipped to columns 6 to 9
}

TEST(MemoryHost, ServesTheMaskAtItsRateInsideTheSelection) {
    Image source = patternImage(20, 20);
    Image output = source;
    Image mask;
    mask.width = 8;
    mask.height = 6;
    mask.planes = 1;
    // Values run from 0 to 235 without wrapping, so each mask pixel can be told from the others.
    for (int32_t i = 0; i < 48; ++i) mask.pixels.push_back(static_cast<uint8_t>(i * 5));
    MemoryHostSetup setup;
    // Rows 4 to 9 and columns 2 to 9: 6 x 8, the size of the mask, whose pixel (0, 0) lies on the
    // selection's corner.
    setup.selection = Rect{4, 2, 10, 10};
    setup.mask = &mask;
    MemoryHost host(source, output, setup);
    FilterRecord& rec = host.record();
    rec.maskRate = 65536 / 2;  // 2:1: the selection is rows 8 to 19, columns 4 to 19 scaled
    // Larger than the scaled selection on each side, so the band must come back clipped to it.
    rec.maskRect = Rect{0, 0, 40, 40};
    ASSERT_EQ(rec.advanceState(), noErr);
    // One plane, so the row bytes equal the 16 columns left after clipping.
    ASSERT_EQ(rec.maskRowBytes, 16);
    auto* m = static_cast<const uint8_t*>(rec.maskData);
    // Each mask pixel fills a 2 x 2 block: band row 3, column 5 shows mask row 1, column 2, which
    // is index 10 and value 50.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(m[y * 16 + x], mask.pixels[size_t((y / 2) * 8 + x / 2)]) << x << "," << y;
}

TEST(MemoryHost, TakesBackOnlyOneToOneOutputInsideTheSelection) {
    Image source = patternImage(12, 10);
    Image output = source;
    MemoryHostSetup setup;
    setup.selection = Rect{2, 2, 8, 8};
    MemoryHost host(source, output, setup);
    FilterRecord& rec = host.record();
    // Reads the record anew at each call, because every advanceState may hand out another buffer.
    // Filling whole rows fits the band, as neither output rectangle here is clipped. The value 0
    // never occurs in plane 0 of the pattern, which is 3x + 1, so a written pixel is unmistakable.
    auto fillOut = [&rec] {
        int32_t rows = rec.outRect.bottom - rec.outRect.top;
        std::memset(rec.outData, 0, size_t(rec.outRowBytes * rows));
    };

    // The zeros written into this preview must be dropped by the next advanceState; if they were
    // taken back, they would land in rows 0 to 4 and columns 0 to 5.
    rec.inputRate = 2 * 65536;  // a preview at 1:2 writes nothing back
    rec.outRect = Rect{0, 0, 5, 6};
    ASSERT_EQ(rec.advanceState(), noErr);
    fillOut();
    rec.inputRate = 65536;
    // Reaches beyond the selection, so it is served as a copy and cut to the selection when it is
    // taken back.
    rec.outRect = Rect{0, 0, 10, 12};  // the whole picture: only the selection comes back
    ASSERT_EQ(rec.advanceState(), noErr);
    fillOut();
    // No further request follows, so only this call brings the last band into the picture.
    host.finish();
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            // Inside the selection the zeros must have arrived; outside it the original pattern
            // must survive even though the band there was zeroed too.
            bool selected = y >= 2 && y < 8 && x >= 2 && x < 8;
            EXPECT_EQ(output.at(x, y)[0], selected ? 0 : expectedChannel(x, y, 0)) << x << "," << y;
        }
}

struct DirectCase {
    const char* name;
    Rect selection;  // empty: the whole picture of 12 x 10
    Fixed rate;
    Rect in, out;
    // Set as the output padding as well.
    int16_t inputPadding;
    bool sameImage;  // the output is the source itself
    bool copyBands;
    bool direct;  // served by pointers into the pictures
};

// The end is exclusive, and a null pointer, as handed out for an empty output, counts as outside.
bool pointsInto(const void* p, const Image& image) {
    auto* b = static_cast<const uint8_t*>(p);
    return b >= image.pixels.data() && b < image.pixels.data() + image.pixels.size();
}

// Whether inData shows the pattern over r, rows inRowBytes apart.
testing::AssertionResult showsThePattern(const FilterRecord& rec, const Rect& r) {
    // inData must stand at the top left pixel of r, and r must lie inside the picture, because the
    // pattern is checked at r's own coordinates.
    auto* in = static_cast<const uint8_t*>(rec.inData);
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            for (int32_t p = 0; p < 3; ++p)
                if (in[(y - r.top) * rec.inRowBytes + (x - r.left) * 3 + p] != expectedChannel(x, y, p))
                    return testing::AssertionFailure() << "pixel " << x << "," << y << " plane " << p;
    return testing::AssertionSuccess();
}

// Each request once, 7 written over its whole output, then the end: the
// picture must come out as a copying host leaves it, whichever way the
// request was served.
TEST(MemoryHost, ServesFromThePicturesOnlyWhereThatIsWhatACopyGives) {
    const int16_t none = plugInDoesNotWantPadding;
    // Most of the copied cases break one condition of direct serving each. Padding alone does not:
    // the whole picture with padding 255 is still served directly, as nothing lies outside to be
    // padded. A rate of 65537 is not the unit rate and is copied, yet over 12 x 10 it samples each
    // pixel at its own index (11 * 65537 / 65536 is still 11 rounded down), so its output is taken
    // back.
    const DirectCase cases[] = {
        {"1:1 inside", {}, 65536, {2, 3, 8, 11}, {2, 3, 8, 11}, none, false, false, true},
        {"1:1, input wider than the output, inside the selection",
         {2, 2, 8, 10},
         65536,
         {1, 0, 9, 12},
         {2, 2, 8, 10},
         none,
         false,
         false,
         true},
        {"the whole picture", {}, 65536, {0, 0, 10, 12}, {0, 0, 10, 12}, 255, false, false, true},
        {"input padded beyond the picture", {}, 65536, {-1, 0, 5, 12}, {0, 0, 4, 12}, 255, false, false, false},
        {"input replicated beyond the picture",
         {},
         65536,
         {0, -2, 4, 14},
         {0, 0, 4, 12},
         plugInWantsEdgeReplication,
         false,
         false,
         false},
        {"output beyond the selection",
         {2, 2, 8, 10},
         65536,
         {0, 0, 10, 12},
         {0, 0, 10, 12},
         none,
         false,
         false,
         false},
        {"1:2", {}, 2 * 65536, {0, 0, 5, 6}, {0, 0, 5, 6}, none, false, false, false},
        {"PhotoPaint's 1:1", {}, 65537, {0, 0, 5, 6}, {0, 0, 5, 6}, none, false, false, false},
        {"2:1", {}, 65536 / 2, {0, 0, 5, 6}, {0, 0, 5, 6}, none, false, false, false},
        {"source and output the same picture", {}, 65536, {2, 3, 8, 11}, {2, 3, 8, 11}, none, true, false, false},
        {"empty output", {}, 65536, {2, 3, 8, 11}, {4, 4, 4, 9}, none, false, false, false},
        {"copyBands", {}, 65536, {2, 3, 8, 11}, {2, 3, 8, 11}, none, false, true, false},
    };
    const Image pattern = patternImage(12, 10);
    for (const DirectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture after the request, served as the case says or copied.
        auto serve = [&](bool copyBands, bool checkServed) {
            // Fresh pictures for each run, so that what one run writes cannot reach the other.
            Image source = pattern;
            Image separate = pattern;
            // With one picture on both sides, writing the output would change what the input
            // shows, so such a request has to be copied.
            Image& output = c.sameImage ? source : separate;
            MemoryHostSetup setup;
            setup.selection = c.selection;
            // Uses the argument rather than the case's own flag, so that the second run can force
            // copying.
            setup.copyBands = copyBands;
            MemoryHost host(source, output, setup);
            FilterRecord& rec = host.record();
            rec.inputRate = rec.maskRate = c.rate;
            rec.inputPadding = rec.outputPadding = c.inputPadding;
            rec.inRect = c.in;
            rec.outRect = c.out;
            EXPECT_EQ(rec.advanceState(), noErr);
            // Skipped in the reference run, which copies whatever the case says.
            if (checkServed) {
                EXPECT_EQ(host.directServes(), c.direct ? 1 : 0);
                EXPECT_EQ(pointsInto(rec.inData, source), c.direct);
                EXPECT_EQ(pointsInto(rec.outData, output), c.direct);
            }
            // The rows step by the picture's 36 bytes even when the request is narrower, such as 8
            // columns or 24 bytes.
            if (c.direct && checkServed) {
                EXPECT_EQ(rec.inRowBytes, 12 * 3);
                EXPECT_EQ(rec.outRowBytes, 12 * 3);
                EXPECT_TRUE(showsThePattern(rec, c.in));
            }
            // Taken from the request itself, which is valid because no output rectangle in the
            // table reaches outside its scaled picture.
            int32_t rows = c.out.bottom - c.out.top, columns = c.out.right - c.out.left;
            auto* out = static_cast<uint8_t*>(rec.outData);
            // Steps by outRowBytes but fills only the requested columns; in a directly served
            // picture the rest of the row is live pixels. For the empty output the loop does not
            // run, so the null pointer is never used.
            for (int32_t y = 0; y < rows && columns > 0; ++y)
                std::memset(out + y * rec.outRowBytes, 7, size_t(columns * 3));
            // Takes back a copied 1:1 band; after direct serving the picture already holds the
            // result and this changes nothing.
            host.finish();
            // Returned by value, so the pixels are copied out before the local pictures are
            // destroyed.
            return output.pixels;
        };
        std::vector<uint8_t> served = serve(c.copyBands, true);
        // The same request forced through band buffers gives the expected picture. For the 1:2 and
        // 2:1 cases that is the untouched pattern, since a preview is not taken back.
        EXPECT_EQ(served, serve(true, false));
    }
}

}  // namespace
}  // namespace tessel
