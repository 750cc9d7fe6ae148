"""check_cross.py SHOT: the preview screenshot SHOT is crossed out by two
white lines from corner to corner, the standalone's mark of a render that
ran out of time."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[4] / "cli" / "tests" / "run"))
from png_files import read_png  # noqa: E402


def main():
    width, height, planes, rows = read_png(sys.argv[1])
    white = lambda x, y: tuple(rows[y][x * planes:x * planes + 3]) == (255, 255, 255)  # noqa: E731
    # Both diagonals, away from the frame: a line drawn with integer steps
    # passes within one pixel of the exact diagonal.
    for k in range(4, min(width, height) - 4):
        x = k * (width - 1) // (height - 1) if height > 1 else k
        for column in (x, width - 1 - x):
            if not any(white(c, k) for c in range(max(0, column - 1), min(width, column + 2))):
                sys.exit(f"{sys.argv[1]}: no white line through ({column}, {k})")


if __name__ == "__main__":
    main()
