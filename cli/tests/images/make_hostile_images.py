#!/usr/bin/env python3
"""Writes the image files of the tessel run tests beside this script: tiny
files whose headers lie about their size, files cut short, headers with
values a decoder must not trust, and one large blank picture. valid.jpg (a 40 x 30 JPEG written by
tessel run) is the one input that is not made here; the cut JPEGs are taken
from it. The output is byte-for-byte repeatable."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(width, height, bits=24, compression=0, pixel_bytes=b"", size_field=None):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 2835, 2835, 0, 0)
    body = info + pixel_bytes
    offset = 14 + len(info)
    size = size_field if size_field is not None else 14 + len(body)
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset) + body


def tga(width, height, image_type=2, bits=24, data=b""):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0, width, height, bits, 0)
    return header + data


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, rows, colour_type=2, depth=8):
    return (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)) +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


def main():
    small_png = png(4, 4, b"".join(b"\x00" + bytes(range(y * 12, y * 12 + 12)) for y in range(4)))
    jpeg = open(os.path.join(HERE, "valid.jpg"), "rb").read()
    start_of_frame = jpeg.index(b"\xff\xc0")
    start_of_scan = jpeg.index(b"\xff\xda")
    huffman_table = jpeg.index(b"\xff\xc4")
    files = {
        # 58 bytes that declare 20000 x 20000 pixels of 24 bits (1.2 GB of pixel data).
        "bmp_huge.bmp": bmp(20000, 20000, pixel_bytes=b"\x00" * 4),
        # A top-down height that has no positive counterpart.
        "bmp_min_height.bmp": bmp(1, -2147483648, pixel_bytes=b"\x00" * 4),
        # The header of a 4 x 4 image and no pixels.
        "bmp_header_only.bmp": bmp(4, 4),
        # Two of the four rows.
        "bmp_cut.bmp": bmp(4, 4, pixel_bytes=b"\x80" * 24),
        "bmp_zero.bmp": bmp(0, 0),
        "bmp_rle.bmp": bmp(4, 4, bits=8, compression=1, pixel_bytes=b"\x00" * 64),
        "tga_header_only.tga": tga(4, 4),
        # Run-length packets for 3 of the 16 pixels.
        "tga_rle_cut.tga": tga(4, 4, image_type=10, data=b"\x82\x10\x20\x30"),
        # A complete PNG file that declares 12000 x 12000 pixels.
        "png_huge.png": png(12000, 12000, b"\x00" * 16),
        "png_wide.png": png(40000, 1, b"\x00" * 16),
        # The signature and most of the header chunk.
        "png_30_bytes.png": small_png[:30],
        # Ends inside the compressed pixel data.
        "png_cut.png": small_png[:-20],
        # Ends inside the quantisation table, before the frame header.
        "jpeg_cut_header.jpg": jpeg[:start_of_frame - 40],
        # Ends halfway through the compressed pixel data.
        "jpeg_cut_scan.jpg": jpeg[:(start_of_scan + len(jpeg)) // 2],
        # A Huffman table whose 16 code counts add up to 512; the decoder has room for 256 codes.
        "jpeg_bad_huffman.jpg": jpeg[:huffman_table + 5] + b"\x20" * 16 + jpeg[huffman_table + 21:],
        "empty.png": b"",
        # Not hostile: 2 x 2 pixels of 16-bit RGB, which is run on its high bytes.
        "png_16_bit.png": png(2, 2, b"".join(b"\x00" + struct.pack(">6H", *range(y * 6000, y * 6000 + 6 * 900, 900))
                                           for y in range(2)), depth=16),
        # Not hostile: a black 12-megapixel photograph's size, in gray to stay small.
        "photo_size.png": png(4000, 3000, (b"\x00" * 4001) * 3000, colour_type=0),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
