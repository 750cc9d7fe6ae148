"""Keeps the HTML manual true to the program: every example filter in it
(the <pre class="example"> blocks) is compiled and run with `tessel run` on
a picture and must run without an error or a warning; every built-in
function of plugin/contracts/builtins.def has its entry in fxfunc.htm and
every predefined variable of plugin/contracts/predefined_variables.def its row in
fxlang.htm; every link between the pages leads to a page and an anchor
that exist, and every picture a page shows is there. Every command line of
the <pre class="command"> blocks runs in the shell, in a folder holding the
bundled examples, with `tessel` the program under test and a library of its
own, and must succeed.

Usage: check_manual.py --tessel TESSEL --image IN.png --work DIR [--wine WINE]
"""
import argparse
import html
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tessel", required=True)
    parser.add_argument("--image", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine")
    args = parser.parse_args()
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    pages = {p.name: p.read_text(encoding="cp1252") for p in sorted(HERE.glob("*.htm"))}
    failures = []

    # Every example runs.
    count = 0
    for name, text in pages.items():
        for k, block in enumerate(re.findall(r'<pre class="example">(.*?)</pre>', text, re.S), start=1):
            count += 1
            source = work / f"{Path(name).stem}_{k}.tss"
            source.write_text(html.unescape(block) + "\n", encoding="cp1252")
            command = [args.tessel, "run", str(source), args.image, str(work / "out.png"), "--seed", "1"]
            if args.wine:
                command.insert(0, args.wine)
            done = subprocess.run(command, capture_output=True, text=True)
            if done.returncode != 0 or done.stderr.strip():
                failures.append(f"{name}, example {k}: exit {done.returncode}\n{done.stderr}{html.unescape(block)}")

    # Every command example runs.
    commands = 0
    folder = work / "commands"
    shutil.rmtree(folder, ignore_errors=True)
    (folder / "bin").mkdir(parents=True)
    for example in list((ROOT / "examples").glob("*.tss")) + [ROOT / "examples" / "tiles.png"]:
        shutil.copy(example, folder / example.name)
    program = folder / "bin" / "tessel"
    runner = f'{shlex.quote(args.wine)} ' if args.wine else ""
    program.write_text(f'#!/bin/sh\nexec {runner}{shlex.quote(str(Path(args.tessel).resolve()))} "$@"\n')
    program.chmod(0o755)
    environment = dict(os.environ, PATH=f"{folder / 'bin'}{os.pathsep}{os.environ.get('PATH', '')}",
                       TESSALINE_SETTINGS=str(folder / "settings.reg"), TESSALINE_HOME=str(folder / "home"))
    for name, text in pages.items():
        for block in re.findall(r'<pre class="command">(.*?)</pre>', text, re.S):
            for line in html.unescape(block).splitlines():
                commands += 1
                done = subprocess.run(["sh", "-c", line], cwd=folder, env=environment, capture_output=True, text=True)
                if done.returncode != 0:
                    failures.append(f"{name}: '{line}' exited {done.returncode}\n{done.stderr}")

    # Every function and variable is described.
    functions = re.findall(r"^TESSEL_BUILTIN\((\w+),", (ROOT / "plugin/contracts/builtins.def").read_text(), re.M)
    variables = re.findall(r"^TESSEL_PREDEFINED\(\w+, (\w+)\)", (ROOT / "plugin/contracts/predefined_variables.def").read_text(), re.M)
    for f in functions:
        if f'id="fn-{f}"' not in pages["fxfunc.htm"]:
            failures.append(f"fxfunc.htm has no entry for the function {f}")
    for v in variables:
        if f'id="var-{v}"' not in pages["fxlang.htm"]:
            failures.append(f"fxlang.htm has no row for the variable {v}")

    # Links and pictures.
    for name, text in pages.items():
        for target in re.findall(r'href="([^"]+)"', text):
            page, _, anchor = target.partition("#")
            page = page or name
            if page not in pages:
                failures.append(f"{name}: link to a missing page {target}")
            elif anchor and f'id="{anchor}"' not in pages[page]:
                failures.append(f"{name}: link to a missing anchor {target}")
        for picture in re.findall(r'<img src="([^"]+)"', text):
            if not (HERE / picture).is_file():
                failures.append(f"{name}: missing picture {picture}")

    if failures:
        sys.exit("\n".join(failures))
    print(f"{count} examples and {commands} command lines ran; {len(functions)} functions and {len(variables)} variables described")


if __name__ == "__main__":
    main()
