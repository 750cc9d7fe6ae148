// The picture files of the Linux command line: every format written and read
// back, what the files hold as the libraries themselves read them (planes,
// metadata), the inputs only other programs write (16-bit, palette, GIF),
// and hostile files per decoder: cut short, huge header sizes, bombs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "cli/image_files.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Exercises loadImage, loadMask, saveImage and checkOutputPath on real files in one folder per
// process, which is created on demand and deleted by a global test environment. Round trips draw a
// picture, save it, inspect the file with the format's own library, then load it and compare
// pixels and metadata with a table row. Inputs that saveImage does not produce are written
// directly with libpng or giflib. Refusal tests patch the bytes of a valid file in memory, write
// them under a new name and expect a given message from loadImage.
fs::path workDir() {
    fs::path dir = fs::temp_directory_path() / ("tessel_image_files_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// The folder goes when the tests end.
class RemoveWorkDir : public testing::Environment {
public:
    void TearDown() override { fs::remove_all(workDir()); }
};
// Registration happens while globals are initialised, before the tests run. GoogleTest takes
// ownership of the environment and deletes it, so nothing here may.
testing::Environment* const kRemoveWorkDir = testing::AddGlobalTestEnvironment(new RemoveWorkDir);

// A file that cannot be opened gives an empty vector, not an error, so a missing file shows up
// later as a failed check on the bytes.
Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

enum class Kind { Rgb, Rgba, Grey, GreyAlpha };

// A picture with smooth and sharp parts: gradients, a checker block, a
// varying alpha; Grey has three equal planes, as a grey file comes in.
Image picture(Kind kind, int width = 48, int height = 32) {
    // Grey and GreyAlpha differ from Rgb and Rgba only in pixel values: the image still has 3 or 4
    // planes, and it is saveImage that finds out the planes are equal and stores fewer.
    const bool alpha = kind == Kind::Rgba || kind == Kind::GreyAlpha;
    Image image = Image::blank(width, height, alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            // At 48x32 this is the lower right corner, columns 31-47 and rows 21-31, in cells of
            // 2x2 pixels. At (32,22) the sum is 16 + 11 = 27, odd, so the pixel takes the checker
            // colour.
            const bool checker = x > 30 && y > 20 && ((x / 2 + y / 2) & 1);
            // The casts wrap on purpose-built larger sizes: at width 48 the ramp ends at 47 * 5 =
            // 235, while at width 64 it reaches 63 * 5 = 315 and is stored as 59.
            p[0] = uint8_t(checker ? 255 : x * 5);
            p[1] = uint8_t(checker ? 0 : y * 7);
            p[2] = uint8_t((x + y) * 3);
            // This has to follow the three assignments above, since it overwrites the green and
            // blue values with the finished red one.
            if (kind == Kind::Grey || kind == Kind::GreyAlpha) p[1] = p[2] = p[0];
            // Stays in range for the widths used here: column 47 gives 67 and column 63 gives 3.
            // From column 64 on it would wrap.
            if (alpha) p[3] = uint8_t(255 - x * 4);
        }
    return image;
}

// A profile the libraries accept for an RGB or grey picture: the header and
// one tag of varied bytes (libpng refuses an iCCP chunk that compresses to
// less than 92 bytes, as no real profile does).
Bytes iccProfile(const char* colourSpace) {
    // The colour space must be at least four characters long, padded with a space as in "RGB ",
    // because four bytes are copied from it without looking for the end.
    Bytes icc(400, 0);
    // The profile's own length, big-endian in bytes 0-3: 400 is 0x0190, so byte 2 is 1 and byte 3
    // is 0x90. It has to match the size of the vector.
    icc[2] = 400 >> 8;
    icc[3] = 400 & 255;
    icc[8] = 2;
    icc[9] = 0x10;
    std::memcpy(&icc[12], "mntr", 4);
    std::memcpy(&icc[16], colourSpace, 4);
    std::memcpy(&icc[20], "XYZ ", 4);
    std::memcpy(&icc[36], "acsp", 4);
    // The D50 white point as three big-endian 16.16 fixed-point numbers: 0xF6D6 / 65536 is about
    // 0.9642, then 1.0, then 0xD32D / 65536, about 0.8249.
    const uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
    std::memcpy(&icc[68], d50, 12);
    // A tag count of 1, then the tag's signature, offset and size. 144 + 256 = 400, so the tag
    // data ends exactly where the profile does.
    const uint8_t tag[16] = {0, 0, 0, 1, 'z', 'z', 'z', 'z', 0, 0, 0, 144, 0, 0, 1, 0};  // 256 bytes at 144
    std::memcpy(&icc[128], tag, 16);
    // A linear congruential generator with a fixed seed gives the same bytes on each run. Unsigned
    // arithmetic wraps without undefined behaviour, and the top byte is taken because the low bits
    // of such a generator repeat quickly. Bytes this varied hardly compress, which keeps the chunk
    // above libpng's minimum.
    uint32_t noise = 12345;
    for (size_t k = 144; k < icc.size(); ++k) icc[k] = uint8_t((noise = noise * 1103515245 + 12345) >> 24);
    return icc;
}

ImageMetadata sampleMetadata(const char* colourSpace = "RGB ") {
    ImageMetadata m;
    m.icc = iccProfile(colourSpace);
    // A complete little-endian TIFF block of 26 bytes: the header, a directory at offset 8 with
    // one entry (tag 0x0112, type SHORT, count 1, value 6) and a zero for "no next directory". It
    // carries no "Exif" prefix, so a loader must hand it back without one to compare equal.
    m.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 1, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};  // orientation 6
    m.comment = "made by the image files test";
    return m;
}

// How many planes the file stores, as its own library reads it.
int storedPlanes(const fs::path& path) {
    // Returns -1 for a file its library refuses and for an extension not handled here, which no
    // table row expects. The JPEG branch is different: the standard libjpeg error handler ends the
    // process on a fatal error, so it is meant for files just saved successfully.
    const Bytes bytes = readBytes(path);
    const std::string ext = path.extension().string();
    if (ext == ".png") {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return -1;
        // The format describes the file as stored, before any conversion: 1 for grey, 2 for grey
        // with alpha, 3 for RGB and 4 for RGBA.
        int planes = PNG_IMAGE_SAMPLE_CHANNELS(png.format);
        // Reading stops after the header, so the state that begin_read allocated has to be
        // released by hand.
        png_image_free(&png);
        return planes;
    }
    if (ext == ".jpg") {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr errors;
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        // libjpeg reads from this memory without copying it, so the bytes must outlive the
        // decompressor.
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        int planes = cinfo.num_components;
        jpeg_destroy_decompress(&cinfo);
        return planes;
    }
    if (ext == ".tif") {
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        if (!tif) return -1;
        uint16_t samples = 0;
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFClose(tif);
        return samples;
    }
    if (ext == ".webp") {
        WebPBitstreamFeatures f;
        if (WebPGetFeatures(bytes.data(), bytes.size(), &f) != VP8_STATUS_OK) return -1;
        // WebP has no grey layout, so the alpha flag alone decides. This is why the grey WebP row
        // expects 3 stored planes where the other formats have 1.
        return f.has_alpha ? 4 : 3;
    }
    return -1;
}

// The largest difference of any byte of two pictures of the same size.
int largestDifference(const Image& a, const Image& b) {
    int most = 0;
    // The loop runs over the size of the first picture and indexes both, so callers must have
    // checked width, height and planes beforehand. The bytes are promoted to int before the
    // subtraction, so the difference can go negative and abs works.
    for (size_t k = 0; k < a.pixels.size(); ++k) most = std::max(most, std::abs(a.pixels[k] - b.pixels[k]));
    return most;
}

// Used for lossy formats, where single pixels at sharp edges may be far off although the picture
// as a whole is close. It has the same precondition as largestDifference, and the picture must not
// be empty, as the sum is divided by its size.
double meanDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (size_t k = 0; k < a.pixels.size(); ++k) sum += std::abs(a.pixels[k] - b.pixels[k]);
    return sum / double(a.pixels.size());
}

