"""The first start of a plug-in copied by hand into a fresh folder, against
the Wine prefix's registry (no settings file): the story writes, stores and
applies a filter; then the settings key holds the folders the plug-in chose,
the library names the filter's module file where it was expected, and the
picture equals `tessel run` of that module. With --read-only the plug-in's
folder refuses new files, and the modules go to the user's application data.
HKCU\\Software\\Dravik is cleared before and after (the ctest entries share
setup's lock on it).

Usage: first_start_story.py [--read-only] --wine WINE --tessel TESSEL.EXE
         --host TESTHOST.EXE --plugin TESSEL.8BF --probe REGISTRY_PROBE.EXE
         --work DIR --image IN.png --script STORY.tst
Exit status 77 (skipped) when the folder cannot be made read-only here.
"""
import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path

from run_story import same_pixels

SETTINGS_KEY = r"Software\Dravik\Tessaline"
FILTERS_KEY = SETTINGS_KEY + r"\Filters"
SKIPPED = 77


class Prefix:
    def __init__(self, wine):
        self.wine_program = wine
        # The registry and the plug-in's own folder, not a settings file.
        self.env = {k: v for k, v in os.environ.items() if k not in ("TESSALINE_SETTINGS", "TESSALINE_HOME")}

    def run(self, *command, check=True):
        done = subprocess.run([self.wine_program, *command], env=self.env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)
        if check and done.returncode != 0:
            sys.exit(f"{command[0]}: exit status {done.returncode}\n{done.stdout}{done.stderr}")
        return done

    def unix_path(self, windows_path):
        return Path(self.run("winepath", "-u", windows_path).stdout.strip())

    def clear_registry(self):
        self.run("reg", "delete", r"HKCU\Software\Dravik", "/f", check=False)


def win(path):
    """A path as Wine's programs see it (drive Z: is the Unix root)."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def expect(condition, what):
    if not condition:
        sys.exit("FAILED: " + what)


def string_values(prefix, probe, key):
    done = prefix.run(probe, key, check=False)
    expect(done.returncode == 0, f"the key HKCU\\{key} exists")
    values = {}
    for line in done.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "value" and fields[2] == "1":
            values[fields[1]] = fields[4]
    return values


def can_write(folder):
    try:
        (folder / "probe").write_bytes(b"p")
    except OSError:
        return False
    (folder / "probe").unlink()
    return True


def make_read_only(folder):
    """True when the folder now refuses new files: its permissions, or for
    root (whom permissions do not bind) the immutable attribute."""
    folder.chmod(0o555)
    if not can_write(folder):
        return True
    subprocess.run(["chattr", "+i", str(folder)], capture_output=True)
    return not can_write(folder)


def make_writable(folder):
    subprocess.run(["chattr", "-i", str(folder)], capture_output=True)
    folder.chmod(0o755)


def main():
    p = argparse.ArgumentParser()
    for name in ("--wine", "--tessel", "--host", "--plugin", "--probe", "--work", "--image", "--script"):
        p.add_argument(name, required=True)
    p.add_argument("--read-only", action="store_true")
    args = p.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("the test host needs an X display: set DISPLAY (tools/run-tests.sh starts Xvfb)")

    work = Path(args.work)
    if work.exists():
        make_writable(work / "plugins")
    shutil.rmtree(work, ignore_errors=True)
    folder = work / "plugins"
    folder.mkdir(parents=True)
    shutil.copy(args.plugin, folder / "tessel.8bf")

    prefix = Prefix(args.wine)
    app_data = prefix.run("cmd", "/c", "echo %APPDATA%").stdout.strip()
    expect(app_data and "%" not in app_data, f"the prefix's application data folder: {app_data!r}")
    user_data = prefix.unix_path(app_data + "\\Tessaline")
    if args.read_only:
        expected = app_data + "\\Tessaline\\TSModuls"
        if not make_read_only(folder):
            make_writable(folder)
            print("the folder cannot be made read-only here: skipped")
            sys.exit(SKIPPED)
    else:
        expected = win(folder / "TSModuls")

    prefix.clear_registry()
    shutil.rmtree(user_data, ignore_errors=True)
    try:
        out = work / "out.png"
        done = prefix.run(args.host, win(folder / "tessel.8bf"), args.image, str(out), "--script", args.script,
                          "--set", f"SHOTS={work}", "--failure-shot", str(work / "failure.png"), check=False)
        print(done.stdout, end="")
        expect(done.returncode == 0, f"the story: exit status {done.returncode}\n{done.stdout}{done.stderr}")

        settings = string_values(prefix, args.probe, SETTINGS_KEY)
        expect(settings.get("BaseModuleDirectory") == expected,
               f"BaseModuleDirectory is {settings.get('BaseModuleDirectory')!r}, expected {expected!r}")
        expect(settings.get("TessalineDirectory") == win(folder),
               f"TessalineDirectory is {settings.get('TessalineDirectory')!r}, expected the plug-in's folder")
        library = string_values(prefix, args.probe, FILTERS_KEY)
        expect("Invert" in library, f"the library names the stored filter: {sorted(library)}")
        module = prefix.unix_path(expected) / library["Invert"]
        expect(module.is_file(), f"the module file {module} exists")
        if args.read_only:
            expect(sorted(p.name for p in folder.iterdir()) == ["tessel.8bf"], "nothing written beside the plug-in")

        want = work / "tessel_run.png"
        prefix.run(args.tessel, "run", win(module), args.image, str(want))
        same_pixels(out, want)
        print(f"{out}: the same pixels as `tessel run` of {module}")
    finally:
        prefix.clear_registry()
        shutil.rmtree(user_data, ignore_errors=True)
        make_writable(folder)


if __name__ == "__main__":
    main()
