#!/usr/bin/env python3
"""Stories of `tessel run` over many pictures, of its streams and of Ctrl-C
in a batch, run against a built tessel.

Usage: batch_stories.py WORK --tessel COMMAND... [--posix]
  WORK is emptied first. --posix adds the stories that need a terminal
  (a pty) and SIGINT; COMMAND may start with an emulator (Wine)."""
import argparse
import glob
import os
import pty
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
INPUT = os.path.join(ROOT, "cli", "tests", "run", "input.png")
TILES = os.path.join(ROOT, "examples", "tiles.png")
SWIRL = os.path.join(ROOT, "examples", "swirl.tss")          # every core
POSTERIZE = os.path.join(ROOT, "examples", "posterize.tss")  # one thread
SLOW_ONE = os.path.join(HERE, "slow_one_thread.tss")
SLOW_EVERY = os.path.join(HERE, "slow_every_core.tss")
TIMEOUT = 120
PROGRESS = re.compile(r"^\[(\d+)/(\d+)\] (.+) -> (.+)$")

failures = []


def check(condition, story, what):
    if not condition:
        failures.append(f"{story}: {what}")
    return condition


def run(tessel, args, stdin=None, cwd=None):
    return subprocess.run(tessel + args, input=stdin, capture_output=True, cwd=cwd, timeout=TIMEOUT)


def text(data):
    return data.decode(errors="replace").replace("\r\n", "\n")


def reference(tessel, work, filter_path, picture, extra=()):
    """What a single `tessel run` makes of the picture, as bytes."""
    out = os.path.join(work, "reference_" + os.path.basename(filter_path) + "_" + os.path.basename(picture))
    result = run(tessel, ["run", filter_path, picture, out, *extra])
    if result.returncode != 0:
        raise SystemExit(f"the single run of {filter_path} failed: {text(result.stderr)}")
    with open(out, "rb") as f:
        return f.read()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def leftovers(folder):
    return [f for f in os.listdir(folder) if ".tmp" in f]


def story_broken_picture_in_the_middle(tessel, work):
    """Three pictures into -o DIR with an unreadable one in the middle, for a
    filter on every core (one picture after the other) and one on one thread
    (pictures side by side): the others are written as a single run writes
    them, the broken one is named, progress lines come in order, status 1."""
    for filter_path in (SWIRL, POSTERIZE):
        story = "broken picture, " + os.path.basename(filter_path)
        folder = os.path.join(work, "broken_" + os.path.basename(filter_path))
        os.makedirs(folder)
        names = ["one.png", "broken.png", "two.png", "three.png"]
        for name in names:
            if name == "broken.png":
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(b"\x89PNG\r\n\x1a\n only the signature")
            else:
                shutil.copy(INPUT, os.path.join(folder, name))
        expected = reference(tessel, work, filter_path, INPUT, ["--seed", "5"])
        result = run(tessel, ["run", filter_path, *names, "-o", "out", "--seed", "5"], cwd=folder)
        err = text(result.stderr)
        check(result.returncode == 1, story, f"exit status {result.returncode}, expected 1:\n{err}")
        # A Windows tessel names the output with a backslash.
        lines = [m.groups() for m in map(PROGRESS.match, err.replace("\\", "/").splitlines()) if m]
        check(lines == [(str(k + 1), "4", name, "out/" + name) for k, name in enumerate(names)],
              story, f"progress lines {lines}")
        check("tessel run: 'broken.png' is not a valid PNG file" in err, story, f"the broken picture is not named:\n{err}")
        check("1 of 4 pictures failed; the others were written" in err, story, f"no summary:\n{err}")
        for name in names:
            path = os.path.join(folder, "out", name)
            if name == "broken.png":
                check(not os.path.exists(path), story, "the broken picture has an output")
            else:
                check(os.path.exists(path) and read(path) == expected, story, f"{name} differs from a single run")
        check(not leftovers(os.path.join(folder, "out")), story, "temporary files left")
        quiet = run(tessel, ["run", filter_path, *names, "-o", "quiet", "-q"], cwd=folder)
        quiet_lines = text(quiet.stderr).splitlines()
        check(quiet.returncode == 1 and not any(PROGRESS.match(line) for line in quiet_lines) and
              any("broken.png" in line for line in quiet_lines), story, f"-q:\n{text(quiet.stderr)}")


