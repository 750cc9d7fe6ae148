"""Draws the installer's picture TESSELBMP: a tessellation of triangles in
warm and cool tones over a dark ground, written as a 24-bit BMP.

Usage: make_tesselbmp.py OUT.bmp
"""
import math
import struct
import sys

W, H = 96, 200
CELL = 16


def colour(col, row, upper):
    # A slow sweep of hue down the picture, the two halves of a cell apart.
    t = (row * 0.09 + col * 0.05 + (0.5 if upper else 0.0)) % 1.0
    r = 0.5 + 0.5 * math.cos(2 * math.pi * (t + 0.00))
    g = 0.5 + 0.5 * math.cos(2 * math.pi * (t + 0.33))
    b = 0.5 + 0.5 * math.cos(2 * math.pi * (t + 0.67))
    shade = 0.55 + 0.45 * (1 - row * CELL / H)
    return tuple(int(40 + 200 * v * shade) for v in (r, g, b))


def pixel(x, y):
    col, row = x // CELL, y // CELL
    fx, fy = x % CELL, y % CELL
    if fx == 0 or fy == 0 or fx == fy:  # the grout between the tiles
        return (24, 24, 32)
    return colour(col, row, fx > fy)


def main():
    rows = []
    pad = (4 - (W * 3) % 4) % 4
    for y in reversed(range(H)):  # BMP rows run bottom-up
        row = bytearray()
        for x in range(W):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * pad)
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(sys.argv[1], "wb") as out:
        out.write(header + info + data)


if __name__ == "__main__":
    main()