// One row of the round trip table. storedPlanes and readPlanes differ where the loader widens a
// file: a grey PNG stores 1 plane and comes back as 3, and grey with alpha stores 2 and comes back
// as 4.
struct RoundTrip {
    const char* name;
    const char* extension;
    Kind kind;
    ImageWriteOptions options;
    int storedPlanes;  // as the format's library reads the file
    int readPlanes;    // as tessel reads it back
    double tolerance;  // largest byte difference (lossless 0), else the mean difference
    bool holdsIcc, holdsExif, holdsComment;
};

// Lets a table row start from the default options and change one field inside its initialiser. The
// parameter is a plain function pointer, so the lambdas passed in cannot capture anything.
ImageWriteOptions with(void (*change)(ImageWriteOptions&)) {
    ImageWriteOptions options;
    change(options);
    return options;
}

// The names serve as test names and file names, so they must be unique and made of letters, digits
// and underscores. The lossy rows have limits on the mean difference, widest at JPEG quality 20;
// the others must come back exact.
const RoundTrip kRoundTrips[] = {
    {"png_rgb", ".png", Kind::Rgb, {}, 3, 3, 0, true, true, true},
    {"png_rgba", ".png", Kind::Rgba, {}, 4, 4, 0, true, true, true},
    {"png_grey", ".png", Kind::Grey, {}, 1, 3, 0, false, true, true},
    {"png_grey_alpha", ".png", Kind::GreyAlpha, {}, 2, 4, 0, false, true, true},
    {"png_level_0", ".png", Kind::Rgb, with([](ImageWriteOptions& o) { o.compression = 0; }), 3, 3, 0, true, true,
     true},
    {"jpeg_rgb", ".jpg", Kind::Rgb, {}, 3, 3, 3.0, true, true, true},
    {"jpeg_rgba_drops_alpha", ".jpg", Kind::Rgba, {}, 3, 3, 3.0, true, true, true},
    {"jpeg_grey", ".jpg", Kind::Grey, {}, 1, 3, 2.0, false, true, true},
    {"jpeg_quality_20", ".jpg", Kind::Rgb, with([](ImageWriteOptions& o) { o.quality = 20; }), 3, 3, 12.0, true, true,
     true},
    {"tiff_lzw_rgb", ".tif", Kind::Rgb, {}, 3, 3, 0, true, false, true},
    {"tiff_none_rgba", ".tif", Kind::Rgba,
     with([](ImageWriteOptions& o) { o.tiffCompression = TiffCompression::None; }), 4, 4, 0, true, false, true},
    {"tiff_deflate_grey", ".tif", Kind::Grey,
     with([](ImageWriteOptions& o) { o.tiffCompression = TiffCompression::Deflate; }), 1, 3, 0, false, false, true},
    {"tiff_grey_alpha", ".tif", Kind::GreyAlpha, {}, 2, 4, 0, false, false, true},
    {"webp_lossy_rgb", ".webp", Kind::Rgb, {}, 3, 3, 8.0, true, true, false},
    {"webp_lossless_rgba", ".webp", Kind::Rgba, with([](ImageWriteOptions& o) { o.lossless = true; }), 4, 4, 0, true,
     true, false},
    {"webp_lossless_grey", ".webp", Kind::Grey, with([](ImageWriteOptions& o) { o.lossless = true; }), 3, 3, 0, true,
     true, false},
};

class ImageRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(ImageRoundTrip, WritesAndReadsBack) {
    const RoundTrip& row = GetParam();
    const Image image = picture(row.kind);
    Image expected = image;
    // Only a picture with alpha whose row expects 3 planes back gets here. The expected picture is
    // then the colour planes copied pixel by pixel, without blending the alpha in.
    if (row.readPlanes == 3 && image.planes == 4) {  // JPEG has no alpha
        expected = Image::blank(image.width, image.height, 3);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) std::memcpy(expected.at(x, y), image.at(x, y), 3);
    }
    const fs::path path = workDir() / (std::string(row.name) + row.extension);
    std::string error;
    // The profile fits the picture: a grey one for a grey picture.
    const bool grey = row.kind == Kind::Grey || row.kind == Kind::GreyAlpha;
    // The choice follows the planes in the file, not just the picture: grey JPEG stores 1 plane
    // and takes a GRAY profile, while grey WebP stores 3 and takes an RGB one.
    const ImageMetadata metadata = sampleMetadata(grey && row.storedPlanes <= 2 ? "GRAY" : "RGB ");
    ASSERT_TRUE(saveImage(path.c_str(), image, metadata, row.options, error)) << error;
    EXPECT_EQ(storedPlanes(path), row.storedPlanes);

    Image back;
    ImageMetadata got;
    std::vector<std::string> warnings;
    ASSERT_TRUE(loadImage(path.c_str(), ImageLimits{}, back, got, warnings, error)) << error;
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(back.width, image.width);
    ASSERT_EQ(back.height, image.height);
    // The size and plane checks are ASSERTs so that the test stops here on a mismatch. The
    // comparisons below would otherwise index past the end of the smaller picture.
    ASSERT_EQ(back.planes, row.readPlanes);
    if (row.tolerance == 0)
        EXPECT_EQ(largestDifference(back, expected), 0);
    else
        EXPECT_LE(meanDifference(back, expected), row.tolerance);
    EXPECT_EQ(got.icc == metadata.icc, row.holdsIcc || grey) << "the colour profile";
    // Both sides are booleans, so a false in the table is a check too: the test fails if a format
    // listed as not holding EXIF or a comment returns it intact.
    EXPECT_EQ(got.exif == metadata.exif, row.holdsExif) << "EXIF";
    EXPECT_EQ(got.comment == metadata.comment, row.holdsComment) << "the comment";

    // --strip: the same pixels without any of it.
    ImageWriteOptions strip = row.options;
    // The file is overwritten under the same name and loaded into the same variables. got still
    // holds the metadata of the first load, so the check below also needs loadImage to clear what
    // it does not find.
    strip.strip = true;
    ASSERT_TRUE(saveImage(path.c_str(), image, metadata, strip, error)) << error;
    ASSERT_TRUE(loadImage(path.c_str(), ImageLimits{}, back, got, warnings, error)) << error;
    EXPECT_TRUE(got.icc.empty() && got.exif.empty() && got.comment.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTrip>& row) { return std::string(row.param.name); });

