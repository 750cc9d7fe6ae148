"""Writes the probe plug-in's pattern picture: pixel (x, y) is
(3x + 1, 5y + 2, x xor y) and, with four planes, alpha 4(x + y), each
modulo 256 -- the formula probe_plugin.cpp checks what the host serves
against. Usage: make_pattern.py OUT.png WIDTH HEIGHT PLANES"""
import os
import sys

# The one PNG reader and writer of the tests lives beside the command line's run tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "cli", "tests", "run"))
from png_files import write_png  # noqa: E402


def pattern(x, y, planes):
    values = ((3 * x + 1) & 255, (5 * y + 2) & 255, (x ^ y) & 255, (4 * (x + y)) & 255)
    return values[:planes]


if __name__ == "__main__":
    out, width, height, planes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    write_png(out, width, height, planes, lambda x, y: pattern(x, y, planes))
