/*
 * Recognises an image file by its leading bytes and walks its structure far enough to find a cut
 * or a contradiction, without decoding a pixel. inspectImage picks the format and passes the bytes
 * to that format's walker, which fills in the declared size or returns false with a reason. The
 * walkers rely on the minimum length inspectImage tested for the signature, and compare further
 * reads with the file's size themselves. They subtract from the size rather than add to a position
 * where a sum could wrap. Nothing is kept between calls; all results travel through header and
 * problem.
 */
#include "cli/image_checks.h"

#include <cstring>

#include "contracts/byte_order.h"

#include "cli/image_format_table.h"

namespace tessel {
namespace {

// Returns 32 bits so that be32 can shift the upper half by 16 without touching a sign bit.
uint32_t be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

std::string number(int64_t v) { return std::to_string(v); }

std::string sizeOfFile(size_t size) { return " (the file has " + number(static_cast<int64_t>(size)) + " bytes)"; }

// The pixel data a header promises: "its header declares 4x4 pixels of 24
// bits, which need 102 bytes (the file has 54)".
std::string shortOfData(const ImageHeader& h, uint32_t bits, int64_t need, size_t size) {
    return "is truncated: its header declares " + number(h.width) + "x" + number(h.height) + " pixels of " +
           number(bits) + " bits, which need " + number(need) + " bytes" + sizeOfFile(size);
}

// A PNG file is a signature and chunks (length, type, data, CRC) up to IEND;
// the first chunk is IHDR with the size.
bool inspectPng(const uint8_t* data, size_t size, ImageHeader& header, std::string& problem) {
    // Starts behind the 8-byte signature. pos never passes size, because a chunk is checked to fit
    // before pos moves over it, so size - pos cannot wrap.
    size_t pos = 8;
    bool first = true;
    for (;;) {
        if (size - pos < 8) {
            problem = first ? "is truncated: the PNG data ends before its IHDR chunk"
                            : "is truncated: the PNG data ends before its IEND chunk";
            problem += sizeOfFile(size);
            return false;
        }
        uint32_t length = be32(data + pos);
        const uint8_t* type = data + pos + 4;
        std::string name(reinterpret_cast<const char*>(type), 4);
        // The name goes into messages, so bytes that are not letters become '?' rather than reach
        // the terminal.
        for (char& c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) c = '?';
        // Insisting on 13 data bytes means that, once the chunk is known to fit, the width and
        // height at offsets 8 and 12 can be read.
        if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13)) {
            problem = "is not a valid PNG file: it does not begin with an IHDR chunk";
            return false;
        }
        // PNG limits a chunk length to 31 bits. Refusing more also keeps length + 4 below from
        // wrapping where size_t has 32 bits.
        if (length > 0x7FFFFFFFu) {
            problem = "is not a valid PNG file: its " + name + " chunk claims " + number(length) + " bytes";
            return false;
        }
        // The 8 bytes are the length and type already seen, the 4 are the CRC, whose value is not
        // compared. An IHDR chunk needs 13 + 4 = 17 bytes after its type.
        if (size - pos - 8 < size_t{length} + 4) {
            problem = "is truncated: the PNG data ends inside its " + name + " chunk" + sizeOfFile(size);
            return false;
        }
        if (first) {
            uint32_t width = be32(data + pos + 8), height = be32(data + pos + 12);
            // PNG sizes are 31-bit as well. A size of 0 passes here; withinLimits refuses it
            // later.
            if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
                problem =
                    "is not a valid PNG file: its header declares " + number(width) + "x" + number(height) + " pixels";
                return false;
            }
            header.width = width;
            header.height = height;
            first = false;
        }
        // Tested after the length check, so an IEND chunk without its CRC still counts as
        // truncated. Bytes after IEND are ignored.
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        // Length, type and CRC take 12 bytes: from IHDR at 8 the next chunk is at 8 + 12 + 13 =
        // 33.
        pos += 12 + size_t{length};
    }
}

