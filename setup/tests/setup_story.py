"""Runs one user story of setup.exe or uninst.exe under Wine, from a copy of
the distribution folder, against the test's Wine prefix, and checks what the
program left: its exit status, the registry (keys, classes, values and their
stored sizes, read by registry_probe.exe), the installed files and the
sample module files, the entry in the list of installed programs, the
Start-menu shortcuts and the command line. The registry key of Tessaline,
that entry, the Start-menu folder and the files scheduled for removal at
the next start are cleared before and after each story (the ctest entries
take turns through a resource lock).
The stories of a 64-bit Windows run setup (a 32-bit program) in the 64-bit
Wine prefix, TESSEL_WINEPREFIX64 (by default ~/.wine-tessaline64).

Usage: setup_story.py SCENARIO --wine WINE --host TESTHOST.EXE
         --probe REGISTRY_PROBE.EXE --dist DIST --work DIR --image IN.png
         --tessel TESSEL.EXE --stories DIR [--host64 TESTHOST64.EXE]
"""
import argparse
import contextlib
import filecmp
import glob
import os
import shutil
import re
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "hosts" / "testhost" / "stories"))
from story_support import (FILTERS_KEY, SETTINGS_KEY, TESSEL_STORIES, Wine, expect, read_png,  # noqa: E402
                           registry_env, string_values, windows_path)

DIST_FILES = ["tsexmpl.txt", "license.txt", "liesmich.txt", "readme.txt", "tessel.8bf", "setup.exe", "uninst.exe"]
SAMPLES = ["Swirl", "Ripple", "Emboss", "Posterize"]
I386, AMD64 = 0x014C, 0x8664
PROGRAMS_ENTRY_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaline"
SESSION_MANAGER_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager"
SHORTCUTS = {"Tessaline Manual.lnk": "fxref3.htm", "Uninstall Tessaline.lnk": "uninst.exe"}
VERSION_HEADER = Path(__file__).resolve().parents[2] / "plugin" / "contracts" / "version.h"