TEST(ImageFiles, JpegChromaIsFullAtHighQualityAndHalvedBelow) {
    struct Case {
        int quality;
        // The luma sampling factor in both directions. Chroma has factor 1, so luma 1 means full
        // chroma resolution, and luma 2 means chroma halved across and down. Qualities 90 and 89
        // sit on either side of the switch.
        int lumaSampling;
    } cases[] = {{95, 1}, {90, 1}, {89, 2}, {50, 2}};
    for (const Case& c : cases) {
        const fs::path path = workDir() / "chroma.jpg";
        ImageWriteOptions options;
        options.quality = c.quality;
        std::string error;
        ASSERT_TRUE(saveImage(path.c_str(), picture(Kind::Rgb), ImageMetadata{}, options, error)) << error;
        const Bytes bytes = readBytes(path);
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr errors;
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo, TRUE);
        EXPECT_EQ(cinfo.comp_info[0].h_samp_factor, c.lumaSampling) << "quality " << c.quality;
        EXPECT_EQ(cinfo.comp_info[0].v_samp_factor, c.lumaSampling) << "quality " << c.quality;
        // Component 1 exists because the picture is in colour; a grey one would be stored with a
        // single component.
        EXPECT_EQ(cinfo.comp_info[1].h_samp_factor, 1);
        jpeg_destroy_decompress(&cinfo);
    }
}

// A PNG written by libpng's own simplified writer, in a format tessel never writes.
fs::path pngFromLibpng(const char* name, png_uint_32 format, const void* pixels, int width, int height,
                       const void* colourmap = nullptr, int colours = 0) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = format;
    png.colormap_entries = png_uint_32(colours);
    const fs::path path = workDir() / name;
    // The zeros ask for no conversion to 8 bits and for tightly packed rows. EXPECT is used since
    // ASSERT can only appear in a function returning void; a failure is reported and the path is
    // returned anyway.
    EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, colourmap)) << png.message;
    return path;
}

TEST(ImageFiles, SixteenBitPngIsReadAsItsHighBytesWithAWarning) {
    std::vector<uint16_t> pixels;
    // Twelve samples for 2x2 RGB pixels; the largest is 11 * 0x1357 + 0xFF = 54716, which still
    // fits in 16 bits. The low bytes tell cutting from rounding: the first sample, 0x00FF, has the
    // high byte 0, but scaled to 8 bits and rounded it would become 1.
    for (int k = 0; k < 4 * 3; ++k) pixels.push_back(uint16_t(k * 0x1357 + 0x00FF));
    const fs::path path = pngFromLibpng("sixteen.png", PNG_FORMAT_RGB | PNG_FORMAT_FLAG_LINEAR, pixels.data(), 2, 2);
    Image image;
    ImageMetadata metadata;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(loadImage(path.c_str(), ImageLimits{}, image, metadata, warnings, error)) << error;
    ASSERT_EQ(image.planes, 3);
    // The simplified writer stores linear values as they are given.
    for (size_t k = 0; k < pixels.size(); ++k) EXPECT_EQ(image.pixels[k], pixels[k] >> 8) << "byte " << k;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("sixteen.png' has 16 bits a channel"), std::string::npos) << warnings[0];
}

