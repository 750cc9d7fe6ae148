"""Runs one user story of tessel.8bf through the test host, in a library of
its own: the filters are stored with `tessel library add` (and, where the
story needs them, given control slots no source can set), the story drives
the main dialog, and the picture the host wrote is compared pixel for pixel
with what `tessel run` makes of the same filter and settings.

Usage: run_story.py --wine WINE --tessel TESSEL.EXE --host TESTHOST.EXE
         --plugin TESSEL.8BF --work DIR --image IN.png
         --script "STORY.tst [HOST-OPTIONS]"...
         [--filter NAME=FILE]... [--slot NAME:K=LABEL,ENABLED,LO,HI]...
         [--selector NAME=TEXT] [--counts NAME=COLOURS,COORDINATES]
         [--compare "FILE RUN-OPTIONS"] [--no-output]
         [--library-after "NAMES"] [--check "CHECKER.py ARGS"]...
         [--copy FILE[=NAME]]... [--interchange SOURCE=NAME.tsi]...
         [-- HOST-OPTIONS...]
A selector TEXT separates its entries with \\r\\n (backslash, r, backslash, n).
{work} in a check's words is the story's directory. --copy puts a file into
it for the story's file dialogs; --interchange writes an interchange file
there with `tessel compile SOURCE -o`. HOST-OPTIONS after --
go to every run of the host.
"""
import argparse
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[4] / "cli" / "tests" / "run"))
from png_files import read_png  # noqa: E402

SLOT_SIZE = 44  # label 32, enabled, lo, hi
CONTROLS_AFTER_CODE = 140 + 4  # variableUse, runOptions
SELECTOR_AFTER_CONTROLS = 16 * SLOT_SIZE + 4 + 4  # controls, colourCount, coordinateCount


