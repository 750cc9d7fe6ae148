// GIF input through giflib: the first frame on its logical screen, RGBA
// where the transparent colour or the screen outside the frame shows, else
// RGB. Later frames are not read, so an animation costs no more than one
// picture.
#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "cli/image_codecs.h"

namespace tessel {
namespace {

// A cursor over the whole file in memory, handed to giflib as its UserData. It does not own the
// bytes. pos never passes size, because readBytes advances it only by what it copied, so size -
// pos cannot wrap.
struct GifSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// The read callback giflib calls for all its input. Near the end it returns fewer bytes than
// asked: with 10 bytes and pos at 8, a request for 5 gives 2. A negative count reads nothing.
int readBytes(GifFileType* gif, GifByteType* to, int count) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    size_t n = std::min(size_t(count < 0 ? 0 : count), s->size - s->pos);
    std::memcpy(to, s->data + s->pos, n);
    s->pos += n;
    return int(n);
}

// GifErrorString returns null for a code it does not know, and a std::string must not be built
// from null.
std::string gifReason(int code) {
    const char* text = GifErrorString(code);
    return text ? std::string("giflib: ") + text : "giflib gives no reason";
}

// Turns RGBA into RGB when every alpha is 255; a single other value leaves the image as it is.
void dropOpaqueAlpha(Image& image) {
    const size_t pixels = image.pixels.size() / 4;
    for (size_t k = 0; k < pixels; ++k)
        if (image.pixels[k * 4 + 3] != 255) return;
    // Packs in place from the front, so a pixel is moved before its bytes are overwritten. Source
    // and target can overlap (pixel 1 goes from bytes 4-6 to 3-5), hence memmove.
    for (size_t k = 0; k < pixels; ++k) std::memmove(&image.pixels[k * 3], &image.pixels[k * 4], 3);
    image.pixels.resize(pixels * 3);
    image.planes = 3;
}

// Reads up to the first image; transparent is its transparent index or -1.
bool readFirstFrame(GifFileType* gif, Image& image, std::string& error) {
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        // Each break in this loop leads to the giflib reason set below it; failures with their own
        // message return at once.
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
        if (record == TERMINATE_RECORD_TYPE) {
            error = "it holds no image";
            return false;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
            // giflib puts the block's length in block[0], so 4 or more means block[4] exists. Bit
            // 0 of block[1] says whether block[4] is a transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
            // The remaining sub-blocks must be consumed before the next record can be read; block
            // becomes null at the terminator.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return error = gifReason(gif->Error), false;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) break;
        const GifImageDesc& frame = gif->Image;
        // This keeps every write through image.at below inside the screen.
        if (frame.Left < 0 || frame.Top < 0 || frame.Width <= 0 || frame.Height <= 0 ||
            frame.Left + frame.Width > gif->SWidth || frame.Top + frame.Height > gif->SHeight) {
            error = "its first frame does not lie inside its " + std::to_string(gif->SWidth) + "x" +
                    std::to_string(gif->SHeight) + " screen";
            return false;
        }
        // A frame's own colour table takes precedence over the screen's.
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!map) {
            error = "it has no colour table";
            return false;
        }
        image.width = gif->SWidth;
        image.height = gif->SHeight;
        image.planes = 4;
        // Zero means transparent black, which stays wherever the frame does not draw.
        image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 0);
        std::vector<GifPixelType> line(size_t(frame.Width));
        // Interlaced rows come in four passes: every 8th from 0, every 8th
        // from 4, every 4th from 2, every 2nd from 1.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        // Rows arrive in file order and y is where they go: an interlaced frame of 10 rows fills
        // 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        for (int pass = 0; pass < passes; ++pass)
            for (int y = frame.Interlace ? kStart[pass] : 0; y < frame.Height; y += frame.Interlace ? kStep[pass] : 1) {
                if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                    return error = gifReason(gif->Error), false;
                uint8_t* to = image.at(frame.Left, frame.Top + y);
                for (int x = 0; x < frame.Width; ++x, to += 4) {
                    int index = line[size_t(x)];
                    // An index beyond the colour table is treated as transparent, which also keeps
                    // the lookup inside the table.
                    if (index == transparent || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    to[0] = c.Red;
                    to[1] = c.Green;
                    to[2] = c.Blue;
                    to[3] = 255;
                }
            }
        dropOpaqueAlpha(image);
        return true;
    }
    error = gifReason(gif->Error);
    return false;
}

}  // namespace

bool decodeGif(const uint8_t* data, size_t size, DecodedImage& decoded, std::string& error) {
    GifSource source{data, size, 0};
    int code = 0;
    GifFileType* gif = DGifOpen(&source, readBytes, &code);
    if (!gif) {
        error = gifReason(code);
        return false;
    }
    bool ok;
    // Caught here so that DGifCloseFile still runs when the pixel buffer cannot be allocated.
    try {
        ok = readFirstFrame(gif, decoded.image, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
        ok = false;
    }
    DGifCloseFile(gif, &code);
    return ok;
}

}  // namespace tessel
