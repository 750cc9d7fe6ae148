#!/usr/bin/env python3
"""Compares two PNG files by their pixels: size, planes and every byte of
every row must agree; how the data was compressed does not matter.
Usage: same_pixels.py GOT EXPECTED. Exit status 0 when they agree."""
import sys

from png_files import read_png


def main():
    got, expected = read_png(sys.argv[1]), read_png(sys.argv[2])
    if got[:3] != expected[:3]:
        print(f"{sys.argv[1]} is {got[0]}x{got[1]} with {got[2]} planes, "
              f"{sys.argv[2]} {expected[0]}x{expected[1]} with {expected[2]}")
        return 1
    width, planes = got[0], got[2]
    bad = [(x, y) for y, (a, b) in enumerate(zip(got[3], expected[3]))
           for x in range(width) if a[x * planes:(x + 1) * planes] != b[x * planes:(x + 1) * planes]]
    for x, y in bad[:5]:
        print(f"pixel {x},{y}: got {list(got[3][y][x * planes:(x + 1) * planes])}, "
              f"expected {list(expected[3][y][x * planes:(x + 1) * planes])}")
    if bad:
        print(f"{len(bad)} of {width * got[1]} pixels differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
