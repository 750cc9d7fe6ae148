"""Runs one user story of a standalone filter through the test host: the
standalones are written with `tessel standalone`, the story drives their
dialog, the registry key they keep their settings under is checked, and
the picture the host wrote is compared pixel for pixel with what
`tessel run` makes of the same filter and settings.

Usage: run_standalone_story.py --wine WINE --tessel TESSEL.EXE --host TESTHOST.EXE
         --template TESSELSTAND.TPL --work DIR --image IN.png --key "GROUP\\NAME"
         --make "OUT.8bf FILTER [STANDALONE-OPTIONS]"... [--copy-template OUT.8bf]
         [--corrupt OUT.8bf] [--retarget OUT.8bf]
         --script "OUT.8bf STORY.tst [HOST-OPTIONS]"...
         [--expect-sliders V1,V2,...|none] [--expect-menu "GROUP > NAME"]
         [--compare "FILE RUN-OPTIONS"] [--expect-image EXPECTED.png]
         [--check "CHECKER.py ARGS"]...
OUT.8bf names are files in DIR; --copy-template runs the template itself
(its sample filter) under that name. The key is deleted before the first run.
--expect-sliders checks the first values of "SliderSettings" under the key
(none: the key exists and holds no such value); --expect-menu checks where
the host lists each filter it loads, from their property lists. --corrupt changes one byte
of the written filter block; --retarget makes a 64-bit block's code one for
another module, with a matching check value. --expect-image compares the host's picture
with a stored one. {work} in a check's words is DIR.
"""
import os
import shlex
import shutil
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from story_support import (STANDALONE_KEYS, STANDALONE_STORIES, TESSEL_STORIES, Wine,  # noqa: E402
                           compare_with_run, fresh_work, host_words, need_display, run_checks, same_pixels,
                           story_parser)


def slider_settings(wine, key):
    """The 16 values of SliderSettings, None when the key holds no such value;
    exits when the key is missing."""
    done = wine.run("reg", "query", "HKCU\\" + STANDALONE_KEYS + key, check=False)
    if done.returncode != 0:
        sys.exit(f"the settings key HKCU\\{STANDALONE_KEYS + key} is missing\n{done.stdout}{done.stderr}")
    for line in done.stdout.splitlines():
        words = line.split()
        if len(words) >= 3 and words[0] == "SliderSettings" and words[1] == "REG_BINARY":
            data = bytes.fromhex(words[2])
            return list(struct.unpack(f"<{len(data) // 4}i", data))
    return None


def corrupt(path, key):
    """Changes one letter of the block's group text (the group's 24-byte field
    followed by the name, which only the block holds): the check value no
    longer matches."""
    group, name = key.split("\\")
    data = bytearray(path.read_bytes())
    at = data.find(group.encode("latin-1").ljust(24, b"\0") + name.encode("latin-1") + b"\0")
    if at < 0:
        sys.exit(f"{path}: no filter block with group {group} and name {name}")
    data[at] ^= 0x20
    path.write_bytes(bytes(data))


def block_check_value(block):
    """The block's check value over bytes 4 to its end, as its writer
    computes it."""
    total, shift = 0x54534C4E, 5
    for i in range(4, len(block)):
        v = (block[i] + i) & 0xFFFFFFFF
        s = shift % 32
        total ^= ((v << s) | (v >> (32 - s))) & 0xFFFFFFFF if s else v
        shift += 3
    return total


BLOCK64_SIZE, BLOCK64_LAYOUT = 34688, 520


def retarget(path, key):
    """Makes a 64-bit block's code one for another module: its first
    run-context offset changes, and its check value is made to match, so
    only the module test can refuse it."""
    group, name = key.split("\\")
    data = bytearray(path.read_bytes())
    at = data.find(b"TS64" + group.encode("latin-1").ljust(24, b"\0") + name.encode("latin-1") + b"\0")
    if at < 0:
        sys.exit(f"{path}: no 64-bit filter block with group {group} and name {name}")
    start = at - 4
    word = struct.unpack_from("<I", data, start + BLOCK64_LAYOUT)[0]
    struct.pack_into("<I", data, start + BLOCK64_LAYOUT, word + 8)
    struct.pack_into("<I", data, start, block_check_value(data[start:start + BLOCK64_SIZE]))
    path.write_bytes(bytes(data))


def main():
    p = story_parser(("--wine", "--tessel", "--host", "--template", "--work", "--image", "--key"),
                     repeated=("--make",))
    p.add_argument("--copy-template")
    p.add_argument("--script", action="append", required=True)
    p.add_argument("--corrupt")
    p.add_argument("--retarget")
    p.add_argument("--expect-sliders")
    p.add_argument("--expect-menu")
    p.add_argument("--compare")
    p.add_argument("--expect-image")
    args = p.parse_args()
    need_display()

    work = fresh_work(args.work)
    wine = Wine(args.wine, dict(os.environ))
    wine.reg_delete(STANDALONE_KEYS + args.key)

    for make in args.make:
        out, filt, *options = shlex.split(make)
        wine.run(args.tessel, "standalone", filt, str(work / out), "--template", args.template, *options,
                 what=f"tessel standalone {out}")
    if args.copy_template:
        shutil.copyfile(args.template, work / args.copy_template)
    if args.corrupt:
        corrupt(work / args.corrupt, args.key)
    if args.retarget:
        retarget(work / args.retarget, args.key)

    out = work / "out.png"
    for script_and_options in args.script:
        plugin, script, *options = shlex.split(script_and_options)
        done = wine.run(args.host, str(work / plugin), args.image, str(out), "--script", script, *host_words(work),
                        *options, what=f"the story {script}")
        print(done.stdout, end="")
        if args.expect_menu and f"menu: {args.expect_menu}\n" not in done.stdout:
            sys.exit(f"the host did not list {plugin} as '{args.expect_menu}'")

    if args.expect_sliders:
        values = slider_settings(wine, args.key)
        if args.expect_sliders == "none":
            if values is not None:
                sys.exit(f"SliderSettings holds {values}: nothing should have been written")
        else:
            want = [int(v) for v in args.expect_sliders.split(",")]
            if values is None or values[:len(want)] != want:
                sys.exit(f"SliderSettings holds {values}, expected {want} first")
        print(f"HKCU\\{STANDALONE_KEYS + args.key}: SliderSettings {values}")
    run_checks(args.check, work, wine.env, (STANDALONE_STORIES, TESSEL_STORIES))

    if args.compare:
        compare_with_run(wine, args.tessel, args.compare, args.image, out, work)
    if args.expect_image:
        same_pixels(out, Path(args.expect_image))
        print(f"{out}: the same pixels as {args.expect_image}")


if __name__ == "__main__":
    main()