def story_suffix(tessel, work):
    """--suffix writes beside each input, in the input's format or --format's."""
    folder = os.path.join(work, "suffix")
    os.makedirs(os.path.join(folder, "sub"))
    shutil.copy(INPUT, os.path.join(folder, "a.png"))
    shutil.copy(INPUT, os.path.join(folder, "sub", "b.png"))
    result = run(tessel, ["run", SWIRL, "a.png", os.path.join("sub", "b.png"), "--suffix", "_swirl"], cwd=folder)
    check(result.returncode == 0, "suffix", f"exit status {result.returncode}: {text(result.stderr)}")
    expected = reference(tessel, work, SWIRL, INPUT)
    for path in ("a_swirl.png", os.path.join("sub", "b_swirl.png")):
        full = os.path.join(folder, path)
        check(os.path.exists(full) and read(full) == expected, "suffix", f"{path} differs from a single run")
    result = run(tessel, ["run", SWIRL, "a.png", "--suffix", ".x", "--format", "bmp", "-o", "bmps"], cwd=folder)
    bmp = os.path.join(folder, "bmps", "a.x.bmp")
    check(result.returncode == 0 and os.path.exists(bmp) and read(bmp)[:2] == b"BM", "suffix --format bmp",
          f"no BMP written: {text(result.stderr)}")


# Batches refused before anything runs: arguments, exit status 2, the message.
REFUSED_BATCHES = [
    (["a.png", "a.png", "-o", "out"], "'a.png' and 'a.png' would both be written to"),
    (["a.png", "--suffix", ""], "would replace the input 'a.png'"),
    (["a.png", "-o", "."], "would replace the input 'a.png'"),
    (["a.png", "-", "-o", "out"], "a batch reads its pictures from files, not '-' (standard input)"),
    (["a.png", "b.png", "--format", "png"], "--format goes with -o DIR or --suffix SUFFIX"),
    (["a.png", "-o", "out", "--format", "gif"], "--format wants an extension OUT may have: gif"),
]


def story_refused_batches(tessel, work):
    folder = os.path.join(work, "refused")
    os.makedirs(folder)
    shutil.copy(INPUT, os.path.join(folder, "a.png"))
    for args, message in REFUSED_BATCHES:
        result = run(tessel, ["run", SWIRL, *args], cwd=folder)
        err = text(result.stderr)
        check(result.returncode == 2 and message in err and "see 'tessel run --help'" in err,
              "refused " + " ".join(args), f"status {result.returncode}:\n{err}")
    check(sorted(os.listdir(folder)) == ["a.png"], "refused batches", f"files written: {os.listdir(folder)}")


def story_streams(tessel, work):
    """FILTER and IN from standard input and from pipes, OUT to a pipe: the
    same picture as from files."""
    folder = os.path.join(work, "streams")
    os.makedirs(folder)
    expected = reference(tessel, work, SWIRL, INPUT)
    source = read(SWIRL)
    picture = read(INPUT)
    cases = [
        ("FILTER -", ["run", "-", INPUT, "out1.png"], source, "out1.png"),
        ("IN -", ["run", SWIRL, "-", "out2.png"], picture, "out2.png"),
        ("OUT -", ["run", SWIRL, INPUT, "-"], None, None),
        ("FILTER - in a batch", ["run", "-", INPUT, "-o", "batch", "-q"], source, os.path.join("batch", "input.png")),
    ]
    for story, args, stdin, out in cases:
        result = run(tessel, args, stdin=stdin, cwd=folder)
        if not check(result.returncode == 0, story, f"status {result.returncode}: {text(result.stderr)}"):
            continue
        made = result.stdout if out is None else read(os.path.join(folder, out))
        check(made == expected, story, "the picture differs from the one made from files")
    both = run(tessel, ["run", "-", "-", "x.png"], stdin=source, cwd=folder)
    check(both.returncode == 2 and "FILTER and IN cannot both be - (standard input)" in text(both.stderr),
          "FILTER and IN both -", text(both.stderr))
    long_source = b"R = 1; " * 2400
    too_long = run(tessel, ["run", "-", INPUT, "y.png"], stdin=long_source, cwd=folder)
    check(too_long.returncode == 2 and "standard input is longer than 16383 bytes" in text(too_long.stderr),
          "FILTER - too long", text(too_long.stderr))
    broken = run(tessel, ["run", "-", INPUT, "z.png"], stdin=b"R = ;", cwd=folder)
    check(broken.returncode == 1 and "<stdin>:1:5: error:" in text(broken.stderr), "FILTER - with an error",
          text(broken.stderr))
    not_picture = run(tessel, ["run", SWIRL, "-", "w.png"], stdin=b"no picture", cwd=folder)
    err = text(not_picture.stderr)
    check(not_picture.returncode == 2 and "standard input" in err and "tessel-standard-input" not in err,
          "IN - not a picture", err)
    check(not os.path.exists(os.path.join(folder, "y.png")) and not os.path.exists(os.path.join(folder, "z.png")),
          "refused streams", "an output was written")


