"""The first start of a plug-in copied by hand into a fresh folder, against
the Wine prefix's registry (no settings file): the story writes, stores and
applies a filter; then the settings key holds the folders the plug-in chose,
the library names the filter's module file where it was expected, and the
picture equals `tessel run` of that module. With --read-only the plug-in's
folder refuses new files, and the modules go to the user's application data.
HKCU\\Software\\Dravik is cleared before and after (the ctest entries share
setup's lock on it). With --fresh-prefix the story runs in a Wine prefix
made for it in DIR (win32 or win64), as on a machine where nothing was ever
installed; --host may be any host that takes the test host's arguments (the
driver of the third-party host does).

Usage: first_start_story.py [--read-only] [--fresh-prefix win32|win64]
         --wine WINE --tessel TESSEL.EXE
         --host HOST.EXE --plugin TESSEL.8BF --probe REGISTRY_PROBE.EXE
         --work DIR --image IN.png --script STORY.tst
Exit status 77 (skipped) when the folder cannot be made read-only here.
"""
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from story_support import (FILTERS_KEY, SETTINGS_KEY, Wine, expect, need_display, registry_env,  # noqa: E402
                           same_pixels, story_parser, string_values, tessel_run, windows_path as win)

SKIPPED = 77


class Prefix(Wine):
    def __init__(self, wine):
        # The registry and the plug-in's own folder, not a settings file.
        super().__init__(wine, registry_env())
        self.fresh = False

    def make_fresh(self, folder, arch):
        """A new prefix of its own in `folder`, prepared as tools/run-tests.sh
        prepares the shared ones. It is made by the story's own Wine program
        (the 64-bit loader for win64), tried once more when a busy machine
        left it without its system files, and its server then runs with no
        pipes of ours, so that no Wine process outlives a run holding its
        output open."""
        # cmake/wine64.sh takes its prefix from TESSEL_WINEPREFIX64.
        self.env.update(WINEPREFIX=str(folder), TESSEL_WINEPREFIX64=str(folder), WINEARCH=arch)
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        kernel = folder / "drive_c" / "windows" / "system32" / "kernel32.dll"
        for _ in range(2):
            subprocess.run(["wineserver", "-k"], **quiet)
            shutil.rmtree(folder, ignore_errors=True)
            subprocess.run([self.program, "wineboot", "--init"], **quiet)
            if kernel.exists():
                break
        expect(kernel.exists(), f"a fresh Wine prefix in {folder}")
        subprocess.run(["wineserver", "-p"], **quiet)
        self.fresh = True
        self.run("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f")
        self.run("reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0",
                 "/f")
        fonts = folder / "drive_c" / "windows" / "Fonts"
        marlett = Path("/usr/share/wine/fonts/marlett.ttf")
        if fonts.is_dir() and marlett.exists():
            shutil.copy(marlett, fonts)

    def end(self):
        if self.fresh:
            subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)

    def unix_path(self, windows_path):
        return Path(self.run("winepath", "-u", windows_path).stdout.strip())


def probed_strings(prefix, probe, key):
    found = prefix.probe_key(probe, key)
    expect(found is not None, f"the key HKCU\\{key} exists")
    return string_values(found[1])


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
    p = story_parser(("--wine", "--tessel", "--host", "--plugin", "--probe", "--work", "--image", "--script"))
    p.add_argument("--read-only", action="store_true")
    p.add_argument("--fresh-prefix", choices=("win32", "win64"))
    args = p.parse_args()
    need_display()

    work = Path(args.work)
    if work.exists():
        make_writable(work / "plugins")
    shutil.rmtree(work, ignore_errors=True)
    folder = work / "plugins"
    folder.mkdir(parents=True)
    shutil.copy(args.plugin, folder / "tessel.8bf")

    prefix = Prefix(args.wine)
    if args.fresh_prefix:
        prefix.make_fresh(work / "prefix", args.fresh_prefix)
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
                          "--set", f"SHOTS={work}", "--failure-shot", str(work / "failure.png"), what="the story")
        print(done.stdout, end="")

        settings = probed_strings(prefix, args.probe, SETTINGS_KEY)
        expect(settings.get("BaseModuleDirectory") == expected,
               f"BaseModuleDirectory is {settings.get('BaseModuleDirectory')!r}, expected {expected!r}")
        expect(settings.get("TessalineDirectory") == win(folder),
               f"TessalineDirectory is {settings.get('TessalineDirectory')!r}, expected the plug-in's folder")
        library = probed_strings(prefix, args.probe, FILTERS_KEY)
        expect("Invert" in library, f"the library names the stored filter: {sorted(library)}")
        module = prefix.unix_path(expected) / library["Invert"]
        expect(module.is_file(), f"the module file {module} exists")
        if args.read_only:
            expect(sorted(p.name for p in folder.iterdir()) == ["tessel.8bf"], "nothing written beside the plug-in")

        want = work / "tessel_run.png"
        tessel_run(prefix, args.tessel, [win(module)], args.image, want)
        same_pixels(out, want)
        print(f"{out}: the same pixels as `tessel run` of {module}")
    finally:
        prefix.clear_registry()
        shutil.rmtree(user_data, ignore_errors=True)
        make_writable(folder)
        prefix.end()


if __name__ == "__main__":
    main()
