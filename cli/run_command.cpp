// tessel run FILTER IN OUT [options]: compiles a filter source and applies it
// to an image through the run driver, with this program as the host.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
// The Microsoft C runtime has these two under underscored names; mapping them lets the terminal
// checks further down be written once for both platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "cli/batch_interrupt.h"
#include "cli/batch_run.h"
#include "cli/commands.h"
#include "cli/console_messages.h"
#include "cli/control_options.h"
#include "cli/image_files.h"
#include "cli/library_tool.h"
#include "cli/option_parser.h"
#include "cli/run_interrupt.h"
#include "cli/stream_arguments.h"
#include "compiler/compile_driver.h"
#include "contracts/parallel_permit.h"
#include "files/platform/safe_file.h"
#include "files/source_text_file.h"
#include "hosts/memory/memory_host.h"
#include "run/parallel_band.h"
#include "run/run_driver.h"

namespace tessel {
namespace {

#ifdef _WIN32
// Expands to string literals only, because kHelp joins it to its neighbours by literal
// concatenation. Each text line needs its own \n, or it runs into the next one on screen.
#define IMAGE_FORMATS_HELP                                                              \
    "IN may be PNG, JPEG, BMP or TGA; OUT is written as BMP, JPEG, TGA or PNG by its\n" \
    "extension (.bmp, .jpg/.jpeg, .tga, .png, or none for PNG); another extension is\n" \
    "refused. This Windows build has no TIFF, WebP or GIF. A JPEG's colour profile\n"   \
    "and EXIF are not carried into OUT.\n"
#define TIFF_WEBP_OPTIONS_HELP ""
#else
#define IMAGE_FORMATS_HELP                                                                \
    "IN may be PNG (8 or 16 bits; 16 run on their high 8, with a warning), JPEG,\n"       \
    "TIFF (8-bit, uncompressed, LZW or Deflate), WebP, GIF (the first frame), BMP or\n"   \
    "TGA; OUT is written as PNG, JPEG, TIFF, WebP, BMP or TGA by its extension (.png,\n"  \
    ".jpg/.jpeg, .tif/.tiff, .webp, .bmp, .tga, or none for PNG); another extension\n"    \
    "is refused. A result whose three colour planes are equal is written grey to PNG,\n"  \
    "JPEG and TIFF. IN's colour profile, EXIF and comment go into OUT where its format\n" \
    "holds them (TIFF: the profile and the comment).\n"
// runSyntax registers these two options under the same platform condition, so the help and the
// parser have to change together.
#define TIFF_WEBP_OPTIONS_HELP                                                 \
    "  --tiff-compression none|lzw|deflate   TIFF compression (default lzw)\n" \
    "  --lossless           write WebP lossless (--quality is then ignored)\n"
#endif

// The ranges and defaults in this text are kept by hand: a change to a check in runSyntax or to a
// default in RunOptions needs the same change here. For example, the 2147483647 given for
// --max-space is the INT32_MAX that RunOptions starts with.
const char kHelp[] =
    "usage: tessel run FILTER IN OUT [options]\n"
    "       tessel run FILTER IN... (-o DIR | --suffix SUFFIX) [--format EXT] [-q] [options]\n"
    "\n"
    "Compiles the filter source FILTER and applies it to the image IN, writing OUT.\n"
    "FILTER may also name a library filter (run with its stored settings, which the\n"
    "control options override), a module (.tsm), interchange (.tsi) or Filter Factory\n"
    "(.afs) file; code from a .tsm or .tsi file runs only when it is exactly what its\n"
    "own source compiles to.\n" IMAGE_FORMATS_HELP
    "OUT - writes PNG to standard output. An existing OUT is replaced only once the\n"
    "new image is complete (a symlink stays and its file is replaced); an OUT that\n"
    "is a device, FIFO or directory, or FILTER itself, is refused. An image with\n"
    "alpha is run with four planes, others with three.\n"
    "FILTER or IN may be - (standard input; not both), and a FILTER that is a pipe\n"
    "(/dev/stdin, <(...)) is read as a source. OUT - is refused on a terminal.\n"
    "\n"
    "many pictures (the filter is compiled once; each IN is read, run and written in\n"
    "turn, with a progress line on stderr; a picture that fails is reported and\n"
    "skipped):\n"
    "  -o DIR               write each result to DIR/NAME.EXT (DIR is made when missing)\n"
    "  --suffix SUFFIX      write each result beside its input as NAME<SUFFIX>.EXT\n"
    "                       (with -o: DIR/NAME<SUFFIX>.EXT)\n"
    "  --format EXT         EXT (an extension OUT may have, as above) instead of the\n"
    "                       input's own extension\n"
    "  -q, --quiet          no progress lines\n"
    "  A filter that runs on one thread runs on several pictures at once (Linux);\n"
    "  one that runs on every core takes one picture after the other. Ctrl-C stops\n"
    "  after the pictures in progress; a second Ctrl-C stops at once, and a picture\n"
    "  not finished is not written.\n"
    "\n"
    "controls (a source's declared controls give their defaults):\n"
    "  --slider K=V         slider K (1-8) set to V, brought into the slider's range\n"
    "  --check K=0|1        check box K (1-3)\n"
    "  --selector N         selector index N (default -1: nothing chosen)\n"
    "  --colour K=#RRGGBB   custom colour K (1-6)\n"
    "  --point K=X,Y        custom coordinate K (1-6); the last one given is the current one\n"
    "  --fg #RRGGBB         the host's foreground colour (default #000000)\n"
    "  --bg #RRGGBB         the host's background colour (default #FFFFFF)\n"
    "\n"
    "the host:\n"
    "  --rect L,T,R,B       the selection (right and bottom exclusive; default the whole image)\n"
    "  --mask FILE          a grayscale image of the selection's size: 0 leaves a pixel alone\n"
    "  --max-space BYTES    the buffer budget that sets the band height (default 2147483647,\n"
    "                       the most the host interface can offer: one band for every picture\n"
    "                       within the default pixel limit)\n"
    "  --max-pixels N       refuse a picture or mask of more than N pixels (default 67108864,\n"
    "                       8192 x 8192); a side may be at most 32767 pixels in any case\n"
    "  --seed N             seed the random generator with N instead of the time\n"
    "\n"
    "the output file:\n"
    "  --quality N          JPEG and lossy WebP quality, 1-100 (default 92; JPEG keeps full\n"
    "                       colour resolution from 90 up and halves it below)\n"
    "  --compression N      PNG zlib level, 0-9 (default 6)\n" TIFF_WEBP_OPTIONS_HELP
    "  --strip              leave the colour profile, EXIF and comment of IN out of OUT\n"
    "\n"
    "Compile messages and run messages go to stderr; a progress bar too, when stderr\n"
    "is a terminal. Ctrl-C cancels at the end of the current row; a second Ctrl-C\n"
    "stops at once, also inside filter code that never reaches a loop check.\n"
    "\n"
    "A filter whose main section (and pass1) carries nothing from one pixel to the\n"
    "next runs on every core, with the same output; TESSEL_THREADS=1 in the\n"
    "environment keeps every filter on one thread, TESSEL_THREADS=N uses N threads\n"
    "for every band such a filter has, small ones too.\n"
    "\n"
    "exit status: 0 done, 1 the compile or the run failed, 2 bad usage or unreadable\n"
    "             input, 130 cancelled. OUT is written only when the run succeeds.\n"
    "             Many pictures: 0 every one written, 1 one or more failed (the\n"
    "             others were written), 2 bad usage or an unreadable FILTER, 130\n"
    "             stopped by Ctrl-C.\n";

// Filled by the handlers of runSyntax and, for the positional paths, by runCommand. The const
// char* members own nothing; they point at argument text that has to outlive the run.
struct RunOptions {
    const char* filterPath = nullptr;
    const char* inPath = nullptr;
    const char* outPath = nullptr;
    const char* maskPath = nullptr;
    // Until this is set, rect holds zeros that mean nothing and selectionFor takes the whole
    // image.
    bool haveRect = false;
    long rect[4] = {};
    long maxSpace = INT32_MAX;
    ImageLimits limits;
    // A flag of its own, because 0 is a seed the user may ask for and so cannot stand for "not
    // given".
    bool haveSeed = false;
    uint32_t seed = 0;
    HostColours colours;
    // Many pictures: -o, --suffix, --format, --quiet.
    const char* outDir = nullptr;
    const char* suffix = nullptr;
    const char* format = nullptr;
    bool quiet = false;
    // Either option alone selects the batch; --format and --quiet do not, and runCommand refuses
    // --format without one of these two.
    bool batch() const { return outDir || suffix; }
    ImageWriteOptions write;
    // Slider values wait here, with a flag for each since 0 is a valid value, until
    // applyGivenSliders can clamp them to the ranges of the loaded filter.
    bool sliderGiven[kSliderCount] = {};
    long sliderValues[kSliderCount] = {};
};

// File-level state, because drawProgress receives nothing but two counts from its caller.
// runPicture sets this before each run; it is true only for a single picture with stderr on a
// terminal.
bool showProgress = false;
// The percentage now on screen, or -1 when no bar is drawn.
int progressShown = -1;

// Installed as the host record's abortProc; a nonzero answer asks the run to stop.
extern "C" Boolean abortRequested() { return interruptRequested() ? 1 : 0; }

// Redraws only when the whole percentage changes, so frequent calls cost little terminal output.
// The product is taken in 64 bits because done * 100 would overflow 32 bits once done passes
// 21474836. With done 150 of 400 the result is 37 percent.
extern "C" void drawProgress(int32_t done, int32_t total) {
    if (!showProgress || total <= 0) return;
    int percent = static_cast<int>(int64_t{done} * 100 / total);
    if (percent == progressShown) return;
    progressShown = percent;
    char bar[41];
    // Rounds down, so the bar is full only at 100 percent: 37 gives 37 * 40 / 100 = 14 filled
    // cells out of 40.
    int filled = percent * 40 / 100;
    for (int k = 0; k < 40; ++k) bar[k] = k < filled ? '#' : '.';
    bar[40] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
    std::fflush(stderr);
}

// Goes back to the start of the line and erases it, so that a message does not land behind the
// bar. The reset to -1 makes a second call write nothing and lets the next drawProgress draw again
// even at the same percentage.
void endProgress() {
    if (showProgress && progressShown >= 0) std::fputs("\r\033[K", stderr);
    progressShown = -1;
}

// The sink applyFilter reports through. Both kinds of message clear the progress bar first, and
// the next progress call draws it anew below them.
class RunMessages : public RunMessageSink {
public:
    void showWarning(const char* text, const char* title) override {
        endProgress();
        std::fprintf(stderr, "tessel run: warning: %s", text);
        // Adds the line end only when the text lacks one. Testing text[0] first keeps the index
        // strlen - 1 from wrapping around on an empty text.
        if (text[0] && text[std::strlen(text) - 1] != '\n') std::fputc('\n', stderr);
        std::fprintf(stderr, "  %s\n", title);
    }
    void showError(const char* text) override {
        endProgress();
        std::fprintf(stderr, "tessel run: error: %s\n", text);
        failed = true;
    }
    bool failed = false;
};

// Accepts exactly '#' and six hex digits, and leaves rgb untouched on refusal. The digits are
// checked one by one because strtoul alone would also take a sign, spaces or a 0x prefix, as in
// "#0x12AB". The cast to unsigned char is needed since isxdigit is undefined for negative char
// values.
bool parseColour(const char* text, uint8_t (&rgb)[3]) {
    if (text[0] != '#' || std::strlen(text) != 7) return false;
    for (int k = 0; k < 6; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(text[1 + k]))) return false;
    unsigned long v = std::strtoul(text + 1, nullptr, 16);
    // Red is the highest of the three bytes: "#FF8000" gives 0xFF8000 and so 255, 128, 0; the
    // casts drop the higher bits.
    rgb[0] = static_cast<uint8_t>(v >> 16);
    rgb[1] = static_cast<uint8_t>(v >> 8);
    rgb[2] = static_cast<uint8_t>(v);
    return true;
}

// "A,B,..." with exactly n integers.
bool parseList(const char* text, long* values, int n) {
    std::string s(text);
    size_t pos = 0;
    for (int k = 0; k < n; ++k) {
        size_t comma = s.find(',', pos);
        // Every part but the last must be followed by a comma, and the last must not be. With n =
        // 2, "3" fails at k = 0 for want of a comma and "3,4,5" fails at k = 1 because one is left
        // over. Values parsed before a failure stay written, so callers must not use the array
        // after false.
        if ((comma == std::string::npos) != (k == n - 1)) return false;
        std::string part = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (!parseLong(part.c_str(), values[k])) return false;
        // After the last part comma is npos and this wraps to 0, which does no harm because the
        // loop ends there.
        pos = comma + 1;
    }
    return true;
}

// Matters where long has 64 bits, as on 64-bit Linux; on Windows long has 32 bits and the test is
// always true.
bool fitsInt32(long v) { return v >= INT32_MIN && v <= INT32_MAX; }

// "K=V" with K from lo to hi and V a number that fits a control value.
bool parseKeyedNumber(const char* text, long lo, long hi, long& key, long& number) {
    const char* rest = nullptr;
    // The order counts: rest is still null until parseKeyed has accepted the key, so parseLong may
    // look at it only afterwards.
    return parseKeyed(text, lo, hi, key, rest) && parseLong(rest, number) && fitsInt32(number);
}

// Writes level only when the number is in range, so a refused value leaves the default standing.
bool parseLevel(const char* text, long lo, long hi, int& level) {
    long number = 0;
    if (!parseLong(text, number) || number < lo || number > hi) return false;
    level = static_cast<int>(number);
    return true;
}

// The arguments of tessel run: the options go into the run's options and the
// filter's control values.
// The sliders are set once the filter is loaded, within its ranges.
CommandSyntax runSyntax(RunOptions& options, FilterState& filter) {
    // A reference into filter, not a copy: the handlers write straight into the state that is
    // later compiled and run.
    FilterSettings& settings = filter.settings;
    // The handlers capture options and filter by reference, so both must outlive the returned
    // syntax. The same arguments are parsed twice, before and after the filter is loaded, so a
    // handler must give the same result when repeated: assign, do not add up or toggle. A handler
    // returns false for a value it does not accept.
    return CommandSyntax{
        .command = "tessel run",
        .help = kHelp,
        .options =
            {
                {"--slider", Takes::Value, "K=V with K 1-8",
                 [&options](const char* value, std::string&) {
                     long key = 0, number = 0;
                     if (!parseKeyedNumber(value, 1, 8, key, number)) return false;
                     // Keys count from 1 and the arrays from 0: "3=200" sets sliderGiven[2] and
                     // stores 200 in sliderValues[2].
                     options.sliderGiven[key - 1] = true;
                     options.sliderValues[key - 1] = number;
                     return true;
                 }},
                {"--check", Takes::Value, "K=0 or K=1 with K 1-3",
                 [&settings](const char* value, std::string&) {
                     long key = 0, number = 0;
                     // Other numbers are refused here instead of being brought into range, unlike
                     // a slider's.
                     if (!parseKeyedNumber(value, 1, 3, key, number) || (number != 0 && number != 1)) return false;
                     settings.ControlValues[checkBoxSlot(static_cast<int>(key))] = static_cast<int32_t>(number);
                     return true;
                 }},
                {"--selector", Takes::Value, "a number",
                 [&settings](const char* value, std::string&) {
                     long number = 0;
                     // There is no check against the number of entries in the selector; -1, which
                     // means nothing chosen, passes as well.
                     if (!parseLong(value, number) || !fitsInt32(number)) return false;
                     settings.ControlValues[kSelectorSlot] = static_cast<int32_t>(number);
                     return true;
                 }},
                {"--colour", Takes::Value, "K=#RRGGBB with K 1-6",
                 [&settings](const char* value, std::string&) {
                     long key = 0;
                     const char* rest = nullptr;
                     uint8_t rgb[3];
                     if (!parseKeyed(value, 1, 6, key, rest) || !parseColour(rest, rgb)) return false;
                     // Packed with red in the lowest byte, the reverse of the order in the text:
                     // "#FF8000" becomes 0x000080FF.
                     settings.colours[key - 1] = uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16;
                     return true;
                 }},
                {"--point", Takes::Value, "K=X,Y with K 1-6",
                 [&filter](const char* value, std::string&) {
                     long key = 0, xy[2];
                     const char* rest = nullptr;
                     // Both coordinates are checked before anything is stored, so a refused point
                     // leaves the filter's coordinates as they were.
                     if (!parseKeyed(value, 1, 6, key, rest) || !parseList(rest, xy, 2) || !fitsInt32(xy[0]) ||
                         !fitsInt32(xy[1]))
                         return false;
                     filter.customCoordinates[key - 1] =
                         CoordinatePair{static_cast<int32_t>(xy[0]), static_cast<int32_t>(xy[1])};
                     filter.currentCoordinate = static_cast<int>(key - 1);
                     // Raises the count so that it covers a point the filter does not declare, and
                     // never lowers it: with two declared, "4=10,20" makes it 4, while "1=10,20"
                     // leaves it at 2.
                     if (filter.definition.coordinateCount < key)
                         filter.definition.coordinateCount = static_cast<int32_t>(key);
                     return true;
                 }},
                {"--fg", Takes::Value, "#RRGGBB",
                 [&options](const char* value, std::string&) {
                     return parseColour(value, options.colours.foreground);
                 }},
                {"--bg", Takes::Value, "#RRGGBB",
                 [&options](const char* value, std::string&) {
                     return parseColour(value, options.colours.background);
                 }},
                {"--rect", Takes::Value, "LEFT,TOP,RIGHT,BOTTOM",
                 [&options](const char* value, std::string&) {
                     if (!parseList(value, options.rect, 4)) return false;
                     // Set only after all four numbers have parsed; whether they fit is decided by
                     // selectionFor, which knows the image.
                     options.haveRect = true;
                     return true;
                 }},
                {"--mask", Takes::Value, "", keepValue(options.maskPath)},
                {"--max-space", Takes::Value, "a positive number of bytes",
                 [&options](const char* value, std::string&) {
                     // The upper bound keeps the later cast to int32_t in runPicture from changing
                     // the value.
                     return parseLong(value, options.maxSpace) && options.maxSpace >= 1 && fitsInt32(options.maxSpace);
                 }},
                {"--max-pixels", Takes::Value, "a positive number",
                 [&options](const char* value, std::string&) {
                     long number = 0;
                     if (!parseLong(value, number) || number < 1) return false;
                     options.limits.maxPixels = number;
                     return true;
                 }},
                {"--seed", Takes::Value, "a number 0-4294967295",
                 [&options](const char* value, std::string&) {
                     char* end = nullptr;
                     unsigned long long s = std::strtoull(value, &end, 10);
                     // Refuses text without digits, trailing characters and numbers above 32 bits;
                     // an overflowing number comes back from strtoull as its maximum and fails the
                     // range test too. The test for '-' is needed because strtoull negates in
                     // unsigned arithmetic, so "-18446744073709551615" would come out as 1.
                     if (end == value || *end != '\0' || s > UINT32_MAX || value[0] == '-') return false;
                     options.seed = static_cast<uint32_t>(s);
                     options.haveSeed = true;
                     return true;
                 }},
                {"-o", Takes::Value, "", keepValue(options.outDir)},
                {"--suffix", Takes::Value, "", keepValue(options.suffix)},
                {"--format", Takes::Value, "an extension OUT may have",
                 [&options](const char* value, std::string&) {
                     options.format = value;
                     // Checking the extension during the parse gets a bad one refused before the
                     // filter or a picture is read.
                     return isOutputFormat(value);
                 }},
                {"--quiet", Takes::Nothing, "", setFlag(options.quiet)},
                {"-q", Takes::Nothing, "", setFlag(options.quiet)},
                {"--quality", Takes::Value, "a number 1-100",
                 [&options](const char* value, std::string&) {
                     return parseLevel(value, 1, 100, options.write.quality);
                 }},
                {"--compression", Takes::Value, "a number 0-9",
                 [&options](const char* value, std::string&) {
                     return parseLevel(value, 0, 9, options.write.compression);
                 }},
#ifndef _WIN32
                {"--tiff-compression", Takes::Value, "none, lzw or deflate",
                 [&options](const char* value, std::string&) {
                     // The position in this list is cast to TiffCompression, so the order must
                     // match that type's values.
                     static const char* const kNames[] = {"none", "lzw", "deflate"};
                     for (int k = 0; k < 3; ++k)
                         if (std::strcmp(value, kNames[k]) == 0) {
                             options.write.tiffCompression = static_cast<TiffCompression>(k);
                             return true;
                         }
                     return false;
                 }},
                {"--lossless", Takes::Nothing, "", setFlag(options.write.lossless)},
#endif
                {"--strip", Takes::Nothing, "", setFlag(options.write.strip)},
            },
        // Three for one picture; the batch's two are checked after the parse.
        .fewestPositional = 2,
        .tooFew = "FILTER, IN and OUT are all needed",
    };
}

// The selection from --rect, checked against the image.
bool selectionFor(const RunOptions& options, const Image& image, Rect& selection) {
    long l = 0, t = 0, r = image.width, b = image.height;
    if (options.haveRect) {
        l = options.rect[0];
        t = options.rect[1];
        r = options.rect[2];
        b = options.rect[3];
    }
    // Right and bottom are exclusive: for a 100x80 image 0,0,100,80 is accepted, 0,0,101,80 is
    // not, and 10,10,10,20 is refused as empty. After this test all four numbers lie within the
    // image, so the 16-bit casts below hold as long as its sides keep to the 32767 stated in the
    // help.
    if (l < 0 || t < 0 || r > image.width || b > image.height || l >= r || t >= b) return false;
    // Rect is filled in the order top, left, bottom, right, while --rect gives left, top, right,
    // bottom.
    selection =
        Rect{static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(b), static_cast<int16_t>(r)};
    return true;
}

// Ctrl-C belongs to the run from the moment the arguments are understood
// until the run is over; writing the result is left to the default action.
class InterruptScope {
public:
    // Tied to an object so that each early return in runCommand also gives Ctrl-C back.
    explicit InterruptScope(const char* outPath) { armInterrupts(outPath); }
    ~InterruptScope() { end(); }
    // A copy would disarm a second time, perhaps while the original still counts on being armed.
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;
    // May be called early and more than once; the flag makes the destructor do nothing after that.
    void end() {
        if (armed_) disarmInterrupts();
        armed_ = false;
    }

private:
    bool armed_ = true;
};

// Returns the status for the caller to pass on; 130 is the shell convention of 128 plus the number
// of SIGINT, 2.
int cancelled(const char* outPath) {
    std::fprintf(stderr, "tessel run: cancelled; '%s' was not written\n", outPath);
    return 130;
}

// The --slider values, brought into the loaded filter's slider ranges.
void applyGivenSliders(const RunOptions& options, FilterState& filter) {
    // Sliders that were not given keep the value loaded with the filter. This must run after
    // loading, since the clamp reads the filter's definition.
    for (int k = 0; k < kSliderCount; ++k)
        if (options.sliderGiven[k])
            filter.settings.ControlValues[k] =
                clampedSliderValue(filter.definition, k, options.sliderValues[k], "tessel run");
}

// Everything that belongs to one input. The batch makes a new one for each picture, so nothing
// carries over from one to the next. The mask stays empty without --mask.
struct Picture {
    Image source;
    ImageMetadata metadata;  // IN's colour profile, EXIF and comment, for OUT
    Image mask;
    Rect selection{};
};

// Reads IN and the mask and checks the selection: 0, else the exit status.
int loadPicture(const RunOptions& options, const char* inPath, Picture& picture) {
    std::string error;
    std::vector<std::string> warnings;
    // The image has to come first: the selection is checked against its size, and the mask against
    // the selection.
    if (!loadImageArgument(inPath, options.limits, picture.source, picture.metadata, warnings, error)) {
        std::fprintf(stderr, "tessel run: %s\n", error.c_str());
        return 2;
    }
    for (const std::string& warning : warnings) std::fprintf(stderr, "tessel run: warning: %s\n", warning.c_str());
    const Image& source = picture.source;
    Rect& selection = picture.selection;
    if (!selectionFor(options, source, selection)) {
        std::fprintf(stderr, "tessel run: --rect must lie inside the %dx%d image and not be empty\n", source.width,
                     source.height);
        return 2;
    }
    if (options.maskPath) {
        Image& mask = picture.mask;
        if (!loadMask(options.maskPath, options.limits, mask, error)) {
            std::fprintf(stderr, "tessel run: %s\n", error.c_str());
            return 2;
        }
        // The mask is measured against the selection, not the image: with --rect 10,10,50,40 it
        // must be 40x30.
        if (mask.width != selection.right - selection.left || mask.height != selection.bottom - selection.top) {
            std::fprintf(stderr, "tessel run: the mask is %dx%d, the selection %dx%d\n", mask.width, mask.height,
                         selection.right - selection.left, selection.bottom - selection.top);
            return 2;
        }
    }
    return 0;
}

// Compiles the filter unless its loaded code may run: 0, else the exit status.
int compileForRun(const char* filterPath, FilterState& filter, bool runnable) {
    ConsoleMessages compileMessages(argumentName(filterPath), false);
    // With runnable true the loaded code is used as it is and no compile takes place. A result of
    // 1 from CompileFilter means an empty source and gets its own message, but either failure
    // becomes exit status 1.
    int compiled = runnable ? 0 : CompileFilter(filter, compileMessages);
    if (compiled != 0) {
        std::fprintf(stderr, "%s: %s\n", argumentName(filterPath),
                     compiled == 1 ? "error: the source is empty; nothing to run" : "compilation failed");
        return 1;
    }
    return 0;
}

// Runs the compiled filter over the picture and writes OUT: 0, else the exit
// status. A single run's Ctrl-C scope ends before the write; a batch's
// second Ctrl-C waits for a write in progress.
int runPicture(const RunOptions& options, FilterState& filter, Picture& picture, const char* inPath,
               const char* outPath, InterruptScope* interrupts) {
    // A null interrupts marks a batch picture: it gets no progress bar, and its save is bracketed
    // by beginBatchSave and endBatchSave instead of following the end of a Ctrl-C scope.
    Image& source = picture.source;
    Image output;
    int16_t result = 0;
    try {
        // Running short of memory for the copy or for the host's band
        // buffers (a std::bad_alloc, also from inside the run) ends the
        // command with a message.
        output = source;
        MemoryHostSetup setup;
        setup.selection = picture.selection;
        // Null when no mask was asked for, so that the empty mask image is not taken for a real
        // one.
        setup.mask = options.maskPath ? &picture.mask : nullptr;
        setup.maxSpace = static_cast<int32_t>(options.maxSpace);
        setup.colours = options.colours;
        MemoryHost host(source, output, setup);
        FilterRecord& record = host.record();
        // The callbacks must be in the record before applyFilter starts, as the run polls them
        // from there.
        record.abortProc = abortRequested;
        showProgress = interrupts && isatty(fileno(stderr)) != 0;
        record.progressProc = drawProgress;

        // One context serves every call in the process, so beginRunState has to prepare it anew
        // before each applyFilter.
        static RunContext context;
        // Declared after host and therefore destroyed before it, so the threads are gone while the
        // host's buffers still exist.
        WorkerThreads pictureWorkers;  // the run's threads, joined before the picture is written
        HostLink link{&record, HostKind::None, &pictureWorkers};
        // With --seed every picture of a batch starts from the same seed; without it the clock
        // decides, and output that uses random numbers can differ between runs.
        beginRunState(context, record, options.haveSeed ? options.seed : static_cast<uint32_t>(std::time(nullptr)));
        RunMessages runMessages;
        result = applyFilter(link, context, filter, runMessages);
        // Reached whatever applyFilter returned; the result is judged further down, and only an
        // exception skips this call.
        host.finish();
        endProgress();
    } catch (const std::bad_alloc&) {
        // The normal path's endProgress was skipped by the exception, so the bar is cleared here
        // before the message.
        endProgress();
        std::fprintf(stderr, "tessel run: not enough memory to run the filter over the %dx%d pixels of '%s'\n",
                     source.width, source.height, inPath);
        return 1;
    }
    if (interrupts) interrupts->end();
    // Swapping with an empty vector gives the memory back at once, where clear() would keep the
    // capacity. The encoder does not need these pixels, since output holds its own copy.
    std::vector<uint8_t>().swap(source.pixels);  // room for the encoder

    // Tested before the general failure, because a cancelled run is a nonzero result too and would
    // otherwise end with status 1 instead of 130.
    if (result == userCanceledErr) return cancelled(outPath);
    if (result != 0) {
        if (result == filterBadMode) std::fprintf(stderr, "tessel run: the image is not in RGB mode\n");
        std::fprintf(stderr, "tessel run: the run failed; '%s' was not written\n", outPath);
        return 1;
    }
    std::string error;
    if (!interrupts) beginBatchSave();
    bool saved = saveImage(outPath, output, picture.metadata, options.write, error);
    // Comes before saved is looked at, so that a failed save is closed off as well. When
    // endBatchSave returns true the process ends here; _Exit runs no destructors or exit handlers
    // and need not flush streams, hence the flush first.
    if (!interrupts && endBatchSave()) {
        std::fflush(stderr);
        std::_Exit(130);
    }
    if (!saved) {
        std::fprintf(stderr, "tessel run: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Whether a section with code is allowed every core, as the run driver decides.
bool sectionUsesCores(FilterDefinition& def, Section section, bool permitted) {
    // Has to agree with the run driver's own choice, or the batch would share out the cores
    // wrongly. The range tests come before the buffer is indexed. A section that starts with the
    // byte 0xC3 counts as not using the cores, even when permitted.
    RunnableCode code = runnableCode(def);
    int32_t offset = code.entryOffsets[entryIndex(section)];
    return permitted && offset >= 0 && offset < code.length && code.buffer[static_cast<size_t>(offset)] != 0xC3;
}

// Whether the compiled filter runs on one thread: then pictures share the cores.
bool runsOnOneThread(FilterState& filter) {
    ParallelPermit permit = currentPermit(filter.definition);
    // One section that may use the cores is enough for false: with main permitted and having code,
    // pass1 makes no difference. A thread setting of 1 gives true whatever the permit says.
    return runThreadsSetting() == 1 || !(sectionUsesCores(filter.definition, Section::Main, permit.main) ||
                                         sectionUsesCores(filter.definition, Section::Pass1, permit.pass1));
}

int runMany(const CommandSyntax& syntax, int argc, char** argv, RunOptions& options, FilterState& filter,
            const ParsedArguments& parsed) {
    // The first positional is FILTER and the rest are inputs; the syntax asks for at least two, so
    // the list is not empty.
    std::vector<const char*> inputs(parsed.positional.begin() + 1, parsed.positional.end());
    std::vector<BatchPicture> pictures;
    std::string error;
    if (!planBatch(inputs, options.outDir, options.suffix, options.format, pictures, error))
        return usageError("tessel run", error);
    // All output paths are checked before the filter is loaded, so one bad path ends the whole
    // batch with status 2 before any picture is written, unlike a picture that fails later, which
    // is reported and skipped.
    for (const BatchPicture& picture : pictures) {
        if (sameFile(options.filterPath, picture.out)) {
            std::fprintf(stderr, "tessel run: '%s' is the FILTER file itself; nothing was written\n",
                         picture.out.c_str());
            return 2;
        }
        if (!checkOutputPath(picture.out.c_str(), error)) {
            std::fprintf(stderr, "tessel run: %s\n", error.c_str());
            return 2;
        }
    }
    bool runnable = false;
    // A nonzero value is the exit status itself, already decided by the loader; the same pattern
    // serves the compile and loadPicture.
    if (int loaded = loadFilterArgument("run", options.filterPath, filter, runnable)) return loaded;
    // Loading replaces control values set by the first parse, so the options are applied once
    // more. The outcome is ignored because these same arguments were accepted before.
    parseArguments(syntax, argc, argv);  // again, over the stored or declared settings
    applyGivenSliders(options, filter);
    if (int compiled = compileForRun(options.filterPath, filter, runnable)) return compiled;
    // The folder is made only after a successful compile, so a filter that does not compile leaves
    // no new folder behind. A folder that already exists is not an error.
    if (options.outDir) {
        std::error_code ec;
        std::filesystem::create_directories(options.outDir, ec);
        if (ec) {
            std::fprintf(stderr, "tessel run: cannot make the folder '%s': %s\n", options.outDir, ec.message().c_str());
            return 1;
        }
    }
    BatchSettings settings;
    // Asked after compileForRun, since the answer depends on the code the filter now holds.
    settings.sideBySide = runsOnOneThread(filter);
    settings.quiet = options.quiet;
    // The status returned here belongs to one picture. --rect and --mask are checked against each
    // picture anew, so the same options can suit one input and fail another of a different size.
    return runBatch(pictures, settings, [&](const BatchPicture& one) {
        Picture picture;
        if (int loaded = loadPicture(options, one.in.c_str(), picture)) return loaded;
        return runPicture(options, filter, picture, one.in.c_str(), one.out.c_str(), nullptr);
    });
}

}  // namespace

// Usage and path checks come first, then the filter is loaded, the options are applied again, the
// picture is read, and last the filter is compiled and run. Each step may end the command with its
// own exit status.
int runCommand(int argc, char** argv) {
    static FilterState filter;
    // The handlers write into filter during the first parse, so its defaults must be in place
    // before that; -1 below stands for no selector entry chosen.
    resetDefinition(filter.definition, filter.customCoordinates);
    filter.settings.ControlValues[kSelectorSlot] = -1;
    RunOptions options;
    const CommandSyntax syntax = runSyntax(options, filter);
    ParsedArguments parsed = parseArguments(syntax, argc, argv);
    // Covers each outcome that ends the command at the parse; endParse supplies the exit status.
    if (parsed.outcome != ParsedArguments::Outcome::Parsed) return endParse(syntax, parsed);
    options.filterPath = parsed.positional[0];
    if (isStandardInput(options.filterPath))
        for (size_t k = 1; k < parsed.positional.size(); ++k)
            if (isStandardInput(parsed.positional[k]) && (k == 1 || options.batch()))
                return usageError(syntax.command, "FILTER and IN cannot both be - (standard input)");
    // Branches off before the tests on the number of paths, since a batch may have just one input
    // or many, and before the single run's InterruptScope exists.
    if (options.batch()) return runMany(syntax, argc, argv, options, filter, parsed);
    if (options.format) return usageError(syntax.command, "--format goes with -o DIR or --suffix SUFFIX");
    // The parser lets two paths through for the sake of the batch, so the third is demanded here.
    if (parsed.positional.size() < 3) return usageError(syntax.command, syntax.tooFew);
    if (parsed.positional.size() > 3)
        return usageError(syntax.command, std::string("too many arguments: ") + parsed.positional[3]);
    options.inPath = parsed.positional[1];
    options.outPath = parsed.positional[2];
    if (std::strcmp(options.outPath, kStandardOutputName) == 0 && isatty(fileno(stdout))) {
        std::fprintf(stderr,
                     "tessel run: OUT - would write the picture to a terminal; send standard output to a "
                     "file or a pipe\n");
        return 2;
    }
    // Without this test a successful run would replace the filter's source with a picture.
    if (sameFile(options.filterPath, options.outPath)) {
        std::fprintf(stderr, "tessel run: OUT '%s' is the FILTER file itself; nothing was written\n", options.outPath);
        return 2;
    }
    std::string error;
    // Done before the work starts, so an unusable OUT is reported without first waiting for a
    // compile and a run.
    if (!checkOutputPath(options.outPath, error)) {
        std::fprintf(stderr, "tessel run: %s\n", error.c_str());
        return 2;
    }
    // Created only once the arguments are accepted; the returns below give Ctrl-C back through its
    // destructor.
    InterruptScope interrupts(options.outPath);

    // FILTER may also be a library name (with its stored settings), a module,
    // interchange or Filter Factory file; the options given override stored settings.
    bool runnable = false;
    if (int loaded = loadFilterArgument("run", options.filterPath, filter, runnable)) return loaded;
    // Needed for the same reason as in runMany: the given controls must win over those that came
    // with the filter.
    parseArguments(syntax, argc, argv);  // again, over the stored or declared settings
    applyGivenSliders(options, filter);
    Picture picture;
    if (int loaded = loadPicture(options, options.inPath, picture)) return loaded;
    // A Ctrl-C while the files were read cancels here; from now on the run's
    // own checks (the end of each row, the loop check) see it.
    if (interruptRequested()) return cancelled(options.outPath);

    // Compiled after the picture is read, so with both an unreadable IN and a faulty source the
    // status is 2, not 1.
    if (int compiled = compileForRun(options.filterPath, filter, runnable)) return compiled;
    // Passing the scope marks this as a single run and lets runPicture end it before the save.
    return runPicture(options, filter, picture, options.inPath, options.outPath, &interrupts);
}

}  // namespace tessel