def run(command, env, what):
    done = subprocess.run(command, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{what}: exit status {done.returncode}\n{done.stdout}{done.stderr}")
    return done


def module_file(work, name):
    """The module file the settings name for a stored filter."""
    text = (work / "settings.reg").read_text(encoding="latin-1")
    found = re.search(r'^"' + re.escape(name) + r'"="([^"]+)"', text, re.MULTILINE)
    if not found:
        sys.exit(f"the library holds no filter {name}")
    return work / "home" / "TSModuls" / found.group(1)


def controls_offset(data):
    """Where the control slots start: after the source, 0x1A, "mC", the code
    length, four entry offsets, the code, variableUse and runOptions."""
    end = data.index(b"\x1amC")
    code_length = struct.unpack_from("<i", data, end + 3)[0]
    return end + 3 + 4 + 16 + code_length + CONTROLS_AFTER_CODE


def set_slot(path, k, label, enabled, lo, hi):
    data = bytearray(path.read_bytes())
    at = controls_offset(data) + k * SLOT_SIZE
    data[at:at + SLOT_SIZE] = label.encode("latin-1").ljust(32, b"\0")[:32] + struct.pack("<iii", enabled, lo, hi)
    path.write_bytes(bytes(data))


def set_counts(path, colours, coordinates):
    data = bytearray(path.read_bytes())
    at = controls_offset(data) + 16 * SLOT_SIZE
    data[at:at + 8] = struct.pack("<ii", colours, coordinates)
    path.write_bytes(bytes(data))


def set_selector(path, text):
    data = bytearray(path.read_bytes())
    at = controls_offset(data) + SELECTOR_AFTER_CONTROLS
    data[at:at + 512] = text.encode("latin-1").ljust(512, b"\0")[:512]
    path.write_bytes(bytes(data))


def store_filters(wine, tessel, work, env, filters, slots=(), counts=(), selectors=()):
    """Stores each NAME=FILE with `tessel library add`, then writes into the
    modules what no source can set: control slots (NAME:K=LABEL,ENABLED,LO,HI),
    colour and coordinate counts (NAME=COLOURS,COORDINATES) and selector texts
    (NAME=TEXT, entries separated by \\r\\n)."""
    for entry in filters:
        name, source = entry.split("=", 1)
        run([wine, tessel, "library", "add", name, source], env, f"library add {name}")
    for entry in slots:
        name, rest = entry.split(":", 1)
        k, fields = rest.split("=", 1)
        label, enabled, lo, hi = fields.rsplit(",", 3)
        set_slot(module_file(work, name), int(k), label, int(enabled), int(lo), int(hi))
    for entry in counts:
        name, numbers = entry.split("=", 1)
        colours, coordinates = numbers.split(",")
        set_counts(module_file(work, name), int(colours), int(coordinates))
    for entry in selectors:
        name, text = entry.split("=", 1)
        set_selector(module_file(work, name), text.replace("\\r\\n", "\r\n"))


def same_pixels(got_path, want_path):
    got, want = read_png(got_path), read_png(want_path)
    if got[:3] != want[:3]:
        sys.exit(f"{got_path} is {got[:3]}, `tessel run` wrote {want[:3]}")
    width, _, planes, rows = got
    for y, (a, b) in enumerate(zip(rows, want[3])):
        if a != b:
            x = next(i for i in range(len(a)) if a[i] != b[i]) // planes
            sys.exit(f"{got_path} differs from `tessel run`'s picture at ({x},{y}): "
                     f"{tuple(a[x * planes:(x + 1) * planes])} against {tuple(b[x * planes:(x + 1) * planes])}")


def main():
    argv = sys.argv[1:]
    host_options = []
    if "--" in argv:
        host_options = argv[argv.index("--") + 1:]
        argv = argv[:argv.index("--")]
    p = argparse.ArgumentParser()
    for name in ("--wine", "--tessel", "--host", "--plugin", "--work", "--image"):
        p.add_argument(name, required=True)
    p.add_argument("--script", action="append", required=True)
    p.add_argument("--library-after")
    p.add_argument("--check", action="append", default=[])
    p.add_argument("--filter", action="append", default=[])
    p.add_argument("--slot", action="append", default=[])
    p.add_argument("--selector", action="append", default=[])
    p.add_argument("--counts", action="append", default=[])
    p.add_argument("--copy", action="append", default=[])
    p.add_argument("--interchange", action="append", default=[])
    p.add_argument("--compare")
    p.add_argument("--no-output", action="store_true")
    args = p.parse_args(argv)
    if not os.environ.get("DISPLAY"):
        sys.exit("the test host needs an X display: set DISPLAY (tools/run-tests.sh starts Xvfb)")

    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    env = dict(os.environ, TESSALINE_SETTINGS=str(work / "settings.reg"), TESSALINE_HOME=str(work / "home"))

    store_filters(args.wine, args.tessel, work, env, args.filter, args.slot, args.counts, args.selector)

    for entry in args.copy:
        path, _, name = entry.partition("=")
        shutil.copy(path, work / (name or Path(path).name))
    for entry in args.interchange:
        source, name = entry.split("=", 1)
        run([args.wine, args.tessel, "compile", source, "-o", str(work / name)], env, f"compile {source}")

    # Each script is one opening of the dialog in the same library: a later
    # one sees what an earlier one left. Words after a script's name are
    # host options for its run only.
    out = work / "out.png"
    for script_and_options in args.script:
        script, *options = shlex.split(script_and_options)
        command = [args.wine, args.host, args.plugin, args.image]
        if not args.no_output:
            command.append(str(out))
        # WORKWIN: the same directory as a Windows path, for the file dialogs
        # (unquoted in a story, so that its backslashes stay as they are).
        windows_work = "Z:" + str(work.resolve()).replace("/", "\\")
        command += ["--script", script, "--set", f"WORK={work}", "--set", f"WORKWIN={windows_work}",
                    "--failure-shot", str(work / "failure.png")]
        done = run(command + host_options + options, env, f"the story {script}")
        print(done.stdout, end="")

    if args.library_after is not None:
        listed = run([args.wine, args.tessel, "library", "list"], env, "library list").stdout.split()
        if listed != args.library_after.split():
            sys.exit(f"the library holds {listed}, expected {args.library_after.split()}")
    for check in args.check:
        words = [w.replace("{work}", str(work)) for w in shlex.split(check)]
        run([sys.executable, str(Path(__file__).parent / words[0])] + words[1:], env, check)

    if args.compare:
        compare = shlex.split(args.compare)
        want = work / "tessel_run.png"
        run([args.wine, args.tessel, "run", compare[0], args.image, str(want)] + compare[1:], env,
            "tessel run")
        same_pixels(out, want)
        print(f"{out}: the same pixels as `tessel run {args.compare}`")


if __name__ == "__main__":
    main()