// The range 0xC0 to 0xCF holds the frame headers except for three: 0xC4 is a Huffman table, 0xC8
// is reserved and 0xCC sets arithmetic coding conditions.
bool isStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A Huffman table segment holds tables of a class and id byte, 16 code
// counts and the codes' symbols. The decoder writes the symbols into room
// for 256 without checking the counts, so more is refused here.
bool huffmanTablesFit(const uint8_t* segment, size_t length) {
    size_t pos = 0;
    while (pos < length) {
        // One class and id byte plus 16 counts. A segment may hold several tables, so this is
        // asked again for each.
        if (length - pos < 17) return false;
        uint8_t classAndId = segment[pos];
        // The upper half is the class, 0 for DC and 1 for AC; the lower half is the table's id, 0
        // to 3.
        if ((classAndId >> 4) > 1 || (classAndId & 15) > 3) return false;
        size_t codes = 0;
        for (int k = 1; k <= 16; ++k) codes += segment[pos + static_cast<size_t>(k)];
        pos += 17;
        // The counts can add up to 16 * 255 = 4080, so the sum is held against both the decoder's
        // room and the bytes left in the segment.
        if (codes > 256 || length - pos < codes) return false;
        pos += codes;
    }
    return true;
}

// A JPEG file is a chain of marker segments; after each start of scan comes
// entropy-coded data up to the next marker that is not a restart. The chain
// must reach the end-of-image marker, and a frame header gives the size.
bool inspectJpeg(const uint8_t* data, size_t size, ImageHeader& header, std::string& problem) {
    // Starts behind the start-of-image marker that inspectImage matched.
    size_t pos = 2;
    bool haveFrame = false;
    const std::string truncated = "is truncated: the JPEG data ends before its end-of-image marker" + sizeOfFile(size);
    for (;;) {
        if (pos >= size) {
            problem = truncated;
            return false;
        }
        if (data[pos] != 0xFF) {
            problem = "is not a valid JPEG file: a marker was expected at byte " + number(static_cast<int64_t>(pos));
            return false;
        }
        while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) {
            problem = truncated;
            return false;
        }
        uint8_t marker = data[pos++];
        if (marker == 0xD9) break;
        // These markers stand alone: reading a length after them would take the next marker for
        // one.
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (size - pos < 2) {
            problem = truncated;
            return false;
        }
        uint32_t length = be16(data + pos);
        // The length counts its own two bytes. A smaller value would make length - 2 wrap below,
        // and 0 would not move pos past the segment.
        if (length < 2) {
            problem = "is not a valid JPEG file: a segment at byte " + number(static_cast<int64_t>(pos)) +
                      " has a length of " + number(length);
            return false;
        }
        if (size - pos < length) {
            problem = "is truncated: the JPEG data ends inside a header segment" + sizeOfFile(size);
            return false;
        }
        if (marker == 0xC4 && !huffmanTablesFit(data + pos + 2, length - 2)) {
            problem = "is not a valid JPEG file: its Huffman table at byte " + number(static_cast<int64_t>(pos)) +
                      " is malformed";
            return false;
        }
        if (isStartOfFrame(marker)) {
            // The length (2 bytes), the precision (1), height (2), width (2) and component count
            // (1) make 8. The height comes before the width, at offsets 3 and 5. A later frame
            // header replaces the size of an earlier one.
            if (length < 8) {
                problem = "is not a valid JPEG file: its frame header is too short";
                return false;
            }
            header.height = be16(data + pos + 3);
            header.width = be16(data + pos + 5);
            haveFrame = true;
        }
        pos += length;
        // Only a start of scan is followed by entropy-coded data; after other segments the next
        // marker comes directly.
        if (marker != 0xDA) continue;
        if (!haveFrame) {
            problem = "is not a valid JPEG file: its image data comes before any frame header";
            return false;
        }
        // Entropy-coded data: 0xFF 0x00 is a data byte, 0xFF 0xD0-0xD7 a restart.
        for (;;) {
            // pos can equal size here, when the scan header or an escaped pair ends the file, so
            // the search is skipped rather than run on no bytes.
            const void* found = pos < size ? std::memchr(data + pos, 0xFF, size - pos) : nullptr;
            if (!found) {
                problem = truncated;
                return false;
            }
            pos = static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
            // A lone 0xFF as the last byte has no second byte to look at.
            if (pos + 1 >= size) {
                problem = truncated;
                return false;
            }
            uint8_t next = data[pos + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                pos += 2;
                continue;
            }
            // A fill byte: stepping by one lets the second 0xFF be paired with what follows. In FF
            // FF D9 the end marker is found at the second FF.
            if (next == 0xFF) {
                ++pos;
                continue;
            }
            break;  // a marker: the outer loop reads it
        }
    }
    // Reached through the end-of-image marker alone, for example by a file that is only FF D8 FF
    // D9.
    if (!haveFrame) {
        problem = "is not a valid JPEG file: it has no frame header";
        return false;
    }
    return true;
}

