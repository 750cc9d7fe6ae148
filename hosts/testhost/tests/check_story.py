"""Checks what the probe story left: the written picture (as
check_inverted.py) and the screenshot of the preview at 1:1, where
displayPixels must have drawn the inverted pattern inside the child's
frame (its width is the window system's), on the light grey the probe fills
the rest with.
Usage: check_story.py OUT.png PREVIEW.png"""
import os
import subprocess
import sys
from pathlib import Path

from make_pattern import pattern
# The one PNG reader and writer of the tests lives beside the command line's run tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "cli", "tests", "run"))
from png_files import read_png  # noqa: E402

WIDTH, HEIGHT = 61, 47
LIGHT_GREY = (192, 192, 192)


def main():
    here = Path(__file__).parent
    subprocess.run([sys.executable, str(here / "check_inverted.py"), sys.argv[1], "3"], check=True)
    width, height, planes, rows = read_png(sys.argv[2])
    first = tuple(255 - v for v in pattern(0, 0, 3))
    frames = [b for b in range(4) if tuple(rows[b][b * planes:b * planes + 3]) == first]
    if not frames:
        sys.exit(f"{sys.argv[2]}: the picture's first pixel is not inside a frame of up to 3 pixels")
    frame = frames[0]
    if width < WIDTH + 2 * frame or height < HEIGHT + 2 * frame:
        sys.exit(f"{sys.argv[2]}: {width}x{height} is smaller than the picture")
    wrong = 0
    for y in range(height - 2 * frame):
        for x in range(width - 2 * frame):
            px = tuple(rows[y + frame][(x + frame) * planes:(x + frame) * planes + 3])
            want = tuple(255 - v for v in pattern(x, y, 3)) if x < WIDTH and y < HEIGHT else LIGHT_GREY
            if px != want:
                wrong += 1
                if wrong <= 5:
                    print(f"preview ({x},{y}): {px}, expected {want}")
    if wrong:
        sys.exit(f"{sys.argv[2]}: {wrong} preview pixels differ")
    print(f"{sys.argv[2]}: the preview shows the inverted picture")


if __name__ == "__main__":
    main()
