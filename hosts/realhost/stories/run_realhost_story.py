"""Runs one user story through pspiHost, the third-party host, in a library
of its own: filters are stored with `tessel library add`, standalones are
written with `tessel standalone`, and one driver process runs the plug-ins
in turn (each run's story works its dialog) on one picture, as a paint
program applies several filters to one document. The picture the host
leaves is compared pixel for pixel with `tessel run` of the same filters
and settings, one after the other.

Usage: run_realhost_story.py --wine WINE --tessel TESSEL.EXE --driver PSPIDRIVER.EXE
         --plugin TESSEL.8BF --work DIR (--image IN.png | --make-image WIDTHxHEIGHT)
         (--run "PLUGIN STORY.tst [DRIVER-OPTIONS]"... | --enumerate "MENU|MENU...")
         [--filter NAME=FILE]... [--slot NAME:K=LABEL,ENABLED,LO,HI]... [--counts NAME=COLOURS,COORDINATES]...
         [--selector NAME=TEXT]...
         [--standalone "OUT.8bf FILTER [STANDALONE-OPTIONS]"]...
         [--compare "FILE RUN-OPTIONS"]... [--rect T,L,B,R] [--mask MASK.png | --make-mask]
         [--expect-unchanged] [--expect-output "TEXT"]... [--clear-key "GROUP\\NAME"]...
         [--module FILE]... [--check "CHECKER.py ARGS"]... [-- DRIVER-OPTIONS...]
PLUGIN is `tessel` (the plug-in under test) or a standalone's OUT.8bf. Each
--compare is one `tessel run`, applied to what the one before it made; with
--mask the host blends each result with the picture before it through the
mask, as pspiHost does; --make-mask makes one of the picture's size (zero in
its left quarter, rising to 255 at the right edge). --expect-unchanged: the picture must come back as it
went in. --expect-output: a line the driver must print. --clear-key deletes
a standalone's settings key HKCU\\Software\\Dravik-Tessel\\GROUP\\NAME first.
--enumerate puts the plug-in, the standalones and each --module into one
folder and has the host list it: the menu entries must be exactly MENU...
("CATEGORY > NAME"), in any order. A --check runs one of the test host's
story checkers (hosts/testhost/stories/tessel); {work} in its words is DIR.
"""
import shlex
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "testhost" / "stories"))
from story_support import (STANDALONE_KEYS, Wine, fresh_work, host_words, library_env, need_display,  # noqa: E402
                           read_png, run_checks, same_pixels, split_host_options, store_filters, story_parser,
                           tessel_run, write_png)


def make_image(path, size):
    """A picture with something in every channel that moves from pixel to pixel."""
    width, height = (int(v) for v in size.split("x"))
    write_png(path, width, height, 3, lambda x, y: ((x * 7 + y) & 255, (y * 5 + x * 3) & 255, (x ^ y) & 255))


def make_mask(path, image):
    width, height = read_png(image)[:2]
    quarter = width // 4
    write_png(path, width, height, 1,
              lambda x, y: (0 if x < quarter else 255 * (x - quarter + 1) // (width - quarter),))


def blend(before_path, after_path, mask_path, out_path):
    """pspiHost's own masking: for a mask value m > 0 the result is
    (before * (255 - m) + after * (m + 1)) >> 8, else the pixel before."""
    before, after, mask = read_png(before_path), read_png(after_path), read_png(mask_path)
    width, height, planes, rows = before
    out = []
    for y in range(height):
        row = bytearray(rows[y])
        for x in range(width):
            m = mask[3][y][x * mask[2]]
            if m > 0:
                for p in range(planes):
                    i = x * planes + p
                    row[i] = (rows[y][i] * (255 - m) + after[3][y][i] * (m + 1)) >> 8
        out.append(row)
    write_png(out_path, width, height, planes, lambda x, y: out[y][x * planes:(x + 1) * planes])


def main():
    argv, driver_options = split_host_options(sys.argv[1:])
    p = story_parser(("--wine", "--tessel", "--driver", "--plugin", "--work"),
                     repeated=("--run", "--module", "--clear-key", "--standalone", "--compare", "--expect-output"),
                     filters=True)
    p.add_argument("--image")
    p.add_argument("--make-image")
    p.add_argument("--enumerate")
    p.add_argument("--rect")
    p.add_argument("--mask")
    p.add_argument("--make-mask", action="store_true")
    p.add_argument("--expect-unchanged", action="store_true")
    args = p.parse_args(argv)
    need_display("the host")

    work = fresh_work(args.work)
    wine = Wine(args.wine, library_env(work))
    image = args.image
    if args.make_image:
        image = str(work / "in.png")
        make_image(image, args.make_image)
    if args.make_mask:
        args.mask = str(work / "mask.png")
        make_mask(args.mask, image)

    store_filters(wine, args.tessel, work, args)
    for entry in args.standalone:
        out, filter_file, *options = shlex.split(entry)
        wine.run(args.tessel, "standalone", filter_file, str(work / out), *options, what=f"standalone {out}")

    for key in args.clear_key:
        wine.reg_delete(STANDALONE_KEYS + key)

    if args.enumerate is not None:
        folder = work / "plugins"
        folder.mkdir()
        shutil.copy(args.plugin, folder / "tessel.8bf")
        for entry in args.standalone:
            shutil.copy(work / shlex.split(entry)[0], folder)
        for k, module in enumerate(args.module):
            shutil.copy(module, folder / f"other{k + 1}.8bf")
        done = wine.run(args.driver, "--enumerate", str(folder), *driver_options, what="the driver")
        print(done.stdout, end="")
        listed = sorted(line[len("menu: "):].rsplit(" (entry ", 1)[0]
                        for line in done.stdout.splitlines() if line.startswith("menu: "))
        wanted = sorted(args.enumerate.split("|"))
        if listed != wanted:
            sys.exit(f"the host lists {listed}, expected {wanted}")
        return
    if not args.run:
        sys.exit("--run or --enumerate is needed")

    # One driver process for every run, in order, on one picture.
    out = work / "out.png"
    command = [args.driver]
    for k, entry in enumerate(args.run):
        plugin, script, *options = shlex.split(entry)
        plugin = args.plugin if plugin == "tessel" else str(work / plugin)
        command += ([plugin, image, str(out)] if k == 0 else ["--then", plugin]) + ["--script", script] + options
    command += host_words(work)
    if args.rect:
        command += ["--rect", args.rect]
    if args.mask:
        command += ["--mask", args.mask]
    done = wine.run(*command, *driver_options, what="the driver")
    print(done.stdout, end="")
    for line in args.expect_output:
        if line not in done.stdout.splitlines():
            sys.exit(f"the driver did not print {line!r}")

    if args.expect_unchanged:
        same_pixels(out, image)
        print(f"{out}: the picture as it went in")
    before = image
    for k, compare in enumerate(args.compare):
        words = shlex.split(compare)
        want = work / f"tessel_run_{k + 1}.png"
        if args.rect:
            top, left, bottom, right = args.rect.split(",")
            words += ["--rect", f"{left},{top},{right},{bottom}"]
        tessel_run(wine, args.tessel, words, before, want)
        if args.mask:
            blended = work / f"blended_{k + 1}.png"
            blend(before, want, args.mask, blended)
            want = blended
        before = str(want)
    if args.compare:
        same_pixels(out, before)
        print(f"{out}: the same pixels as `tessel run` of " + " then ".join(args.compare))
    # After the comparisons: a check may look at the pictures they made.
    run_checks(args.check, work, wine.env)


if __name__ == "__main__":
    main()
