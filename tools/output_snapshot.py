#!/usr/bin/env python3
"""Snapshot what tessel makes of every source in the tree, to compare builds.

For every filter source (.tss) under the source tree and for a set of random
programs, the snapshot keeps the output of "tessel compile --dump" and the
picture "tessel run" makes with a fixed seed; for every Filter Factory file
(.afs) the output of "tessel convert". Each result is named by the source's
file name and a digest of its text, so a snapshot taken before files move
compares with one taken after. Two snapshots are the same when

    diff -r BEFORE AFTER

prints nothing. A restructuring that changes no behaviour must keep them so.

    tools/output_snapshot.py OUT --tessel build/linux/bin/tessel
    tools/output_snapshot.py OUT --tessel "wine|build/win32/bin/tessel.exe"
"""

import argparse
import hashlib
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(HERE, "differential"))
import random_filter  # noqa: E402

SKIP_DIRS = {"build", ".git"}
TIMEOUT = 20


def sources(extension):
    found = []
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS)
        found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(extension)]
    return found


def key(path):
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:12]
    return "%s-%s" % (os.path.basename(path), digest)


def run(command, out_file, cwd, hide=None):
    """Runs one command in cwd; a program that never ends is cut after TIMEOUT seconds."""
    try:
        result = subprocess.run(command, capture_output=True, timeout=TIMEOUT, cwd=cwd)
        text = b"rc %d\n--- stdout\n" % result.returncode + result.stdout + b"--- stderr\n" + result.stderr
    except subprocess.TimeoutExpired:
        text = b"did not end within %d seconds\n" % TIMEOUT
    if hide:  # the snapshot's own folder, which messages may name
        text = text.replace(hide.encode(), b"OUT")
    with open(out_file, "wb") as f:
        f.write(text)


def picture_of(tessel, folder, source, picture, out_dir, name):
    output = os.path.join(out_dir, name + ".png")
    run(tessel + ["run", source, picture, output, "--seed", "5", "--slider", "1=77", "--slider", "2=200",
                  "--point", "1=3,4"], os.path.join(out_dir, name + ".run"), folder, hide=out_dir)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", help="the snapshot's folder (made anew)")
    parser.add_argument("--tessel", required=True, help="the tessel command, '|' between its words")
    parser.add_argument("--picture", default=os.path.join(ROOT, "examples", "tiles.png"))
    parser.add_argument("--random", type=int, default=40, help="random programs, seeds 1 to N")
    args = parser.parse_args()
    tessel = args.tessel.split("|")
    os.makedirs(args.out, exist_ok=True)
    # Messages name the source by its path: run each from its own folder.
    for path in sources(".tss"):
        name = key(path)
        folder, base = os.path.split(path)
        if base.startswith("endless"):
            continue  # made never to end (the interrupt tests run them); under Wine a cut run lives on
        run(tessel + ["compile", base, "--dump"], os.path.join(args.out, name + ".dump"), folder)
        picture_of(tessel, folder, base, os.path.abspath(args.picture), os.path.abspath(args.out), name)
    for path in sources(".afs"):
        folder, base = os.path.split(path)
        run(tessel + ["convert", base, "-"], os.path.join(args.out, key(path) + ".convert"), folder)
    work = os.path.join(args.out, "random")
    os.makedirs(work, exist_ok=True)
    for seed in range(1, args.random + 1):
        base = "program_%d.tss" % seed
        with open(os.path.join(work, base), "w") as f:
            f.write(random_filter.program(seed))
        run(tessel + ["compile", base, "--dump"], os.path.join(work, base + ".dump"), work)
        picture_of(tessel, work, base, os.path.abspath(args.picture), os.path.abspath(work), base)
    print("snapshot in %s" % args.out)


if __name__ == "__main__":
    main()
