#!/usr/bin/env python3
"""The differential test of the two code generators.

Random filter programs (random_filter.py, one per seed) are run over a small
picture four times: by the 32-bit `tessel` running the stored code of the
32-bit code generator (TESSEL_CODE=document), by the same `tessel` running
its i386 code of the optimising generator, and by the 64-bit `tessel`
(the optimising generator's x86-64 code) with its vector row and once more
with TESSEL_VECTOR=off (its scalar row code); the four output pictures must be
byte-identical. A disagreement leaves the program and the pictures in the
work directory and names them.

    differential_test.py TESSEL32 TESSEL64 PICTURE WORKDIR [--seeds A-B] [--seconds S]

--seeds runs a fixed range (the test command's set); --seconds keeps drawing
new seeds from A on until the time is up (the fuzzing run). Exit status 0 when
every program agrees, 1 on a disagreement or a failed run, 77 when the 32-bit
tessel has not been built (ctest reports the test as skipped).
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import random_filter  # noqa: E402

SKIPPED = 77


def run(tessel, source, picture, output, seed, env):
    # Fixed random seed, a point and sliders, so that rnd, cdp and ctl agree.
    command = tessel + ["run", source, picture, output, "--seed", str(seed), "--slider", "1=77",
                        "--slider", "2=200", "--point", "1=3,4"]
    return subprocess.run(command, capture_output=True, text=True, timeout=120, env=env)


def runs(tessel32, tessel64):
    """The four runs: their names, tessel commands and environments."""
    stored = dict(os.environ, TESSEL_CODE="document")
    recompiled = {k: v for k, v in os.environ.items() if k != "TESSEL_CODE"}
    scalar = dict(recompiled, TESSEL_VECTOR="off")
    return (("32-bit stored", "32s", tessel32, stored), ("32-bit optimised", "32", tessel32, recompiled),
            ("64-bit", "64", tessel64, recompiled), ("64-bit scalar row", "64s", tessel64, scalar))


def check(seed, tessel32, tessel64, picture, work):
    source = os.path.join(work, "program_%d.tss" % seed)
    with open(source, "w") as f:
        f.write(random_filter.program(seed))
    outputs = []
    made = []
    for name, suffix, tessel, env in runs(tessel32, tessel64):
        output = os.path.join(work, "program_%d.out%s.png" % (seed, suffix))
        result = run(tessel, source, picture, output, seed, env)
        if result.returncode != 0:
            print("seed %d: the %s tessel failed (%d):\n%s" % (seed, name, result.returncode, result.stderr))
            return False
        with open(output, "rb") as f:
            outputs.append((name, f.read()))
        made.append(output)
    for name, picture_bytes in outputs[1:]:
        if picture_bytes != outputs[0][1]:
            print("seed %d: the %s code and the %s code disagree: %s" % (seed, outputs[0][0], name, source))
            return False
    for output in made:
        os.remove(output)
    os.remove(source)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tessel32", help="the 32-bit tessel (a command, '|' between its words)")
    parser.add_argument("tessel64", help="the 64-bit tessel")
    parser.add_argument("picture")
    parser.add_argument("work")
    parser.add_argument("--seeds", default="1-40", help="A-B: the seeds A to B")
    parser.add_argument("--seconds", type=float, default=0, help="draw seeds from A on for this long")
    args = parser.parse_args()
    tessel32 = args.tessel32.split("|")
    tessel64 = args.tessel64.split("|")
    if not os.path.exists(tessel32[-1]):
        print("the 32-bit tessel '%s' is not built (cmake --build --preset linux); skipped" % tessel32[-1])
        return SKIPPED
    os.makedirs(args.work, exist_ok=True)
    first, last = (int(v) for v in args.seeds.split("-"))
    failures = 0
    count = 0
    deadline = time.monotonic() + args.seconds
    seed = first
    while (seed <= last) if args.seconds <= 0 else (time.monotonic() < deadline):
        if not check(seed, tessel32, tessel64, args.picture, args.work):
            failures += 1
        count += 1
        seed += 1
    print("%d programs, %d disagreements or failures" % (count, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
