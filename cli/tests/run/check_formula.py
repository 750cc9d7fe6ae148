#!/usr/bin/env python3
"""Recomputes what formula.tss must make of input.png with
  --slider 1=3 --seed 7 --rect 5,4,35,26 --mask mask.png
from the language's rules alone (no part of the plug-in), and compares it
pixel by pixel with the PNG given on the command line (formula.expected.png,
or a fresh output). Exit status 0 when every pixel agrees."""
import sys

from png_files import read_png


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