// The BMP headers the decoder reads: OS/2 (12 bytes, 16-bit sizes) and the
// Windows ones (40 to 124 bytes, 32-bit sizes, negative height top-down).
bool inspectBmp(const uint8_t* data, size_t size, ImageHeader& header, std::string& problem) {
    // 14 bytes of file header and the 4-byte size of the header that follows.
    if (size < 18) {
        problem = "is truncated: the BMP file ends inside its header" + sizeOfFile(size);
        return false;
    }
    uint32_t offset = loadLe32(data + 10);
    uint32_t headerSize = loadLe32(data + 14);
    if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        problem = "is a BMP file with a " + number(headerSize) + "-byte header, which is not supported";
        return false;
    }
    // From here all fields read through info lie inside the file, since the largest offset used
    // stays within the declared header.
    if (size < 14 + size_t{headerSize}) {
        problem = "is truncated: the BMP file ends inside its header" + sizeOfFile(size);
        return false;
    }
    const uint8_t* info = data + 14;
    int64_t width, height;
    uint32_t planes, bits, compression = 0;
    if (headerSize == 12) {
        width = loadLe16(info + 4);
        height = loadLe16(info + 6);
        planes = loadLe16(info + 8);
        bits = loadLe16(info + 10);
    } else {
        // The cast through int32_t restores the sign: 0xFFFFFFFC is a height of -4, not
        // 4294967292.
        width = static_cast<int32_t>(loadLe32(info + 4));
        height = static_cast<int32_t>(loadLe32(info + 8));
        planes = loadLe16(info + 12);
        bits = loadLe16(info + 14);
        compression = loadLe32(info + 16);
    }
    if (width < 0) {
        problem = "is not a valid BMP file: its header declares a width of " + number(width);
        return false;
    }
    // A negative height means rows top to bottom; the most negative one has
    // no positive counterpart.
    if (height == INT32_MIN) {
        problem = "is not a valid BMP file: its header declares a height of " + number(height);
        return false;
    }
    if (planes != 1) {
        problem = "is not a valid BMP file: its header declares " + number(planes) + " planes";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        problem = "is a BMP file of " + number(bits) + " bits a pixel, which is not supported";
        return false;
    }
    if (compression == 1 || compression == 2) {
        problem = "is a run-length compressed BMP file, which is not supported";
        return false;
    }
    // Type 3 means the file gives bit masks for the colours, which applies only to 16 and 32 bits
    // a pixel.
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) {
        problem = "is a BMP file with compression type " + number(compression) + ", which is not supported";
        return false;
    }
    // A larger offset is accepted, because a palette or colour masks may stand between the header
    // and the pixels.
    if (offset < 14 + headerSize) {
        problem =
            "is not a valid BMP file: its pixel data would begin at byte " + number(offset) + ", inside its header";
        return false;
    }
    header.width = width;
    header.height = height < 0 ? -height : height;
    // Rows are padded to whole 32-bit words.
    int64_t rowBytes = (header.width * bits + 31) / 32 * 4;
    // Dividing first avoids a product that overflows; half of INT64_MAX leaves room to add the
    // offset. An oversized need becomes INT64_MAX, which no file meets. For 4x4 pixels of 24 bits
    // at offset 54 it is 54 + 12 * 4 = 102.
    int64_t need = rowBytes != 0 && header.height > (INT64_MAX / 2) / rowBytes
                       ? INT64_MAX
                       : int64_t{offset} + rowBytes * header.height;
    if (need > static_cast<int64_t>(size)) {
        problem = shortOfData(header, bits, need, size);
        return false;
    }
    return true;
}

// The header fields that decide where the pixels begin and how they are stored, widened from 8 and
// 16 bits. paletteLength counts entries, not bytes.
struct TgaLayout {
    uint32_t idLength, colourMapType, imageType, paletteStart, paletteLength, paletteBits, bits;
};

// Needs the 18 header bytes; looksLikeTga tests for them before either caller gets here.
TgaLayout tgaLayout(const uint8_t* data) {
    return TgaLayout{data[0], data[1], data[2], loadLe16(data + 3), loadLe16(data + 5), data[7], data[16]};
}

