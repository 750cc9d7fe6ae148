"""Checks the probe plug-in's output: inside the selection each channel is
the pattern's inverse blended by the mask (255 where there is none),
outside it the pattern unchanged.
Usage: check_inverted.py OUT.png PLANES [TOP,LEFT,BOTTOM,RIGHT [MASK.png]]"""
import os
import sys

from make_pattern import pattern
# The one PNG reader and writer of the tests lives beside the command line's run tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "cli", "tests", "run"))
from png_files import read_png  # noqa: E402


def main():
    width, height, planes, rows = read_png(sys.argv[1])
    expected_planes = int(sys.argv[2])
    top, left, bottom, right = (map(int, sys.argv[3].split(",")) if len(sys.argv) > 3 else (0, 0, height, width))
    mask = read_png(sys.argv[4])[3] if len(sys.argv) > 4 else None
    if planes != expected_planes:
        sys.exit(f"{sys.argv[1]}: {planes} planes, expected {expected_planes}")
    wrong = 0
    for y in range(height):
        for x in range(width):
            for p, v in enumerate(pattern(x, y, planes)):
                inside = top <= y < bottom and left <= x < right
                m = mask[y - top][x - left] if inside and mask else 255
                change = (255 - 2 * v) * m
                want = v + (abs(change) // 255) * (1 if change >= 0 else -1) if inside else v  # C division
                got = rows[y][x * planes + p]
                if got != want:
                    wrong += 1
                    if wrong <= 5:
                        print(f"({x},{y}) plane {p}: {got}, expected {want}")
    if wrong:
        sys.exit(f"{sys.argv[1]}: {wrong} values differ")
    print(f"{sys.argv[1]}: {width}x{height}, {planes} planes as expected")


if __name__ == "__main__":
    main()