TEST(ImageFiles, PalettePngAndGreyAlphaPngComeInAsRgbAndRgba) {
    const uint8_t palette[] = {10, 20, 30, 200, 100, 0};
    const uint8_t indices[] = {0, 1, 1, 0};
    fs::path path = pngFromLibpng("palette.png", PNG_FORMAT_RGB | PNG_FORMAT_FLAG_COLORMAP, indices, 2, 2, palette, 2);
    Image image;
    std::string error;
    ASSERT_TRUE(loadImage(path.c_str(), ImageLimits{}, image, error)) << error;
    EXPECT_EQ(image.planes, 3);
    EXPECT_EQ(image.pixels, (Bytes{10, 20, 30, 200, 100, 0, 200, 100, 0, 10, 20, 30}));

    // Pairs of grey and alpha: the second pixel, 90 with alpha 128, must come in as 90, 90, 90,
    // 128.
    const uint8_t greyAlpha[] = {0, 255, 90, 128, 180, 0, 255, 7};
    path = pngFromLibpng("grey_alpha.png", PNG_FORMAT_GA, greyAlpha, 2, 2);
    ASSERT_TRUE(loadImage(path.c_str(), ImageLimits{}, image, error)) << error;
    EXPECT_EQ(image.planes, 4);
    EXPECT_EQ(image.pixels, (Bytes{0, 0, 0, 255, 90, 90, 90, 128, 180, 180, 180, 0, 255, 255, 255, 7}));
    // As a mask the grey plane alone.
    ASSERT_TRUE(loadMask(path.c_str(), ImageLimits{}, image, error)) << error;
    // The alpha plays no part in the mask: the third pixel is fully transparent and still gives
    // 180. The image variable is reused, so its earlier four planes must be replaced, too.
    EXPECT_EQ(image.pixels, (Bytes{0, 90, 180, 255}));
}

// A GIF of a 3x2 screen whose 2x1 frame sits at (1,1), colour 2 transparent.
fs::path gifFile(bool interlaced) {
    const fs::path path = workDir() / (interlaced ? "interlaced.gif" : "frame.gif");
    int code = 0;
    // The false lets giflib overwrite an existing file, which is needed because several tests call
    // this function for the same name.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &code);
    EXPECT_NE(gif, nullptr);
    GifColorType colours[4] = {{0, 0, 0}, {250, 10, 20}, {1, 2, 3}, {5, 6, 7}};
    // giflib takes colour maps whose size is a power of two. The map remains this function's to
    // free, after the file is closed.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
    GraphicsControlBlock control{};
    control.TransparentColor = 2;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    // A graphics control block applies to the image that follows it, so it has to be written
    // before the image descriptor for the transparency to take effect.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
    // Left 1, top 1, width 2, height 1. With a single row, interlacing changes the flag but not
    // the order of rows, so both variants must decode to the same picture.
    EGifPutImageDesc(gif, 1, 1, 2, 1, interlaced, nullptr);
    GifPixelType line[2] = {1, 2};
    EGifPutLine(gif, line, 2);
    EGifCloseFile(gif, &code);
    GifFreeMapObject(map);
    return path;
}

TEST(ImageFiles, GifFirstFrameOnItsScreenWithTransparency) {
    for (bool interlaced : {false, true}) {
        Image image;
        std::string error;
        ASSERT_TRUE(loadImage(gifFile(interlaced).c_str(), ImageLimits{}, image, error)) << error;
        ASSERT_EQ(image.planes, 4);
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        // Transparent black for the whole screen, both where the frame does not reach and at
        // (2,1), where the frame has the transparent colour. That pixel must not keep its palette
        // entry 1, 2, 3.
        Bytes expected(3 * 2 * 4, 0);
        const uint8_t red[] = {250, 10, 20, 255};
        // Pixel (1,1) on a screen 3 wide is number 4, so its four bytes start at 16.
        std::memcpy(&expected[(1 * 3 + 1) * 4], red, 4);
        EXPECT_EQ(image.pixels, expected);
    }
}

