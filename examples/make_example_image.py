#!/usr/bin/env python3
"""Writes examples/tiles.png: a 256 x 256 RGB test picture (colour ramps, a
checkerboard and a disc) made from plain arithmetic, so the example needs no
downloaded image. Run from anywhere; the output is byte-for-byte repeatable."""
import os
import struct
import zlib

SIZE = 256


def pixel(x, y):
    # Red rises to the right, green downwards, blue on a checkerboard of 32-pixel tiles.
    r = x
    g = y
    b = 200 if ((x // 32) + (y // 32)) % 2 == 0 else 60
    dx, dy = x - 160, y - 96
    if dx * dx + dy * dy < 48 * 48:  # a bright disc, off-centre so distortions show
        r, g, b = 250, 220, 40
    return bytes((r, g, b))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(SIZE)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tiles.png")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
