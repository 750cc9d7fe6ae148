#!/usr/bin/env python3
"""One thread against every core: the same filters, the same pictures.

Each filter is run over a picture by `tessel run` twice, with TESSEL_THREADS=1
and with TESSEL_THREADS=4 (four worker threads for every band a filter
allows); the two output pictures must be byte-identical. The filters are the
given source files (the bundled examples, the test programs) and the random
programs of random_filter.py for the seeds, each both as generated and with
its variables set in every pixel, so that many of them may use every core.
`tessel compile --dump` tells which may; the test fails when none of them may,
since the comparison would then prove nothing.

    threads_test.py WORKDIR PICTURE --tessel CMD... [--seeds A-B] [--sources FILE...]

CMD is the tessel command (an emulator before it for a cross build). Exit
status 0 when every filter agrees, 1 on a disagreement or a failed run.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import random_filter  # noqa: E402


def run(tessel, source, picture, output, threads):
    env = dict(os.environ, TESSEL_THREADS=str(threads))
    command = tessel + ["run", source, picture, output, "--seed", "7", "--slider", "1=77", "--slider", "2=200",
                        "--point", "1=3,4"]
    return subprocess.run(command, capture_output=True, text=True, timeout=300, env=env)


def may_use_every_core(tessel, source):
    result = subprocess.run(tessel + ["compile", source, "--dump"], capture_output=True, text=True, timeout=120)
    return "parallel main 1" in result.stdout.replace("\r", "")


def check(tessel, source, picture, work, name):
    outputs = []
    for threads in (1, 4):
        output = os.path.join(work, "%s.threads%d.png" % (name, threads))
        result = run(tessel, source, picture, output, threads)
        # The messages name the output file; the rest must agree.
        message = result.stderr.replace("\r", "").replace(output, "OUT")
        outputs.append((result.returncode, message, output))
    (rc1, err1, out1), (rc4, err4, out4) = outputs
    if rc1 != rc4 or err1 != err4:
        print("%s: one thread ended %d (%s), every core %d (%s)" % (name, rc1, err1.strip(), rc4, err4.strip()))
        return False
    if rc1 == 0:
        with open(out1, "rb") as a, open(out4, "rb") as b:
            if a.read() != b.read():
                print("%s: one thread and every core disagree: %s" % (name, source))
                return False
    for _, _, output in outputs:
        if os.path.exists(output):
            os.remove(output)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("work")
    parser.add_argument("picture")
    parser.add_argument("--tessel", nargs="+", required=True)
    parser.add_argument("--seeds", default="1-40")
    parser.add_argument("--sources", nargs="*", default=[])
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    first, last = (int(v) for v in args.seeds.split("-"))

    filters = [(os.path.basename(path), path) for path in args.sources]
    for seed in range(first, last + 1):
        for per_pixel in (False, True):
            name = "program_%d%s" % (seed, "_per_pixel" if per_pixel else "")
            path = os.path.join(args.work, name + ".tss")
            with open(path, "w") as f:
                f.write(random_filter.program(seed, per_pixel))
            filters.append((name, path))

    failures = 0
    parallel = 0
    for name, path in filters:
        if may_use_every_core(args.tessel, path):
            parallel += 1
        if not check(args.tessel, path, args.picture, args.work, name):
            failures += 1
        elif path.startswith(args.work):
            os.remove(path)
    print("%d filters, %d of them on every core, %d disagreements" % (len(filters), parallel, failures))
    if parallel == 0:
        print("no filter may use every core: the comparison proves nothing")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