TEST(ImageFiles, MetadataTravelsFromJpegIntoPng) {
    const fs::path jpeg = workDir() / "with_metadata.jpg", png = workDir() / "from_jpeg.png";
    std::string error;
    const ImageMetadata metadata = sampleMetadata();
    ASSERT_TRUE(saveImage(jpeg.c_str(), picture(Kind::Rgb), metadata, ImageWriteOptions{}, error)) << error;
    Image image;
    ImageMetadata got;
    std::vector<std::string> warnings;
    ASSERT_TRUE(loadImage(jpeg.c_str(), ImageLimits{}, image, got, warnings, error)) << error;
    // Saves what was read from the JPEG, not the original metadata, so a loss in either format's
    // reader or writer shows up in the comparisons below.
    ASSERT_TRUE(saveImage(png.c_str(), image, got, ImageWriteOptions{}, error)) << error;
    ASSERT_TRUE(loadImage(png.c_str(), ImageLimits{}, image, got, warnings, error)) << error;
    EXPECT_EQ(got.icc, metadata.icc);
    EXPECT_EQ(got.exif, metadata.exif);
    EXPECT_EQ(got.comment, metadata.comment);
}

TEST(ImageFiles, ColourProfileKeepsAGreyResultInColour) {
    // A grey picture with an RGB profile stays RGB, so the profile stays valid.
    const fs::path path = workDir() / "grey_rgb_profile.png";
    std::string error;
    ASSERT_TRUE(saveImage(path.c_str(), picture(Kind::Grey), sampleMetadata("RGB "), ImageWriteOptions{}, error));
    // The same picture with a GRAY profile is stored with 1 plane, as the png_grey row checks; the
    // profile alone makes the difference.
    EXPECT_EQ(storedPlanes(path), 3);
}

TEST(ImageFiles, OutputExtensions) {
    struct Case {
        const char* path;
        bool taken;
    } cases[] = {{"a.png", true},  {"a.JPG", true},  {"a.jpeg", true},     {"dir.x/a.tif", true},  {"a.tiff", true},
                 {"a.webp", true}, {"a.bmp", true},  {"a.tga", true},      {"no_extension", true}, {"-", true},
                 {"a.gif", false}, {"a.xyz", false}, {"a.png.bak", false}, {"dir.png/a.x", false}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(checkOutputPath(c.path, error), c.taken) << c.path;
        if (!c.taken) {
            EXPECT_NE(error.find("OUT may end in .png, .jpg/.jpeg, .tif/.tiff, .webp, .bmp or .tga"), std::string::npos)
                << error;
        }
    }
    // saveImage refuses the same names and writes nothing.
    std::string error;
    const fs::path path = workDir() / "refused.gif";
    EXPECT_FALSE(saveImage(path.c_str(), picture(Kind::Rgb), error));
    EXPECT_FALSE(fs::exists(path));
}

// Hostile files, made from a valid file of each format.
using Patch = void (*)(Bytes&);

// Most significant byte first: 40000 is 0x9C40 and is written as 00 00 9C 40. The four bytes must
// already exist.
void setBe32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}

// The width follows the 8-byte signature and the 8 bytes of chunk length and type, hence 16. The
// header's checksum is not updated, so the rows using this expect the size message even though
// that checksum no longer matches.
void pngSize(Bytes& b, uint32_t width, uint32_t height) {
    setBe32(b, 16, width);
    setBe32(b, 20, height);
}

void jpegSize(Bytes& b, uint16_t width, uint16_t height) {
    // Looks for the first baseline, extended or progressive frame header. After the two marker
    // bytes come two of length and one of precision, so the height is at +5 and the width, stored
    // second, at +7. The loop bound keeps +8 inside the file.
    for (size_t k = 2; k + 9 < b.size(); ++k)
        if (b[k] == 0xFF && (b[k + 1] == 0xC0 || b[k + 1] == 0xC1 || b[k + 1] == 0xC2)) {
            b[k + 5] = uint8_t(height >> 8);
            b[k + 6] = uint8_t(height);
            b[k + 7] = uint8_t(width >> 8);
            b[k + 8] = uint8_t(width);
            return;
        }
    // Without this, a file left unpatched would load normally and the test would fail with no hint
    // of the reason.
    ADD_FAILURE() << "no frame header";
}