bool isTgaDepth(uint32_t bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// A TGA file has no signature: it is recognised by a header whose fields
// all have values the decoder takes.
bool looksLikeTga(const uint8_t* data, size_t size) {
    if (size < 18) return false;
    TgaLayout t = tgaLayout(data);
    // Types 1 and 9 are pictures with a palette, raw and run-length coded, so bits is the width of
    // an index. Types 2 and 10 are colour and 3 and 11 grey, which here must come without a
    // palette.
    if (t.colourMapType == 1)
        return (t.imageType == 1 || t.imageType == 9) && isTgaDepth(t.paletteBits) && (t.bits == 8 || t.bits == 16);
    return t.colourMapType == 0 && (t.imageType == 2 || t.imageType == 3 || t.imageType == 10 || t.imageType == 11) &&
           isTgaDepth(t.bits);
}

// The header, the image id, the palette (after as many bytes as its first
// index, as the decoder reads it), then the pixels: raw, or in run-length
// packets (a count byte, then one pixel or count pixels).
bool inspectTga(const uint8_t* data, size_t size, ImageHeader& header, std::string& problem) {
    TgaLayout t = tgaLayout(data);
    header.width = loadLe16(data + 12);
    header.height = loadLe16(data + 14);
    // Rounded up to whole bytes: 15 bits take 2.
    uint32_t pixelBytes = (t.bits + 7) / 8;
    // With no id and a palette of 256 entries of 24 bits from index 0, the pixels begin at 18 +
    // 768 = 786.
    int64_t pos = 18 + int64_t{t.idLength};
    if (t.colourMapType == 1) pos += int64_t{t.paletteStart} + int64_t{t.paletteLength} * ((t.paletteBits + 7) / 8);
    // Both sides are at most 65535, so neither the product nor its byte count can overflow 64
    // bits.
    int64_t pixels = header.width * header.height;
    const int64_t fileSize = static_cast<int64_t>(size);
    // Types below 9 are raw, so one comparison settles whether the pixels are all there.
    if (t.imageType < 9) {
        int64_t need = pos + pixels * pixelBytes;
        if (need > fileSize) {
            problem = shortOfData(header, t.bits, need, size);
            return false;
        }
        return true;
    }
    int64_t covered = 0;
    while (covered < pixels) {
        if (pos >= fileSize) break;
        uint8_t packet = data[pos++];
        int64_t count = (packet & 0x7F) + 1;
        // With the top bit set one pixel is repeated, else count pixels follow. At 3 bytes a
        // pixel, 0x83 is 4 pixels in 3 bytes and 0x03 is 4 pixels in 12.
        pos += packet & 0x80 ? pixelBytes : count * pixelBytes;
        // Leaves before counting a packet whose bytes run past the end, so covered holds only
        // pixels that are really there. Each packet adds at least one, so the loop ends.
        if (pos > fileSize) break;
        covered += count;
    }
    if (covered < pixels) {
        problem = "is truncated: its run-length data ends after " + number(covered) + " of the " + number(pixels) +
                  " pixels its header declares" + sizeOfFile(size);
        return false;
    }
    return true;
}

// A TIFF file: byte order, 42, the offset of the first directory, whose
// entries give the width (tag 256) and the length (257) as a short or a long.
bool inspectTiff(const uint8_t* data, size_t size, ImageHeader& header, std::string& problem) {
    const bool little = data[0] == 'I';
    // These readers check no bounds: every call must come after a test that the bytes exist. The
    // first 8 are assured by inspectImage.
    auto u16 = [&](size_t at) { return little ? uint32_t{loadLe16(data + at)} : be16(data + at); };
    auto u32 = [&](size_t at) { return little ? uint32_t{loadLe32(data + at)} : be32(data + at); };
    if (u16(2) == 43) {
        problem = "is a BigTIFF file, which is not supported";
        return false;
    }
    uint32_t ifd = u32(4);
    // The directory cannot begin inside the 8-byte file header and needs 2 bytes for its entry
    // count.
    if (ifd < 8 || size < 2 || ifd > size - 2) {
        problem = "is truncated: the TIFF data ends before its first directory" + sizeOfFile(size);
        return false;
    }
    uint32_t entries = u16(ifd);
    // Divides the space instead of multiplying the count: a 100-byte file with its directory at 8
    // has 90 bytes left, room for 7 entries of 12.
    if ((size - ifd - 2) / 12 < entries) {
        problem = "is truncated: the TIFF data ends inside its first directory" + sizeOfFile(size);
        return false;
    }
    for (uint32_t k = 0; k < entries; ++k) {
        size_t at = ifd + 2 + size_t{k} * 12;
        uint32_t tag = u16(at), type = u16(at + 2);
        if (tag != 256 && tag != 257) continue;
        // An entry is a tag (2 bytes), a type (2), a count (4) and a value (4). A short sits in
        // the first two value bytes in either byte order, so it must be read as 16 bits. Another
        // type gives 0, as a missing tag does, and withinLimits then refuses the file.
        uint32_t value = type == 3 ? u16(at + 8) : type == 4 ? u32(at + 8) : 0;
        (tag == 256 ? header.width : header.height) = value;
    }
    return true;
}

// A WebP file is a RIFF container: its size field must fit the file, and
// the first chunk (VP8, VP8L or the extended VP8X) gives the size.
bool inspectWebp(const uint8_t* data, size_t size, ImageHeader& header, std::string& problem) {
    // The RIFF size leaves out its own 8-byte header. The sum is 64-bit so that a size near the
    // 32-bit maximum does not wrap to a small number.
    uint64_t riffEnd = uint64_t{loadLe32(data + 4)} + 8;
    if (riffEnd > size) {
        problem = "is truncated: its RIFF header declares " + number(static_cast<int64_t>(riffEnd)) + " bytes" +
                  sizeOfFile(size);
        return false;
    }
    // 12 bytes of RIFF header, 8 of chunk header and the 10 body bytes that the branches below
    // read at most.
    if (size < 30) {
        problem = "is truncated: the WebP data ends inside its first chunk" + sizeOfFile(size);
        return false;
    }
    const uint8_t* chunk = data + 12;
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "VP8X", 4) == 0) {
        // VP8X stores each side less one in 24 bits, low byte first, after 4 bytes of flags: 3F 00
        // 00 is 64.
        header.width = int64_t{body[4] | body[5] << 8 | body[6] << 16} + 1;
        header.height = int64_t{body[7] | body[8] << 8 | body[9] << 16} + 1;
    } else if (std::memcmp(chunk, "VP8L", 4) == 0) {
        // After a signature byte, VP8L packs width and height, each less one, into 14 bits apiece.
        uint32_t bits = loadLe32(body + 1);
        header.width = (bits & 0x3FFF) + 1;
        header.height = (bits >> 14 & 0x3FFF) + 1;
    } else if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        // A VP8 frame has a 3-byte tag and a 3-byte start code before its sizes. The upper two
        // bits of each are a scaling hint, not part of the size, and are masked off.
        header.width = loadLe16(body + 6) & 0x3FFF;
        header.height = loadLe16(body + 8) & 0x3FFF;
    } else {
        problem = "is not a valid WebP file: its first chunk is neither VP8, VP8L nor VP8X";
        return false;
    }
    return true;
}

}  // namespace

