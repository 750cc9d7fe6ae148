"""Three writers of one library at once: two test hosts each store filters
through the plug-in's code definition dialog (a story of
store_beside_commands.tst, one per host), while a loop runs `tessel library
add` and `remove` COMMANDS times. Afterwards the library lists exactly what
each writer was told it holds (the hosts' stories passed, every command
ended with status 0), each filter with a module file of its own holding its
own source; the module folder holds no other module file (no removed or
replaced one stays behind).

--store file gives all three the settings file TESSALINE_SETTINGS; --store
registry the Wine prefix's registry (HKCU\\Software\\Dravik is cleared
before and after, and the command line, whose own first start in the
registry does not take the lock, starts once the plug-ins' first start has
made the settings). The times each writer took are printed.

Usage: writers_story.py --store file|registry --wine WINE --tessel TESSEL.EXE
         --host TESTHOST.EXE --plugin TESSEL.8BF --probe REGISTRY_PROBE.EXE
         --work DIR --image IN.png --script STORY.tst [--commands N]
"""
import re
import shlex
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from story_support import (FILTERS_KEY, SETTINGS_KEY, Wine, expect, fresh_work, library_env,  # noqa: E402
                           need_display, registry_env, story_parser, string_values, windows_path)

SETTINGS_PREFIX = "-sl@id#er-"
HOSTS = (("A", "10"), ("B", "20"))
HOST_LIMIT_S = 150
FIRST_START_LIMIT_S = 60


def story_filters(script, words):
    """NAME: source of each filter the story stores, as it leaves them: the
    filter list's name, then what is typed into (or set as) the source."""
    filters, name = {}, None
    for line in Path(script).read_text().splitlines():
        for word, value in words.items():
            line = line.replace("${" + word + "}", value)
        parts = shlex.split(line, comments=True)
        if parts[:2] == ["set-text", "IDC_FILTER_LIST"]:
            name = parts[2]
        elif parts[:2] in (["type", "IDC_SOURCE"], ["set-text", "IDC_SOURCE"]):
            kept = filters.get(name, "") if parts[0] == "type" else ""
            filters[name] = kept + parts[2]
    return filters


def command_plan(count, sources):
    """(verb, name) of each command: adds of new filters, every fourth a
    remove of one added before."""
    plan = []
    for i in range(count):
        if i % 4 == 3:
            plan.append(("remove", f"Cli {i - 2}"))
        else:
            source = sources / f"cli{i}.tss"
            source.write_bytes(f"R = 255 - r; B = {i};".encode())
            plan.append(("add", f"Cli {i}"))
    return plan


def unescaped(text):
    return text.replace("\\\\", "\\").replace('\\"', '"')


def file_library(work):
    """The settings file's module folder and its entries (name: module file)."""
    text = (work / "settings.reg").read_text(encoding="latin-1")
    sections = re.split(r"^\[(.*)\]$", text, flags=re.MULTILINE)
    values = {}
    for header, body in zip(sections[1::2], sections[2::2]):
        values[header] = {unescaped(m.group(1)): unescaped(m.group(2))
                          for m in re.finditer(r'^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$', body, re.MULTILINE)}
    return values["HKEY_CURRENT_USER\\" + SETTINGS_KEY]["BaseModuleDirectory"], values[
        "HKEY_CURRENT_USER\\" + FILTERS_KEY]


def registry_library(wine, probe):
    settings, filters = wine.probe_key(probe, SETTINGS_KEY), wine.probe_key(probe, FILTERS_KEY)
    expect(settings is not None and filters is not None, "the settings key and its Filters subkey exist")
    return string_values(settings[1])["BaseModuleDirectory"], string_values(filters[1])


def module_source(path):
    data = path.read_bytes()
    expect(data.startswith(b"//Tesln"), f"{path} is a module file")
    return data[data.index(b"\n") + 1:data.index(b"\x1a")].decode("latin-1")


def wait_for_first_start(wine, probe):
    deadline = time.monotonic() + FIRST_START_LIMIT_S
    while time.monotonic() < deadline:
        found = wine.probe_key(probe, SETTINGS_KEY)
        if found and "BaseModuleDirectory" in found[1] and wine.probe_key(probe, FILTERS_KEY):
            return
        time.sleep(0.2)
    sys.exit(f"the plug-ins made no settings in {FIRST_START_LIMIT_S} s")


