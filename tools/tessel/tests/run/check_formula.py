#!/usr/bin/env python3
"""Recomputes what formula.tss must make of input.png with
  --slider 1=3 --seed 7 --rect 5,4,35,26 --mask mask.png
from the language's rules alone (no part of the plug-in), and compares it
pixel by pixel with the PNG given on the command line (formula.expected.png,
or a fresh output). Exit status 0 when every pixel agrees."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and interlace == 0, path
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for k in range(stride):
            a = line[k - channels] if k >= channels else 0
            b = prev[k]
            c = prev[k - channels] if k >= channels else 0
            if kind == 1:
                line[k] = (line[k] + a) & 255
            elif kind == 2:
                line[k] = (line[k] + b) & 255
            elif kind == 3:
                line[k] = (line[k] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[k] = (line[k] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def main():
    here = sys.path[0]
    width, height, planes, source = read_png(here + "/input.png")
    _, _, _, mask = read_png(here + "/mask.png")
    w2, h2, p2, result = read_png(sys.argv[1])
    assert (w2, h2, p2) == (width, height, planes), "size or planes differ"
    left, top, right, bottom = 5, 4, 35, 26
    state = 7
    bad = 0
    for y in range(height):
        for x in range(width):
            pixel = list(source[y][x * planes:(x + 1) * planes])
            inside = left <= x < right and top <= y < bottom
            if inside and mask[y - top][x - left] != 0:
                r = pixel[0]
                state = (state * 1103515245 + 12345) & 0xFFFFFFFF
                q = (state >> 16) & 32767
                pixel = [255 - r, min(255, max(0, x * 255 // width + 3)), (q * 256) // 32767]
            got = list(result[y][x * planes:(x + 1) * planes])
            if got != pixel:
                bad += 1
                if bad <= 5:
                    print(f"pixel {x},{y}: got {got}, expected {pixel}")
    print(f"{bad} of {width * height} pixels differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