def story_pipe_paths(tessel, work):
    """FILTER as /dev/stdin and as a pipe's /dev/fd path (what <(...) gives)."""
    folder = os.path.join(work, "pipes")
    os.makedirs(folder)
    expected = reference(tessel, work, SWIRL, INPUT)
    result = run(tessel, ["run", "/dev/stdin", INPUT, "stdin.png"], stdin=read(SWIRL), cwd=folder)
    check(result.returncode == 0 and read(os.path.join(folder, "stdin.png")) == expected, "FILTER /dev/stdin",
          text(result.stderr))
    readable, writable = os.pipe()
    process = subprocess.Popen(tessel + ["run", f"/dev/fd/{readable}", INPUT, "fd.png"], cwd=folder,
                               pass_fds=[readable], stderr=subprocess.PIPE)
    os.close(readable)
    with os.fdopen(writable, "wb") as pipe:
        pipe.write(read(SWIRL))
    err = process.communicate(timeout=TIMEOUT)[1]
    check(process.returncode == 0 and read(os.path.join(folder, "fd.png")) == expected, "FILTER /dev/fd/N",
          text(err))


def story_terminal(tessel, work):
    """OUT - on a terminal is refused and writes nothing there."""
    leader, follower = pty.openpty()
    result = subprocess.run(tessel + ["run", SWIRL, INPUT, "-"], stdout=follower, stderr=subprocess.PIPE,
                            timeout=TIMEOUT)
    os.close(follower)
    os.set_blocking(leader, False)
    try:
        shown = os.read(leader, 65536)
    except (BlockingIOError, OSError):
        shown = b""
    os.close(leader)
    check(result.returncode == 2 and "OUT - would write the picture to a terminal" in text(result.stderr),
          "OUT - on a terminal", text(result.stderr))
    check(b"PNG" not in shown, "OUT - on a terminal", "picture bytes reached the terminal")


class Batch:
    """A batch run whose stderr lines are read as they come."""

    def __init__(self, command, cwd):
        self.process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stderr:
            self.lines.put(text(line))
        self.lines.put(None)

    def wait_for(self, pattern):
        deadline = time.monotonic() + TIMEOUT
        while not any(re.search(pattern, line) for line in self.seen):
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                line = None
            if line is None:
                raise SystemExit(f"no '{pattern}' on stderr; it said:\n{''.join(self.seen)}")
            self.seen.append(line)

    def finish(self):
        status = self.process.wait(timeout=TIMEOUT)
        self.process.stderr.close()
        while True:
            line = self.lines.get(timeout=TIMEOUT)
            if line is None:
                return status
            self.seen.append(line)


def story_interrupt(tessel, work, presses, filter_path, count):
    """Ctrl-C after the first progress line. Once: the pictures in progress
    finish whole, no more start, status 130. Twice: it stops at once, the
    pictures in progress are not written. Never a partial or temporary file."""
    story = f"{presses} Ctrl-C, {os.path.basename(filter_path)}"
    folder = os.path.join(work, f"interrupt_{presses}_{os.path.basename(filter_path)}")
    os.makedirs(folder)
    args = ["--slider", "1=40", "--seed", "3"]
    expected = reference(tessel, work, filter_path, TILES, args)
    names = [f"p{k:02}.png" for k in range(count)]
    for name in names:
        shutil.copy(TILES, os.path.join(folder, name))
    batch = Batch(tessel + ["run", filter_path, *names, "-o", "out", *args], folder)
    try:
        batch.wait_for(PROGRESS.pattern)
        batch.process.send_signal(signal.SIGINT)
        batch.wait_for("stopping after the current pictures")
        if presses == 2:
            batch.process.send_signal(signal.SIGINT)
        status = batch.finish()
    finally:
        if batch.process.poll() is None:
            batch.process.kill()
    err = "".join(batch.seen)
    check(status == 130, story, f"exit status {status}:\n{err}")
    started = [m.group(3) for m in map(PROGRESS.match, batch.seen) if m]
    out = os.path.join(folder, "out")
    written = sorted(os.listdir(out)) if os.path.isdir(out) else []
    check(not leftovers(out), story, f"temporary files left: {written}")
    check(len(started) < count, story, "every picture started")
    for name in written:
        check(read(os.path.join(out, name)) == expected, story, f"{name} is not the whole picture")
    if presses == 1:
        check(written == sorted(started), story, f"started {started}, written {written}")
        check("pictures were not run" in err, story, f"no word of the pictures not run:\n{err}")
    else:
        check(len(written) < len(started), story, f"every started picture was written: {written}")
        check("stopped; the pictures in progress were not written" in err, story, err)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("--posix", action="store_true")
    parser.add_argument("--tessel", nargs="+", required=True)
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    tessel = options.tessel
    story_broken_picture_in_the_middle(tessel, options.work)
    story_suffix(tessel, options.work)
    story_refused_batches(tessel, options.work)
    story_streams(tessel, options.work)
    if options.posix:
        story_pipe_paths(tessel, options.work)
        story_terminal(tessel, options.work)
        side_by_side = min(os.cpu_count() or 1, 64) + 3
        for presses in (1, 2):
            story_interrupt(tessel, options.work, presses, SLOW_EVERY, 4)
            story_interrupt(tessel, options.work, presses, SLOW_ONE, side_by_side)
    for failure in failures:
        print("FAILED", failure)
    if failures:
        return 1
    print("every batch story passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
