"""Keeps the HTML manual true to the program: every example filter in it
(the <pre class="example"> blocks) is compiled and run with `tessel run` on
a picture and must run without an error or a warning; every built-in
function of plugin/contracts/builtins.def has its entry in fxfunc.htm and
every predefined variable of plugin/contracts/predefined_variables.def its row in
fxlang.htm; every link between the pages leads to a page and an anchor
that exist, and every picture a page shows is there.

Usage: check_manual.py --tessel TESSEL --image IN.png --work DIR [--wine WINE]
"""
import argparse
import html
import re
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
    print(f"{count} examples ran; {len(functions)} functions and {len(variables)} variables described")


if __name__ == "__main__":
    main()