def fake_program(path, machine):
    """The first bytes of a PE program of that machine: all setup reads of a host."""
    path.parent.mkdir(parents=True, exist_ok=True)
    header = bytearray(0x40 + 24)
    header[0:2] = b"MZ"
    struct.pack_into("<I", header, 0x3C, 0x40)
    header[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<H", header, 0x44, machine)
    path.write_bytes(bytes(header))


def pe_machine(path):
    data = Path(path).read_bytes()
    return struct.unpack_from("<H", data, struct.unpack_from("<I", data, 0x3C)[0] + 4)[0]


class Story(Wine):
    def __init__(self, args):
        # The plug-in reads the registry that setup wrote, not a settings file.
        super().__init__(args.wine, registry_env())
        self.args = args
        self.work = Path(args.work)
        shutil.rmtree(self.work, ignore_errors=True)
        self.work.mkdir(parents=True)
        self.dist = self.work / "dist"
        shutil.copytree(args.dist, self.dist)
        prefix64 = os.environ.get("TESSEL_WINEPREFIX64", str(Path.home() / ".wine-tessaline64"))
        if args.scenario in WINDOWS64:
            self.env["WINEPREFIX"] = prefix64
            self.env["WINEARCH"] = "win64"
        # The win64 build's programs run through wine64.sh, in the 64-bit prefix.
        self.windows64 = args.scenario in WINDOWS64 or Path(args.wine).name == "wine64.sh"
        # Wine would mirror each Start-menu shortcut into the desktop's own menus.
        overrides = [o for o in [self.env.get("WINEDLLOVERRIDES", ""), "winemenubuilder.exe=d"] if o]
        self.env["WINEDLLOVERRIDES"] = ";".join(overrides)
        self.prefix = Path(prefix64 if self.windows64 else self.env.get("WINEPREFIX", str(Path.home() / ".wine")))

    win = staticmethod(windows_path)

    def command_line_source(self):
        """The distribution's command line that setup installs as tessel.exe here."""
        return "tessel64.exe" if self.windows64 and (self.dist / "tessel64.exe").exists() else "tessel.exe"

    def start_menu(self):
        """The prefix's Start-menu folder of Tessaline (which may not exist)."""
        found = glob.glob(str(self.prefix / "drive_c" / "users" / "*" / "AppData" / "Roaming" / "Microsoft" /
                              "Windows" / "Start Menu" / "Programs"))
        expect(len(found) == 1, f"one Programs folder in the prefix: {found}")
        return Path(found[0]) / "Tessaline"

    @contextlib.contextmanager
    def session(self):
        """Keeps the prefix's Wine session running: its next start, like a
        start of Windows, carries out the removals scheduled for it."""
        holder = subprocess.Popen([self.args.wine, "cmd"], env=self.env, stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            yield
        finally:
            holder.stdin.close()
            try:
                holder.wait(timeout=30)
            except subprocess.TimeoutExpired:
                holder.kill()
                holder.wait()

    def pending_removals(self):
        """The text of the files and folders Windows removes at its next start."""
        done = self.run("reg", "query", SESSION_MANAGER_KEY, "/v", "PendingFileRenameOperations", check=False)
        return done.stdout if done.returncode == 0 else ""

    def clear_registry(self):
        super().clear_registry()
        self.reg_delete(PROGRAMS_ENTRY_KEY)
        self.run("reg", "delete", SESSION_MANAGER_KEY, "/v", "PendingFileRenameOperations", "/f", check=False)
        shutil.rmtree(self.start_menu(), ignore_errors=True)

    def play(self, program, story, expect_exit, folder=None, **values):
        """Runs the program from the distribution copy (or FOLDER) with the story."""
        command = [self.args.host, "--program", self.win((folder or self.dist) / program), "--script",
                   str(Path(self.args.stories) / story), "--expect-exit", str(expect_exit),
                   "--failure-shot", str(self.work / "failure.png"), "--set", "SHOTS=" + str(self.work)]
        for name, value in values.items():
            command += ["--set", f"{name}={value}"]
        # Into a file, not a pipe: inside a kept session, the desktop process
        # that the first window starts inherits the output and outlives the story.
        log = self.work / "play.log"
        with open(log, "w") as out:
            done = subprocess.run([self.program, *command], env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.STDOUT)
        if done.returncode != 0:
            sys.exit(f"{program} with {story}: exit status {done.returncode}\n{log.read_text()}")

    def key(self, path):
        """None for a missing key, else (class, {name: (type, size, text)})."""
        return self.probe_key(self.args.probe, path)


def package_records(path):
    """(name, module bytes) of each record of a sample package."""
    data, at, records = Path(path).read_bytes(), 0, []
    while at < len(data):
        n = struct.unpack_from("<h", data, at)[0]
        name = data[at + 2:at + 2 + n - 1].decode("latin-1")
        at += 2 + n
        m = struct.unpack_from("<h", data, at)[0]
        if at + 2 + m > len(data):
            break  # a record cut by the end of the file is no record
        records.append((name, data[at + 2:at + 2 + m]))
        at += 2 + m
    return records


def check_samples_installed(story, filters_dir, values, skipped=()):
    for k, (name, module) in enumerate(package_records(story.dist / "tsdemos.tsd"), start=1):
        if name in skipped:
            continue
        file_name = f"dravikdm{k:02d}"
        expect(values.get(name) == (1, len(file_name) + 1, file_name), f"library value {name} = {file_name}")
        expect((filters_dir / file_name).read_bytes() == module, f"{file_name} holds the record's module")


def first_install(story, apply=True):
    """The defaults, then the user's folders: every value, file and sample."""
    inst, filters, host = story.work / "Tessel", story.work / "Tessel" / "Filters", story.work / "host1"
    host.mkdir()
    template = story.dist / "tesselstand.tpl"
    if not template.exists():  # until the build makes the template: a stand-in shows that it goes along
        template.write_bytes(b"MZ template stand-in")
    story.play("setup.exe", "first_install.tst", 0, INSTALL=story.win(inst), FILTERS=story.win(filters),
               HOST1=story.win(host))
    settings = story.key(SETTINGS_KEY)
    expect(settings is not None, "the settings key exists")
    expect(settings[0] == "Tessel settings", f"settings key class: {settings[0]!r}")
    want = {"TessalineDirectory": story.win(inst), "BaseModuleDirectory": story.win(filters),
            "ApplicationDirectory1": story.win(host),
            "ApplicationPlugin1": "64" if pe_machine(story.dist / "tessel.8bf") == AMD64 else "32"}
    for name, text in want.items():
        expect(settings[1].get(name) == (1, len(text) + 1, text), f"{name}: {settings[1].get(name)}")
    expect(set(settings[1]) == set(want), f"only the folders and kinds are written: {sorted(settings[1])}")
    library = story.key(FILTERS_KEY)
    expect(library[0] == "Tessel modules", f"library key class: {library[0]!r}")
    check_samples_installed(story, filters, library[1])
    for name in DIST_FILES:
        expect(filecmp.cmp(story.dist / name, inst / name, shallow=False), f"{name} copied")
    expect(filecmp.cmp(template, inst / "tesselstand.tpl", shallow=False), "the standalone template goes along")
    for page in story.dist.glob("f*.htm"):
        expect((inst / page.name).exists(), f"{page.name} copied")
    expect(filecmp.cmp(story.dist / "tessel.8bf", host / "tessel.8bf", shallow=False), "tessel.8bf in the host folder")
    expect(not (inst / "tsdemos.tsd").exists(), "the package itself is not copied")
    check_programs_entry(story, inst, [host / "tessel.8bf"])
    if apply:
        apply_sample(story, host)
    return inst, filters, host


def about_box_version():
    return re.search(r'#define TESSEL_VERSION "([0-9.]+)"', VERSION_HEADER.read_text()).group(1)


def link_names(link, target):
    """True when the .lnk file names the target path (ANSI or UTF-16)."""
    data = link.read_bytes()
    return data[:4] == b"L\0\0\0" and (target.encode("latin-1") in data or target.encode("utf-16-le") in data)


def check_programs_entry(story, inst, host_copies):
    """The installation's entry in the list of installed programs, its
    Start-menu shortcuts and the command line of the system's kind."""
    installed, source = inst / "tessel.exe", story.command_line_source()
    expect(installed.exists() and filecmp.cmp(story.dist / source, installed, shallow=False),
           f"tessel.exe is a copy of {source}")
    expect(not (inst / "tessel64.exe").exists(), "tessel64.exe stays in the distribution")
    listed = (inst / "uninst.lst").read_bytes().decode("latin-1").split("\r\n")
    expect("tessel.exe" in listed, f"uninst.lst lists tessel.exe: {listed}")

    entry = story.key(PROGRAMS_ENTRY_KEY)
    expect(entry is not None, "the entry in the list of installed programs")
    uninst = story.win(inst / "uninst.exe")
    want = {"DisplayName": (1, "Tessaline"), "DisplayVersion": (1, about_box_version()), "Publisher": (1, "Dravik"),
            "InstallLocation": (1, story.win(inst)), "UninstallString": (1, f'"{uninst}"'),
            "DisplayIcon": (1, uninst), "NoModify": (4, "1"), "NoRepair": (4, "1")}
    for name, (kind, text) in want.items():
        got = entry[1].get(name)
        expect(got is not None and (got[0], got[2]) == (kind, text), f"{name}: {got}, want {text!r}")
    expect(entry[1].get("EstimatedSize", (0,))[0] == 4, f"EstimatedSize is a DWORD: {entry[1].get('EstimatedSize')}")
    total = sum((inst / name).stat().st_size for name in listed if name and (inst / name).is_file())
    total += sum(copy.stat().st_size for copy in host_copies)
    size = int(entry[1]["EstimatedSize"][2])
    # The installed files in KiB, uninst.lst's own few bytes aside.
    expect(total // 1024 <= size <= total // 1024 + 2, f"EstimatedSize {size} KiB for {total} bytes")

    menu = story.start_menu()
    expect(sorted(p.name for p in menu.iterdir()) == sorted(SHORTCUTS), f"Start menu: {list(menu.iterdir())}")
    for link, target in SHORTCUTS.items():
        expect(link_names(menu / link, story.win(inst / target)), f"{link} leads to {target}")


def check_programs_entry_removed(story, inst):
    expect(story.key(PROGRAMS_ENTRY_KEY) is None, "the entry in the list of installed programs is gone")
    expect(not story.start_menu().exists(), "the Start-menu folder is gone")
    expect(not (inst / "tessel.exe").exists(), "tessel.exe is gone")


def check_removed_itself(story, inst):
    """uninst, run from the install folder, cannot delete its own file while
    it runs: the file, then the folder, are scheduled for the next start of
    Windows, and nothing else is left in the folder."""
    expect(sorted(p.name for p in inst.iterdir()) == ["uninst.exe"], f"left in {inst}: {list(inst.iterdir())}")
    pending = story.pending_removals()
    at_file, at_folder = pending.find(story.win(inst / "uninst.exe")), pending.rfind(story.win(inst) + "\\0")
    expect(0 <= at_file < at_folder, f"uninst.exe, then the folder, are scheduled for removal: {pending!r}")


def apply_sample(story, host, test_host=None):
    """The installed plug-in lists the samples and applies Swirl as `tessel run` does."""
    out, want = story.work / "swirl.png", story.work / "swirl_want.png"
    done = story.run(test_host or story.args.host, story.win(host / "tessel.8bf"), story.args.image, str(out), "--script",
                     str(Path(story.args.stories) / "apply_sample.tst"), "--set", "SHOTS=" + str(story.work),
                     check=False)
    expect(done.returncode == 0, f"the plug-in applies a sample: {done.stdout}{done.stderr}")
    module = story.work / "Tessel" / "Filters" / "dravikdm01"
    story.run(story.args.tessel, "run", story.win(module), story.args.image, str(want), "--slider", "1=300",
              "--slider", "2=60")
    expect(out.read_bytes() != Path(story.args.image).read_bytes(), "the picture changed")
    expect(read_png(out) == read_png(want), "the plug-in's Swirl equals tessel run of the sample module")


def over_earlier(story):
    """Old settings offered; a cleared host folder keeps its old value; the
    user's own Swirl, and a filter of the user's in the module file Ripple
    would take, are kept; the other samples are installed."""
    old_inst, old_filters = story.work / "Old", story.work / "Old" / "Modules"
    host_a, host_b = story.work / "hostA", story.work / "hostB"
    for d in (old_filters, host_a, host_b):
        d.mkdir(parents=True)
    own = old_filters / "Tmod0001.tsm"
    own.write_bytes(b"//Tesln1.08\nR = 255 - r;\x1a")
    # A filter of the user's whose module file has the name the second sample would get.
    taken = old_filters / "dravikdm02"
    taken.write_bytes(b"//Tesln1.08\nG = 0;\x1a")
    story.reg_add(SETTINGS_KEY, "TessalineDirectory", story.win(old_inst))
    story.reg_add(SETTINGS_KEY, "BaseModuleDirectory", story.win(old_filters))
    story.reg_add(SETTINGS_KEY, "ApplicationDirectory1", story.win(host_a))
    story.reg_add(SETTINGS_KEY, "ApplicationDirectory2", story.win(host_b))
    story.reg_add(FILTERS_KEY, "Swirl", "Tmod0001.tsm")
    story.reg_add(FILTERS_KEY, "Green off", "dravikdm02")
    # The installed-programs entry of an older version elsewhere: the reinstall renews it.
    story.reg_add(PROGRAMS_ENTRY_KEY, "DisplayVersion", "1.0")
    story.reg_add(PROGRAMS_ENTRY_KEY, "InstallLocation", "C:\\Elsewhere")
    story.play("setup.exe", "over_earlier.tst", 0, OLD=story.win(old_inst), OLDFILTERS=story.win(old_filters),
               HOSTA=story.win(host_a), HOSTB=story.win(host_b))
    values = string_values(story.key(SETTINGS_KEY)[1])
    expect(values["ApplicationDirectory2"] == story.win(host_b), "the cleared folder keeps its old value")
    expect((host_a / "tessel.8bf").exists() and not (host_b / "tessel.8bf").exists(), "copied to folder 1 only")
    expect((old_inst / "readme.txt").exists(), "installed into the old install folder")
    library = story.key(FILTERS_KEY)[1]
    expect(library["Swirl"][2] == "Tmod0001.tsm", "the user's Swirl still names the user's module")
    expect(own.read_bytes() == b"//Tesln1.08\nR = 255 - r;\x1a", "the user's module is untouched")
    expect(not (old_filters / "dravikdm01").exists(), "no module file for the skipped sample")
    expect(library["Green off"][2] == "dravikdm02" and "Ripple" not in library, "Ripple left out, Green off kept")
    expect(taken.read_bytes() == b"//Tesln1.08\nG = 0;\x1a", "the module file of Green off is untouched")
    check_samples_installed(story, old_filters, library, skipped={"Swirl", "Ripple"})
    check_programs_entry(story, old_inst, [host_a / "tessel.8bf"])


def over_first_start(story):
    """A plug-in copied by hand into a fresh host folder makes the settings
    at its first start, and the user writes and stores a filter with it;
    setup then keeps that module folder and the filter, installs the samples
    beside it and renews the plug-in in its folder."""
    host, inst = story.work / "host", story.work / "Tessel"
    modules = host / "TSModuls"
    host.mkdir()
    shutil.copy(story.dist / "tessel.8bf", host / "tessel.8bf")
    done = story.run(story.args.host, story.win(host / "tessel.8bf"), story.args.image, str(story.work / "invert.png"),
                     "--script", str(TESSEL_STORIES / "write_first_filter.tst"), "--failure-shot",
                     str(story.work / "first_start_failure.png"), check=False)
    expect(done.returncode == 0, f"the hand-copied plug-in stores a filter: {done.stdout}{done.stderr}")
    made = string_values(story.key(SETTINGS_KEY)[1])
    expect(made.get("BaseModuleDirectory") == story.win(modules), f"the plug-in's module folder: {made}")
    expect(made.get("TessalineDirectory") == story.win(host), f"the plug-in's folder: {made}")
    own = string_values(story.key(FILTERS_KEY)[1]).get("Invert")
    expect(own is not None and (modules / own).is_file(), "the stored filter and its module file")
    own_bytes = (modules / own).read_bytes()

    story.play("setup.exe", "over_first_start.tst", 0, MODULES=story.win(modules), HOST=story.win(host),
               INSTALL=story.win(inst))
    values = string_values(story.key(SETTINGS_KEY)[1])
    expect(values.get("BaseModuleDirectory") == story.win(modules), "setup keeps the plug-in's module folder")
    expect(values.get("TessalineDirectory") == story.win(inst), "the install folder is the one the user named")
    expect(values.get("ApplicationDirectory1") == story.win(host), "the plug-in's folder is a host folder")
    library = story.key(FILTERS_KEY)[1]
    expect(string_values(library).get("Invert") == own, "the user's filter stays in the library")
    expect((modules / own).read_bytes() == own_bytes, "the user's module file is untouched")
    check_samples_installed(story, modules, library)
    expect(filecmp.cmp(story.dist / "tessel.8bf", host / "tessel.8bf", shallow=False), "the host folder's plug-in")
    expect((inst / "readme.txt").exists() and not (host / "readme.txt").exists(),
           "the distribution went into the install folder, not the host folder")


def nothing_written(story):
    expect(story.key(SETTINGS_KEY) is None, "no settings key")
    expect(not (story.work / "Tessel").exists(), "no install folder")


def license_no(story):
    """A licence longer than 4000 bytes is shown whole; NO asks, No goes
    back, NO and Yes end setup with status 1 and nothing written."""
    text = (story.dist / "license.txt").read_bytes()
    while len(text) < 6000:
        text += b"\r\nAnd once more: " + text[:200]
    (story.dist / "license.txt").write_bytes(text)
    story.play("setup.exe", "license_no.tst", 1, LENGTH=str(len(text)))
    nothing_written(story)


def install_cancel(story):
    story.play("setup.exe", "install_cancel.tst", 1)
    nothing_written(story)


def old_copy_no(story):
    """No to the earlier-installation question ends setup and changes nothing."""
    story.reg_add(SETTINGS_KEY, "TessalineDirectory", "C:\\Elsewhere")
    story.play("setup.exe", "old_copy_no.tst", 1)
    values = story.key(SETTINGS_KEY)[1]
    expect(set(values) == {"TessalineDirectory"}, f"the old key is as it was: {sorted(values)}")


def missing_package(story):
    """Without tsdemos.tsd the demo message comes, the library key is still
    made, and the completion message says what was not installed."""
    (story.dist / "tsdemos.tsd").unlink()
    filters = story.work / "Tessel" / "Filters"
    story.play("setup.exe", "missing_package.tst", 2, INSTALL=story.win(story.work / "Tessel"),
               FILTERS=story.win(filters))
    library = story.key(FILTERS_KEY)
    expect(library is not None and library[0] == "Tessel modules" and not library[1], "an empty library key")
    expect(filters.is_dir() and not list(filters.iterdir()), "no module file")


def no_samples(story):
    """Without the samples the library key is still made, and stays empty."""
    filters = story.work / "Tessel" / "Filters"
    story.play("setup.exe", "no_samples.tst", 0, INSTALL=story.win(story.work / "Tessel"),
               FILTERS=story.win(filters))
    library = story.key(FILTERS_KEY)
    expect(library is not None and library[0] == "Tessel modules" and not library[1], "an empty library key")
    expect(filters.is_dir() and not list(filters.iterdir()), "no module file")


def failed_copy(story):
    """A host folder that does not exist: the completion message says the
    copy failed, the registry still records the folder, and no file takes
    the folder's name."""
    inst, missing = story.work / "Tessel", story.work / "no such folder"
    story.play("setup.exe", "failed_copy.tst", 2, INSTALL=story.win(inst), FILTERS=story.win(inst / "Filters"),
               HOST1=story.win(missing), MISSING=story.win(missing))
    expect(not missing.exists(), "nothing was made under the missing folder's name")
    values = string_values(story.key(SETTINGS_KEY)[1])
    expect(values.get("ApplicationDirectory1") == story.win(missing), "the folder is recorded as chosen")
    expect("ApplicationPlugin1" not in values, "no plug-in kind for a folder that got no copy")
    check_samples_installed(story, inst / "Filters", story.key(FILTERS_KEY)[1])


def damaged_package(story):
    """A record whose data length runs past the end of the package: setup
    names the record, installs the records before it and writes no part of it."""
    package = story.dist / "tsdemos.tsd"
    good = package.read_bytes()
    package.write_bytes(good + struct.pack("<h", 5) + b"Cut!\0" + struct.pack("<h", 3000) + good[:100])
    filters = story.work / "Tessel" / "Filters"
    story.play("setup.exe", "damaged_package.tst", 2, INSTALL=story.win(story.work / "Tessel"),
               FILTERS=story.win(filters))
    library = story.key(FILTERS_KEY)[1]
    check_samples_installed(story, filters, library)
    expect("Cut!" not in library and not (filters / "dravikdm05").exists(), "nothing of the damaged record")


def forged_sample(story):
    """A sample module whose code is not what its source compiles to: setup
    installs the module of the source's own code (the record as make_demos
    wrote it) and says so; the plug-in then runs it with no warning."""
    package = story.dist / "tsdemos.tsd"
    records = package_records(package)
    name, module = records[0]
    forged = bytearray(module)
    code = forged.index(b"\x1amC") + 3 + 4 + 16
    code_length = struct.unpack_from("<i", forged, code - 20)[0]
    expect(code_length > 8, f"{name}'s module holds code")
    forged[code + code_length // 2] ^= 0x5A
    records[0] = (name, bytes(forged))
    package.write_bytes(b"".join(struct.pack("<h", len(n) + 1) + n.encode("latin-1") + b"\0" +
                                 struct.pack("<h", len(m)) + m for n, m in records))
    inst, host = story.work / "Tessel", story.work / "host1"
    filters = inst / "Filters"
    host.mkdir()
    story.play("setup.exe", "forged_sample.tst", 0, INSTALL=story.win(inst), FILTERS=story.win(filters),
               HOST1=story.win(host))
    library = story.key(FILTERS_KEY)[1]
    expect(library.get(name) == (1, len("dravikdm01") + 1, "dravikdm01"), f"{name} is in the library: {library}")
    installed = (filters / "dravikdm01").read_bytes()
    expect(installed != bytes(forged), "the forged code was not installed")
    expect(installed == module, f"{name} holds the module of its source's own code")
    check_samples_installed(story, filters, library, skipped={name})
    apply_sample(story, host)


def browse(story):
    """The folder browser starts on the edit's folder, names the selection in
    its status line, and OK gives the folder back to the edit."""
    # A folder of the prefix's own drive: Wine's browser cannot open drive Z: as a volume.
    story.play("setup.exe", "browse.tst", 1, START="C:\\windows")
    nothing_written(story)


def uninstall(story):
    """uninst removes what setup wrote and nothing else; the user's own
    filter stays until the user asks to remove it."""
    inst, filters, host = first_install(story, apply=False)
    (inst / "notes.txt").write_text("mine")
    (host / "other.8bf").write_text("another plug-in")
    (filters / "Tmod0001.tsm").write_bytes(b"//Tesln1.08\nR = 0;\x1a")
    story.reg_add(FILTERS_KEY, "Mine", "Tmod0001.tsm")
    story.play("uninst.exe", "uninstall_keep.tst", 0, FILTERSDIR=story.win(filters))
    expect(sorted(p.name for p in inst.iterdir()) == ["Filters", "notes.txt"], f"left in {inst}: "
           + str(sorted(p.name for p in inst.iterdir())))
    expect(sorted(p.name for p in host.iterdir()) == ["other.8bf"], "only the plug-in copy left the host folder")
    expect(sorted(p.name for p in filters.iterdir()) == ["Tmod0001.tsm"], "only the samples' modules are gone")
    library = string_values(story.key(FILTERS_KEY)[1])
    expect(library == {"Mine": "Tmod0001.tsm"}, f"the library keeps the user's filter: {library}")
    settings = string_values(story.key(SETTINGS_KEY)[1])
    expect(set(settings) == {"BaseModuleDirectory"}, f"the folder of the kept library stays: {sorted(settings)}")
    check_programs_entry_removed(story, inst)
    # The uninstaller was copied into the install folder; run it again from the distribution.
    story.play("uninst.exe", "uninstall_all.tst", 0, FILTERSDIR=story.win(filters))
    expect(story.key(SETTINGS_KEY) is None, "the settings key is gone")
    expect(not filters.exists(), "the empty filters folder is gone")
    expect(sorted(p.name for p in inst.iterdir()) == ["notes.txt"], "the user's file stays")


def uninstall_self(story):
    """uninst started from the install folder (as its Start-menu shortcut
    and the list of installed programs start it) removes everything setup
    made, the Start-menu folder and the programs entry, and itself."""
    inst, filters, host = first_install(story, apply=False)
    with story.session():
        story.play("uninst.exe", "uninstall_plain.tst", 0, folder=inst)
        check_programs_entry_removed(story, inst)
        check_removed_itself(story, inst)
    expect(not (host / "tessel.8bf").exists() and not filters.exists(), "the plug-in copy and the samples are gone")


def shortcut_missing(story):
    """A shortcut that cannot be made leaves the installation whole; the
    completion message names it, and uninst removes the other one."""
    inst, menu = story.work / "Tessel", story.start_menu()
    (menu / "Tessaline Manual.lnk").mkdir(parents=True)  # a folder where the shortcut's file would go
    menu_text = "C:\\" + str(menu.relative_to(story.prefix / "drive_c")).replace("/", "\\")
    story.play("setup.exe", "shortcut_missing.tst", 0, INSTALL=story.win(inst), FILTERS=story.win(inst / "Filters"),
               MENU=menu_text)
    expect(link_names(menu / "Uninstall Tessaline.lnk", story.win(inst / "uninst.exe")), "the other shortcut is made")
    expect(story.key(PROGRAMS_ENTRY_KEY) is not None, "the programs entry is written")
    (menu / "Tessaline Manual.lnk").rmdir()
    story.play("uninst.exe", "uninstall_plain.tst", 0)
    check_programs_entry_removed(story, inst)


def check_plugin(story, host, kind):
    """host/tessel.8bf is the distribution's plug-in of that kind."""
    name = "tessel64.8bf" if kind == AMD64 else "tessel.8bf"
    installed = host / "tessel.8bf"
    expect(installed.exists() and pe_machine(installed) == kind, f"{installed} is {name}'s machine")
    expect(filecmp.cmp(story.dist / name, installed, shallow=False), f"{installed} is a copy of {name}")


def kind_values(story):
    values = string_values(story.key(SETTINGS_KEY)[1])
    return {name: text for name, text in values.items() if name.startswith("ApplicationPlugin")}


def kinds_two_hosts(story):
    """A 32-bit and a 64-bit host folder in one installation each get their
    plug-in; uninst removes both."""
    inst = story.work / "Tessel"
    host32, host64 = story.work / "Paint" / "Plugins", story.work / "Photo" / "Plug-ins"
    for host in (host32, host64):
        host.mkdir(parents=True)
    fake_program(story.work / "Paint" / "paint.exe", I386)
    fake_program(story.work / "Photo" / "Photoshop.exe", AMD64)
    fake_program(story.work / "Photo" / "unins000.exe", I386)  # a 32-bit uninstaller beside a 64-bit host
    story.play("setup.exe", "kinds_two_hosts.tst", 0, INSTALL=story.win(inst), FILTERS=story.win(inst / "Filters"),
               HOST32=story.win(host32), HOST64=story.win(host64))
    check_plugin(story, host32, I386)
    check_plugin(story, host64, AMD64)
    if story.args.host64:  # the 64-bit test host of the win64 build loads the 64-bit copy and applies a sample
        apply_sample(story, host64, story.args.host64)
    expect(kind_values(story) == {"ApplicationPlugin1": "32", "ApplicationPlugin2": "64"}, str(kind_values(story)))
    expect(filecmp.cmp(story.dist / "tessel64.8bf", inst / "tessel64.8bf", shallow=False), "tessel64.8bf goes along")
    check_programs_entry(story, inst, [host32 / "tessel.8bf", host64 / "tessel.8bf"])
    expect(pe_machine(inst / "tessel.exe") == AMD64, "a 64-bit Windows gets the 64-bit command line")
    with story.session():
        story.play("uninst.exe", "uninstall_plain.tst", 0, folder=inst)
        check_programs_entry_removed(story, inst)
        check_removed_itself(story, inst)
    for host in (host32, host64):
        expect(not (host / "tessel.8bf").exists(), f"uninst removed {host}\\tessel.8bf")
    expect(not (inst / "tessel64.8bf").exists(), "uninst removed tessel64.8bf")


def kinds_override(story):
    """Back keeps the folders; the user's 32-bit choice beats the 64-bit program."""
    inst, host = story.work / "Tessel", story.work / "Photo" / "Plug-ins" / "Filters"
    host.mkdir(parents=True)
    fake_program(story.work / "Photo" / "Photoshop.exe", AMD64)
    story.play("setup.exe", "kinds_override.tst", 0, INSTALL=story.win(inst), FILTERS=story.win(inst / "Filters"),
               HOST=story.win(host))
    check_plugin(story, host, I386)
    expect(kind_values(story) == {"ApplicationPlugin4": "32"}, str(kind_values(story)))


def kinds_over_other(story):
    """Over an earlier installation of the 64-bit plug-in: kept where nothing
    tells otherwise, replaced by the 32-bit one where the program is 32-bit."""
    inst, host_a, host_b = story.work / "Tessel", story.work / "hostA", story.work / "Paint" / "Plugins"
    for d in (inst / "Filters", host_a, host_b):
        d.mkdir(parents=True)
    fake_program(story.work / "Paint" / "paint.exe", I386)
    for host in (host_a, host_b):
        shutil.copy(story.dist / "tessel64.8bf", host / "tessel.8bf")
    story.reg_add(SETTINGS_KEY, "TessalineDirectory", story.win(inst))
    story.reg_add(SETTINGS_KEY, "BaseModuleDirectory", story.win(inst / "Filters"))
    for n, host in ((1, host_a), (2, host_b)):
        story.reg_add(SETTINGS_KEY, f"ApplicationDirectory{n}", story.win(host))
        story.reg_add(SETTINGS_KEY, f"ApplicationPlugin{n}", "64")
    story.play("setup.exe", "kinds_over_other.tst", 0, HOSTA=story.win(host_a), HOSTB=story.win(host_b),
               INSTALL=story.win(inst))
    check_plugin(story, host_a, AMD64)
    check_plugin(story, host_b, I386)
    expect(kind_values(story) == {"ApplicationPlugin1": "64", "ApplicationPlugin2": "32"}, str(kind_values(story)))


def kinds_32bit_windows(story):
    """A 32-bit Windows gets the 32-bit plug-in even in a 64-bit host's
    folder, and the completion message says so."""
    inst, host = story.work / "Tessel", story.work / "Photo" / "Plug-ins"
    host.mkdir(parents=True)
    fake_program(story.work / "Photo" / "Photoshop.exe", AMD64)
    story.play("setup.exe", "kinds_32bit_windows.tst", 0, INSTALL=story.win(inst),
               FILTERS=story.win(inst / "Filters"), HOST=story.win(host))
    check_plugin(story, host, I386)
    expect(kind_values(story) == {"ApplicationPlugin1": "32"}, str(kind_values(story)))
    expect(pe_machine(inst / "tessel.exe") == I386, "a 32-bit Windows gets the 32-bit command line")


WINDOWS64 = {"kinds_two_hosts", "kinds_override", "kinds_over_other"}
SCENARIOS = {f.__name__: f for f in (first_install, over_earlier, over_first_start, license_no, install_cancel,
                                     old_copy_no, missing_package, no_samples, failed_copy, damaged_package,
                                     forged_sample, browse, uninstall, uninstall_self, shortcut_missing,
                                     kinds_two_hosts, kinds_override, kinds_over_other, kinds_32bit_windows)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    for option in ("--wine", "--host", "--probe", "--dist", "--work", "--image", "--tessel", "--stories"):
        parser.add_argument(option, required=True)
    parser.add_argument("--host64", help="a 64-bit test host, for the 64-bit plug-in that setup installed")
    args = parser.parse_args()
    story = Story(args)
    story.clear_registry()
    try:
        SCENARIOS[args.scenario](story)
    finally:
        story.clear_registry()
    print(f"{args.scenario}: passed")


if __name__ == "__main__":
    main()