const char* formatName(ImageFormat format) {
    switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Tga: return "TGA";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Webp: return "WebP";
    case ImageFormat::Gif: return "GIF";
    }
    return "image";
}

// Tries the signatures first and TGA last, because TGA is only guessed from plausible field
// values. Each length test stands before the comparison that needs it. header is reset first, so a
// failure leaves no size from an earlier call.
bool inspectImage(const uint8_t* data, size_t size, ImageHeader& header, std::string& problem) {
    header = ImageHeader{};
    if (size == 0) {
        problem = "is empty";
        return false;
    }
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        header.format = ImageFormat::Png;
        return inspectPng(data, size, header, problem);
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        header.format = ImageFormat::Jpeg;
        return inspectJpeg(data, size, header, problem);
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        header.format = ImageFormat::Bmp;
        return inspectBmp(data, size, header, problem);
    }
    // The literals \"II*\" and \"II+\" have only three characters; the fourth byte compared is
    // their terminating zero, the high byte of 42 or 43.
    if (size >= 8 && (std::memcmp(data, "II*", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0 ||
                      std::memcmp(data, "II+", 4) == 0 || std::memcmp(data, "MM\0+", 4) == 0)) {
        header.format = ImageFormat::Tiff;
        return inspectTiff(data, size, header, problem);
    }
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        header.format = ImageFormat::Webp;
        return inspectWebp(data, size, header, problem);
    }
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        header.format = ImageFormat::Gif;
        // 6 signature bytes and the 7-byte screen descriptor. The frames are not walked here; a
        // cut inside them shows up as an error from the decoder.
        if (size < 13) {
            problem = "is truncated: the GIF file ends inside its header" + sizeOfFile(size);
            return false;
        }
        header.width = loadLe16(data + 6);
        header.height = loadLe16(data + 8);
        return true;
    }
    if (looksLikeTga(data, size)) {
        header.format = ImageFormat::Tga;
        return inspectTga(data, size, header, problem);
    }
    problem = std::string("is not a ") + kReadableFormats + " image";
    return false;
}

}  // namespace tessel