// The width and length tags of a little-endian TIFF's first directory.
void tiffSize(Bytes& b, uint32_t width, uint32_t height) {
    auto le16 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8); };
    // Bytes 4-7 hold the directory's offset. The directory is a 16-bit count followed by entries
    // of 12 bytes: tag, type, a 32-bit count and a 32-bit value at +8.
    size_t ifd = b[4] | b[5] << 8 | b[6] << 16 | size_t(b[7]) << 24;
    for (uint32_t k = 0, n = le16(ifd); k < n; ++k) {
        size_t at = ifd + 2 + k * 12;
        uint32_t tag = le16(at), v = tag == 256 ? width : height;
        if (tag != 256 && tag != 257) continue;
        // The value is written as four bytes, so the type is set to match, whatever width the
        // entry had before. The count is left as it is.
        b[at + 2] = 4;  // LONG
        b[at + 3] = 0;
        for (int i = 0; i < 4; ++i) b[at + 8 + size_t(i)] = uint8_t(v >> (8 * i));
    }
}

// A lossless WebP (VP8L): 14 bits each of width - 1 and height - 1 at byte 21.
void webpSize(Bytes& b, uint32_t width, uint32_t height) {
    // The two sizes fill 28 bits; the upper four, the alpha flag and the version, are kept from
    // the old byte 24. The largest size is 16384, stored as 16383, which is why the bomb row uses
    // it. A size of 0 would underflow and spill into the neighbouring bits.
    uint32_t bits = (width - 1) | (height - 1) << 14 | uint32_t(b[24] & 0xF0) << 24;
    for (int i = 0; i < 4; ++i) b[21 + size_t(i)] = uint8_t(bits >> (8 * i));
}

// The little-endian screen size after the 6-byte signature. The frame's own size and position are
// not touched.
void gifSize(Bytes& b, uint16_t width, uint16_t height) {
    b[6] = uint8_t(width);
    b[7] = uint8_t(width >> 8);
    b[8] = uint8_t(height);
    b[9] = uint8_t(height >> 8);
}

void cutInHalf(Bytes& b) { b.resize(b.size() / 2); }

struct Hostile {
    const char* name;
    const char* extension;  // of the valid file it is made from
    Patch patch;
    const char* message;  // a part of the refusal
};

// The wide rows exceed the limit on one side while their pixel count stays small: 40000 by 1 is
// just 40000 pixels. The bomb rows with 30000 on each side pass that check, and it is their
// product of 900000000 that must be refused. In gif_frame_outside the screen shrinks to 2x2 while
// the frame still starts at column 1 and is 2 wide, so it reaches one column too far.
const Hostile kHostile[] = {
    {"png_cut", ".png", cutInHalf, "' is truncated: the PNG data ends inside its IDAT chunk"},
    {"png_wide", ".png", [](Bytes& b) { pngSize(b, 40000, 1); }, "the host interface takes at most 32767"},
    {"png_bomb", ".png", [](Bytes& b) { pngSize(b, 30000, 30000); }, "900000000 in all, more than the limit"},
    {"png_bad_crc", ".png", [](Bytes& b) { b[b.size() - 20] ^= 0xFF; }, "cannot decode the PNG data of"},
    {"jpeg_cut", ".jpg", cutInHalf, "' is truncated: the JPEG data ends before its end-of-image marker"},
    {"jpeg_wide", ".jpg", [](Bytes& b) { jpegSize(b, 40000, 8); }, "the host interface takes at most 32767"},
    {"jpeg_bomb", ".jpg", [](Bytes& b) { jpegSize(b, 30000, 30000); }, "900000000 in all, more than the limit"},
    {"jpeg_no_width", ".jpg", [](Bytes& b) { jpegSize(b, 0, 8); }, "has no pixels: its header declares 0x8"},
    {"tiff_cut", ".tif", cutInHalf, "' is truncated: the TIFF data ends before its first directory"},
    {"tiff_cut_strips", ".tif",
     [](Bytes& b) {
         // 360 bytes of pixels gone, the directory's offset moved with it.
         uint32_t ifd = uint32_t(b[4] | b[5] << 8 | b[6] << 16) - 360;
         // The picture is stored uncompressed, so these bytes are pixels behind the 8-byte header.
         // The strip offsets and lengths inside the directory keep their old values and no longer
         // fit the shortened data.
         b.erase(b.begin() + 40, b.begin() + 400);
         for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = uint8_t(ifd >> (8 * i));
     },
     "cannot decode the TIFF data of"},
    {"tiff_wide", ".tif", [](Bytes& b) { tiffSize(b, 40000, 2); }, "the host interface takes at most 32767"},
    {"tiff_bomb", ".tif", [](Bytes& b) { tiffSize(b, 30000, 30000); }, "900000000 in all, more than the limit"},
    {"tiff_packbits", ".tif",
     [](Bytes& b) {
         // Two bytes of the offset are enough, as the uncompressed pixels take 64 * 48 * 3 = 9216
         // bytes. The loop finds tag 0x0103, the compression, and sets its value to 0x8005, which
         // is 32773.
         size_t ifd = b[4] | b[5] << 8;
         for (size_t k = 0, n = b[ifd]; k < n; ++k)
             if (b[ifd + 2 + k * 12] == 3 && b[ifd + 3 + k * 12] == 1)
                 b[ifd + 10 + k * 12] = 0x05, b[ifd + 11 + k * 12] = 0x80;
     },
     "it is a TIFF file with PackBits compression (type 32773); tessel reads 8-bit grey, RGB and RGBA TIFF"},
    {"webp_cut", ".webp", cutInHalf, "' is truncated: its RIFF header declares"},
    {"webp_bomb", ".webp", [](Bytes& b) { webpSize(b, 16384, 16384); }, "268435456 in all, more than the limit"},
    {"webp_corrupt", ".webp",
     [](Bytes& b) {
         // Starts behind the size bits in bytes 21-24, so the header still declares a valid
         // picture and the failure comes from the decoding itself.
         for (size_t k = 30; k < b.size(); ++k) b[k] = 0xA5;
     },
     "cannot decode the WebP data of"},
    {"gif_cut", ".gif", [](Bytes& b) { b.erase(b.end() - 12, b.end()); }, "cannot decode the GIF data of"},
    {"gif_wide", ".gif", [](Bytes& b) { gifSize(b, 40000, 2); }, "the host interface takes at most 32767"},
    {"gif_bomb", ".gif", [](Bytes& b) { gifSize(b, 30000, 30000); }, "900000000 in all, more than the limit"},
    {"gif_frame_outside", ".gif", [](Bytes& b) { gifSize(b, 2, 2); }, "its first frame does not lie inside its 2x2"},
};

