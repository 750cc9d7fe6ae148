"""Writes the code definition dialog's three status pictures as 24-bit BMP
files beside this script: ok.bmp (a green tick: compiled), err.bmp (a red
cross: the compile failed) and wait.bmp (an amber hourglass: not compiled
yet). Each is 42 x 24 pixels, the 28 x 16 dialog units of its slot at the
dialog's font. Run it again after changing a drawing; the resource script
takes the files as they are committed.
"""
import struct
from pathlib import Path

WIDTH, HEIGHT = 42, 24
FACE = (212, 208, 200)
FRAME = (64, 64, 64)


def blank(fill):
    rows = [[FACE] * WIDTH for _ in range(HEIGHT)]
    for y in range(2, HEIGHT - 2):
        for x in range(2, WIDTH - 2):
            edge = x in (2, WIDTH - 3) or y in (2, HEIGHT - 3)
            rows[y][x] = FRAME if edge else fill
    return rows


def line(rows, x0, y0, x1, y1, colour, thick=2):
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for k in range(steps + 1):
        x = x0 + (x1 - x0) * k / steps
        y = y0 + (y1 - y0) * k / steps
        for dx in range(thick):
            for dy in range(thick):
                px, py = int(round(x)) + dx, int(round(y)) + dy
                if 3 <= px < WIDTH - 3 and 3 <= py < HEIGHT - 3:
                    rows[py][px] = colour


def ok():
    rows = blank((220, 245, 220))
    green = (0, 150, 0)
    line(rows, 13, 12, 18, 17, green, 3)
    line(rows, 18, 17, 28, 6, green, 3)
    return rows


def err():
    rows = blank((250, 220, 220))
    red = (200, 0, 0)
    line(rows, 15, 6, 26, 17, red, 3)
    line(rows, 26, 6, 15, 17, red, 3)
    return rows


def wait():
    rows = blank((250, 240, 200))
    amber = (200, 130, 0)
    line(rows, 15, 5, 27, 5, amber)
    line(rows, 15, 18, 27, 18, amber)
    line(rows, 16, 6, 26, 17, amber)
    line(rows, 26, 6, 16, 17, amber)
    return rows


def write_bmp(path, rows):
    stride = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):  # BMP rows run bottom up
        line_bytes = bytearray()
        for r, g, b in row:
            line_bytes += bytes((b, g, r))
        pixels += line_bytes.ljust(stride, b"\0")
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path.write_bytes(header + info + pixels)


if __name__ == "__main__":
    here = Path(__file__).parent
    for name, draw in (("ok", ok), ("err", err), ("wait", wait)):
        write_bmp(here / f"{name}.bmp", draw())