def main():
    p = story_parser(("--store", "--wine", "--tessel", "--host", "--plugin", "--probe", "--work", "--image",
                      "--script"))
    p.add_argument("--commands", type=int, default=40)
    args = p.parse_args()
    expect(args.store in ("file", "registry"), "--store file or registry")
    need_display()

    work = fresh_work(args.work)
    plugins, sources = work / "plugins", work / "sources"
    plugins.mkdir()
    sources.mkdir()
    shutil.copy(args.plugin, plugins / "tessel.8bf")
    registry = args.store == "registry"
    wine = Wine(args.wine, registry_env() if registry else library_env(work))
    if registry:
        wine.clear_registry()
    try:
        expected = {}
        hosts, started = [], time.monotonic()
        for host, value in HOSTS:
            expected.update(story_filters(args.script, {"HOST": host, "VALUE": value}))
            log = (work / f"host{host}.log").open("w")
            command = [args.wine, args.host, windows_path(plugins / "tessel.8bf"), args.image, "--script",
                       args.script, "--set", f"HOST={host}", "--set", f"VALUE={value}", "--set", f"WORK={work}", "--failure-shot",
                       str(work / f"host{host}_failure.png"), "--expect-result", "-128"]
            hosts.append((host, subprocess.Popen(command, env=wine.env, stdin=subprocess.DEVNULL, stdout=log,
                                                 stderr=subprocess.STDOUT), log))
        if registry:
            wait_for_first_start(wine, args.probe)

        plan, slowest, loop_started = command_plan(args.commands, sources), (0.0, ""), time.monotonic()
        finished, finished_commands = {}, []  # when each host's story ended, for the overlap
        for verb, name in plan:
            words = ["library", verb, name] + ([windows_path(sources / f"cli{name[4:]}.tss")] if verb == "add" else [])
            began = time.monotonic()
            done = wine.run(args.tessel, *words, check=False)
            took = time.monotonic() - began
            expect(done.returncode == 0, f"tessel library {verb} {name}: status {done.returncode}\n{done.stderr}")
            slowest = max(slowest, (took, f"{verb} {name}"))
            for host, process, _ in hosts:
                if host not in finished and process.poll() is not None:
                    finished[host] = f"by the end of command {len(finished_commands) + 1} of {len(plan)}"
            finished_commands.append(name)
            if verb == "add":
                expected[name] = (sources / f"cli{name[4:]}.tss").read_text()
            else:
                del expected[name]
        loop_ended = time.monotonic()

        for host, process, log in hosts:
            try:
                status = process.wait(timeout=max(1, HOST_LIMIT_S - (time.monotonic() - started)))
            except subprocess.TimeoutExpired:
                process.kill()
                status = process.wait()
            log.close()
            output = (work / f"host{host}.log").read_text(errors="replace")
            expect(status == 0, f"host {host}'s story: status {status}\n{output}")
            print(f"host {host}: its story passed; it ended {finished.get(host, 'after the commands')}")
        print(f"{len(plan)} commands from {loop_started - started:.1f} s to {loop_ended - started:.1f} s, "
              f"the slowest {slowest[1]} in {slowest[0]:.2f} s")

        folder, entries = registry_library(wine, args.probe) if registry else file_library(work)
        filters = {name: file for name, file in entries.items() if not name.startswith(SETTINGS_PREFIX[:7])}
        expect(sorted(filters) == sorted(expected),
               f"the library lists {sorted(filters)}, its writers were told {sorted(expected)}")
        expect(len(set(f.lower() for f in filters.values())) == len(filters), f"a module file each: {filters}")
        modules = Path(wine.run("winepath", "-u", folder).stdout.strip())
        for name, file in filters.items():
            got = module_source(modules / file)
            expect(got == expected[name], f"{name} ({file}) holds {got!r}, stored was {expected[name]!r}")
        present = sorted(p.name.lower() for p in modules.iterdir() if p.name.lower().endswith(".tsm"))
        expect(present == sorted(f.lower() for f in filters.values()),
               f"the module folder holds the listed modules only: {present}")
        print(f"{len(filters)} filters, each with its own module and source; {len(plan)} commands and "
              f"{len(HOSTS)} hosts lost nothing")
    finally:
        if registry:
            wine.clear_registry()


if __name__ == "__main__":
    main()