Bytes validFile(const char* extension) {
    // saveImage refuses .gif names, so the GIF comes from giflib.
    if (std::strcmp(extension, ".gif") == 0) return readBytes(gifFile(false));
    const fs::path path = workDir() / (std::string("valid") + extension);
    ImageWriteOptions options;
    options.lossless = true;  // VP8L, whose size bits webpSize knows
    options.tiffCompression = TiffCompression::None;
    std::string error;
    // No metadata is passed, which keeps the WebP file in its simple layout, without the extended
    // header that would move the size bits away from byte 21.
    EXPECT_TRUE(saveImage(path.c_str(), picture(Kind::Rgb, 64, 48), ImageMetadata{}, options, error)) << error;
    return readBytes(path);
}

class HostileImage : public testing::TestWithParam<Hostile> {};

TEST_P(HostileImage, IsRefusedWithAMessage) {
    const Hostile& row = GetParam();
    Bytes bytes = validFile(row.extension);
    row.patch(bytes);
    const fs::path path = workDir() / (std::string(row.name) + row.extension);
    writeBytes(path, bytes);
    Image image;
    std::string error;
    EXPECT_FALSE(loadImage(path.c_str(), ImageLimits{}, image, error));
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
    // Besides its reason, each refusal must name the file, so that a user who passes several can
    // tell which one was meant.
    EXPECT_NE(error.find(path.filename().string()), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Decoders, HostileImage, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& row) { return std::string(row.param.name); });

TEST(ImageFiles, MaxPixelsHoldsForEveryFormat) {
    for (const char* extension : {".png", ".jpg", ".tif", ".webp", ".gif"}) {
        const Bytes bytes = validFile(extension);
        const fs::path path = workDir() / (std::string("limit") + extension);
        writeBytes(path, bytes);
        Image image;
        std::string error;
        // The GIF counts by its 3x2 screen, 6 pixels, not by its 2x1 frame. The limit is
        // inclusive: 3072 pixels pass a limit of 3072 and fail one of 3071.
        const int64_t pixels = std::strcmp(extension, ".gif") == 0 ? 6 : 64 * 48;
        EXPECT_TRUE(loadImage(path.c_str(), ImageLimits{pixels}, image, error)) << extension << ": " << error;
        EXPECT_FALSE(loadImage(path.c_str(), ImageLimits{pixels - 1}, image, error)) << extension;
        EXPECT_NE(error.find("more than the limit of " + std::to_string(pixels - 1)), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace tessel
