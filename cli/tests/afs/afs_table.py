#!/usr/bin/env python3
"""The Filter Factory files of plugin/files/tests/fixtures through the command
line: `tessel convert` must write the source shown, `tessel run X.afs` and
`tessel library add` followed by a run by name must make the picture that
the file's formulas, as Filter Factory reads them, make of a four-plane
picture (alpha included), with the file's slider values.

    afs_table.py WORKDIR FIXTURES --tessel CMD...

CMD is the tessel command (an emulator before it for a cross build). Exit
status 0 when every row holds."""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run"))
from png_files import read_png, write_png  # noqa: E402

WIDTH, HEIGHT = 16, 12

NAMES = b"!{fonlysel=1}\r\nR=255-r;\r\nG=g;\r\nB=b;\r\nA=255;\r\n"
SLIDERS = (b"!{fonlysel=1}\r\n// Filter Factory sliders: ctl(0)=0 ctl(1)=255 ctl(2)=255 ctl(3)=0 ctl(4)=17 ctl(5)=99\r\n"
           b"R=ctl(1)-ctl(0);\r\nG=ctl(4);\r\nB=val(5,0,255)+ctl(3);\r\nA=ctl(2);\r\n")
REFUSED = "Cannot import Adobe source!"
COMPILE_FAILS = "compil"

# (fixture, converted source or None when refused, the picture as a function
# of one input pixel, or what the run's error says)
ROWS = [
    ("names_cr.afs", NAMES, lambda r, g, b, a: (255 - r, g, b, 255)),
    ("names_crlf.afs", NAMES, lambda r, g, b, a: (255 - r, g, b, 255)),
    ("names_lf.afs", NAMES, lambda r, g, b, a: (255 - r, g, b, 255)),
    ("sliders_cr.afs", SLIDERS, lambda r, g, b, a: (255, 17, 99, 255)),
    ("sliders_crlf.afs", SLIDERS, lambda r, g, b, a: (255, 17, 99, 255)),
    ("sliders_lf.afs", SLIDERS, lambda r, g, b, a: (255, 17, 99, 255)),
    ("names_everywhere.afs", b"!{fonlysel=1}\r\nR=r;\r\nG=255-g;\r\nB=2*0+b\r\n+2-2;\r\nA=255;\r\n",
     lambda r, g, b, a: (r, 255 - g, b, 255)),
    # A file without any of the cases above converts as it always did.
    ("example_join.afs", b"!{fonlysel=1}\r\nR=r+1;\r\nG=1+1;\r\nB=b\r\nb+2;\r\nA=a;\r\n", COMPILE_FAILS),
    ("cut_after_sliders.afs", b"!{fonlysel=1}\r\nR=;\r\nG=;\r\nB=;\r\nA=;\r\n", COMPILE_FAILS),
    ("cut_in_sliders.afs", None, REFUSED),
    ("short_header.afs", None, REFUSED),
]


def input_pixel(x, y):
    return (x * 16 % 256, y * 21 % 256, (x * y * 7) % 256, (x + y) * 9 % 256)


class Table:
    def __init__(self, tessel, work, fixtures):
        self.tessel, self.work, self.fixtures = tessel, work, fixtures
        self.failures = 0
        self.env = dict(os.environ, TESSALINE_SETTINGS=os.path.join(work, "settings.reg"),
                        TESSALINE_HOME=os.path.join(work, "home"))

    def tessel_run(self, *args):
        return subprocess.run(self.tessel + list(args), capture_output=True, timeout=300, env=self.env)

    def fail(self, row, what):
        self.failures += 1
        print("FAIL %s: %s" % (row, what))

    def converts(self, name, path, expected):
        out = os.path.join(self.work, name + ".tss")
        result = self.tessel_run("convert", path, out)
        if expected is None:
            if result.returncode != 1 or REFUSED.encode() not in result.stderr:
                self.fail(name, "convert: exit %d, %r; expected a refusal" % (result.returncode, result.stderr))
            return
        if result.returncode != 0:
            self.fail(name, "convert: exit %d, %r" % (result.returncode, result.stderr))
            return
        with open(out, "rb") as f:
            got = f.read()
        if got != expected + b"\0":
            self.fail(name, "convert wrote %r" % got)

    def picture_holds(self, name, how, output, pixel_of):
        _, _, planes, rows = read_png(output)
        if planes != 4:
            self.fail(name, "%s: %d planes" % (how, planes))
            return
        for y in range(HEIGHT):
            for x in range(WIDTH):
                want = pixel_of(*input_pixel(x, y))
                got = tuple(rows[y][x * 4:(x + 1) * 4])
                if got != want:
                    self.fail(name, "%s: pixel %d,%d is %s, expected %s" % (how, x, y, got, want))
                    return

    def runs(self, name, how, picture, expectation, *args):
        output = os.path.join(self.work, "%s.%s.png" % (name, how))
        result = self.tessel_run("run", *args, picture, output, "--seed", "3")
        if callable(expectation):
            if result.returncode != 0:
                self.fail(name, "%s: exit %d, %r" % (how, result.returncode, result.stderr))
            else:
                self.picture_holds(name, how, output, expectation)
        elif result.returncode != 1 or expectation.encode() not in result.stderr:
            self.fail(name, "%s: exit %d, %r; expected %r" % (how, result.returncode, result.stderr, expectation))

    def row(self, picture, fixture, converted, expectation):
        path = os.path.join(self.fixtures, fixture)
        name = fixture[:-4]
        self.converts(name, path, converted)
        self.runs(name, "run", picture, expectation, path)
        added = self.tessel_run("library", "add", name, path)
        if callable(expectation):
            if added.returncode != 0:
                self.fail(name, "library add: exit %d, %r" % (added.returncode, added.stderr))
            else:
                self.runs(name, "by_name", picture, expectation, name)
        elif added.returncode != 1:
            self.fail(name, "library add: exit %d, expected 1" % added.returncode)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("fixtures")
    parser.add_argument("--tessel", nargs="+", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    picture = os.path.join(args.work, "input.png")
    write_png(picture, WIDTH, HEIGHT, 4, input_pixel)
    table = Table(args.tessel, args.work, args.fixtures)
    for fixture, converted, expectation in ROWS:
        table.row(picture, fixture, converted, expectation)
    # The control options still override the file's slider values.
    table.runs("sliders_crlf", "overridden", picture, lambda r, g, b, a: (255, 50, 99, 255),
               os.path.join(args.fixtures, "sliders_crlf.afs"), "--slider", "5=50")
    print("%d failures" % table.failures)
    return 1 if table.failures else 0


if __name__ == "__main__":
    sys.exit(main())
