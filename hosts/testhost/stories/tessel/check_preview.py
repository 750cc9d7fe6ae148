"""Checks a screenshot of the preview against the picture it shows.

check_preview.py SHOT IMAGE STEP SX,SY IX,IY COUNT [--controls V] [--red-blue]
  COUNT x COUNT preview pixels from (SX, SY) of SHOT must be IMAGE's pixels
  from (IX, IY) on, every STEP-th one (the preview at 1:STEP); with
  --controls V as controls.tss makes them with slider 1 at V and the rest at 0;
  with --red-blue as a host shows them that draws the first plane as blue and
  the third as red (pspiHost's displayPixels does).
check_preview.py SHOT --red
  the preview holds pure red (the "Time Limit Exceeded" text).
check_preview.py SHOT --marker X,Y
  a coordinate marker's line, black or white as it blinks, runs through (X, Y)."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[4] / "cli" / "tests" / "run"))
from png_files import read_png  # noqa: E402


def controls(pixel, slider):
    r, g, b = pixel
    return (min(255, r + slider), g // 2, b // 2 + 30)


def main():
    width, height, planes, rows = read_png(sys.argv[1])
    at = lambda rows_, p, x, y: tuple(rows_[y][x * p:x * p + 3])  # noqa: E731
    if sys.argv[2] == "--red":
        if not any(at(rows, planes, x, y) == (255, 0, 0) for y in range(height) for x in range(width)):
            sys.exit(f"{sys.argv[1]}: no red text in the preview")
        return
    if sys.argv[2] == "--marker":
        x, y = map(int, sys.argv[3].split(","))
        if at(rows, planes, x, y) not in ((0, 0, 0), (255, 255, 255)):
            sys.exit(f"{sys.argv[1]}: ({x},{y}) is {at(rows, planes, x, y)}, no marker")
        return
    _, _, image_planes, image = read_png(sys.argv[2])
    step = int(sys.argv[3])
    sx, sy = map(int, sys.argv[4].split(","))
    ix, iy = map(int, sys.argv[5].split(","))
    count = int(sys.argv[6])
    options = sys.argv[7:]
    slider = int(options[options.index("--controls") + 1]) if "--controls" in options else None
    red_blue = "--red-blue" in options
    wrong = 0
    for y in range(count):
        for x in range(count):
            want = at(image, image_planes, ix + step * x, iy + step * y)
            if slider is not None:
                want = controls(want, slider)
            if red_blue:
                want = want[::-1]
            got = at(rows, planes, sx + x, sy + y)
            if got != want:
                wrong += 1
                if wrong <= 3:
                    print(f"preview ({sx + x},{sy + y}): {got}, expected {want}")
    if wrong:
        sys.exit(f"{sys.argv[1]}: {wrong} preview pixels differ")


if __name__ == "__main__":
    main()
