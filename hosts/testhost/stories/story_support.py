"""What the story runners share: running Wine's programs (the test host, the
third-party host's driver, `tessel`, `reg`, registry_probe) with the story's
environment, a story's directory and settings, the library that
`tessel library add` fills and the control slots written into its modules,
the host's words for a story's directory and screenshots, the checkers a
story names, and the pixel comparison with `tessel run`.

Used by tessel/run_story.py, tessel/first_start_story.py,
standalone/run_standalone_story.py, hosts/realhost/stories/run_realhost_story.py
and setup/tests/setup_story.py; each puts this folder on sys.path first.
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

STORIES = Path(__file__).resolve().parent
TESSEL_STORIES = STORIES / "tessel"
STANDALONE_STORIES = STORIES / "standalone"
# The one PNG reader and writer of the tests lives beside the command line's run tests.
sys.path.insert(0, str(STORIES.parents[2] / "cli" / "tests" / "run"))
from png_files import read_png, write_png  # noqa: E402,F401

# Under HKCU: the plug-in's settings and library, and the folder of the
# standalones' settings keys (GROUP\NAME under it).
SETTINGS_KEY = r"Software\Dravik\Tessaline"
FILTERS_KEY = SETTINGS_KEY + r"\Filters"
STANDALONE_KEYS = "Software\\Dravik-Tessel\\"

SLOT_SIZE = 44  # label 32, enabled, lo, hi
CONTROLS_AFTER_CODE = 140 + 4  # variableUse, runOptions
SELECTOR_AFTER_CONTROLS = 16 * SLOT_SIZE + 4 + 4  # controls, colourCount, coordinateCount


def run(command, env, what, check=True):
    """Runs a command with no standard input; with `check`, a non-zero exit
    status ends the story with WHAT and the command's output."""
    done = subprocess.run(command, env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if check and done.returncode != 0:
        sys.exit(f"{what}: exit status {done.returncode}\n{done.stdout}{done.stderr}")
    return done


def expect(condition, what):
    if not condition:
        sys.exit("FAILED: " + what)


def windows_path(path):
    """A path as Wine's programs see it (drive Z: is the Unix root)."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class Wine:
    """One Wine program (wine, or cmake/wine64.sh) and the environment that
    names its prefix and the story's library."""

    def __init__(self, program, env):
        self.program = program
        self.env = env

    def run(self, *command, what=None, check=True):
        return run([self.program, *command], self.env, what or command[0], check)

    def reg_add(self, key, name, data):
        self.run("reg", "add", "HKCU\\" + key, "/v", name, "/t", "REG_SZ", "/d", data, "/f")

    def reg_delete(self, key):
        """Deletes HKCU\\KEY with what is under it; a missing key is no error."""
        self.run("reg", "delete", "HKCU\\" + key, "/f", check=False)

    def clear_registry(self):
        self.reg_delete(r"Software\Dravik")

    def probe_key(self, probe, key):
        """HKCU\\KEY as registry_probe.exe reads it: None for a missing key,
        else (class, {name: (type, size, text)})."""
        done = self.run(probe, key, check=False)
        if done.returncode == 1:
            return None
        if done.returncode != 0:
            sys.exit(f"registry_probe: {done.stdout}{done.stderr}")
        key_class, values = None, {}
        for line in done.stdout.splitlines():
            fields = line.split("\t")
            if fields[0] == "class":
                key_class = fields[1]
            elif fields[0] == "value":
                values[fields[1]] = (int(fields[2]), int(fields[3]), fields[4])
        return key_class, values


def string_values(values):
    """The text values of a probed key's values."""
    return {name: text for name, (kind, size, text) in values.items() if kind == 1}


def need_display(what="the test host"):
    if not os.environ.get("DISPLAY"):
        sys.exit(f"{what} needs an X display: set DISPLAY (tools/run-tests.sh starts Xvfb)")


def fresh_work(folder):
    """The story's directory, emptied."""
    work = Path(folder)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    return work


def library_env(work):
    """The environment of a story with a library of its own in its directory."""
    return dict(os.environ, TESSALINE_SETTINGS=str(work / "settings.reg"), TESSALINE_HOME=str(work / "home"))


def registry_env():
    """The environment of a story against the prefix's registry: no settings file."""
    return {k: v for k, v in os.environ.items() if k not in ("TESSALINE_SETTINGS", "TESSALINE_HOME")}


def split_host_options(argv):
    """A runner's own words, and the host options after `--`."""
    if "--" in argv:
        return argv[:argv.index("--")], argv[argv.index("--") + 1:]
    return argv, []


def story_parser(required, repeated=(), filters=False):
    """The runner's options: REQUIRED ones, REPEATED ones (each may come
    more than once), --check, and with FILTERS the library's --filter,
    --slot, --counts and --selector (see store_filters)."""
    p = argparse.ArgumentParser()
    for name in required:
        p.add_argument(name, required=True)
    names = list(repeated) + ["--check"] + (["--filter", "--slot", "--counts", "--selector"] if filters else [])
    for name in names:
        p.add_argument(name, action="append", default=[])
    return p


def host_words(work):
    """What every story run of a host gets: ${WORK}, ${WORKWIN} (the same
    directory as a Windows path, for the file dialogs: unquoted in a story,
    so that its backslashes stay as they are) and the failure's screenshot."""
    return ["--set", f"WORK={work}", "--set", f"WORKWIN={windows_path(work)}",
            "--failure-shot", str(work / "failure.png")]


def run_checks(checks, work, env, folders=(TESSEL_STORIES,)):
    """Runs each "CHECKER.py ARGS" with {work} in its words replaced by the
    story's directory; the checker is the first of that name in FOLDERS."""
    for check in checks:
        words = [w.replace("{work}", str(work)) for w in shlex.split(check)]
        checker = next((folder / words[0] for folder in folders if (folder / words[0]).exists()),
                       folders[-1] / words[0])
        run([sys.executable, str(checker)] + words[1:], env, check)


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


def write_module_field(path, after_controls, field):
    data = bytearray(path.read_bytes())
    at = controls_offset(data) + after_controls
    data[at:at + len(field)] = field
    path.write_bytes(bytes(data))


def store_filters(wine, tessel, work, args):
    """Stores each --filter NAME=FILE with `tessel library add`, then writes
    into the modules what no source can set: control slots (--slot
    NAME:K=LABEL,ENABLED,LO,HI), colour and coordinate counts (--counts
    NAME=COLOURS,COORDINATES) and selector texts (--selector NAME=TEXT,
    entries separated by \\r\\n)."""
    for entry in args.filter:
        name, source = entry.split("=", 1)
        wine.run(tessel, "library", "add", name, source, what=f"library add {name}")
    for entry in args.slot:
        name, rest = entry.split(":", 1)
        k, fields = rest.split("=", 1)
        label, enabled, lo, hi = fields.rsplit(",", 3)
        slot = label.encode("latin-1").ljust(32, b"\0")[:32] + struct.pack("<iii", int(enabled), int(lo), int(hi))
        write_module_field(module_file(work, name), int(k) * SLOT_SIZE, slot)
    for entry in args.counts:
        name, numbers = entry.split("=", 1)
        colours, coordinates = numbers.split(",")
        write_module_field(module_file(work, name), 16 * SLOT_SIZE, struct.pack("<ii", int(colours), int(coordinates)))
    for entry in args.selector:
        name, text = entry.split("=", 1)
        text = text.replace("\\r\\n", "\r\n")
        write_module_field(module_file(work, name), SELECTOR_AFTER_CONTROLS,
                           text.encode("latin-1").ljust(512, b"\0")[:512])


def put_dword_settings(work, entries):
    """Writes each NAME=VALUE as a DWORD value of the settings key into the
    story's settings file (before the plug-in first reads it)."""
    if not entries:
        return
    path = work / "settings.reg"
    text = path.read_bytes().decode("latin-1")
    section = "[HKEY_CURRENT_USER\\Software\\Dravik\\Tessaline]\r\n"
    expect(section in text, f"{path} has no settings key")
    for entry in entries:
        name, value = entry.split("=", 1)
        text = text.replace(section, section + f'"{name}"=dword:{int(value):08x}\r\n', 1)
    path.write_bytes(text.encode("latin-1"))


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


def tessel_run(wine, tessel, words, image, want):
    """`tessel run FILE IMAGE WANT OPTIONS`, WORDS being FILE and its OPTIONS."""
    wine.run(tessel, "run", words[0], str(image), str(want), *words[1:], what="tessel run")


def compare_with_run(wine, tessel, compare, image, out, work):
    """The host's picture OUT has the pixels `tessel run` makes of IMAGE
    with COMPARE ("FILE RUN-OPTIONS")."""
    want = work / "tessel_run.png"
    tessel_run(wine, tessel, shlex.split(compare), image, want)
    same_pixels(out, want)
    print(f"{out}: the same pixels as `tessel run {compare}`")
