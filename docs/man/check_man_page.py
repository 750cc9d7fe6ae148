#!/usr/bin/env python3
"""Checks that the man page names every command of `tessel --help` and every
option that each command's --help lists, so that it stays complete.

Usage: check_man_page.py MANPAGE TESSEL..."""
import re
import subprocess
import sys

OPTION = re.compile(r"(?:^|[\s\[(|,])(--?[A-Za-z][A-Za-z0-9-]*)")
COMMAND_LINE = re.compile(r"^  ([a-z]+) +\S")


def help_text(tessel, args):
    result = subprocess.run(tessel + args, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed: {result.stderr}")
    return result.stdout.replace("\r\n", "\n")


def man_text(path):
    """The page's words as a reader sees them: font changes gone, \\- a hyphen."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"\\f[BIRP]", "", text).replace("\\-", "-")
    return text


def main():
    page, tessel = sys.argv[1], sys.argv[2:]
    text = man_text(page)
    words = set(re.findall(r"--?[A-Za-z][A-Za-z0-9-]*", text))
    top = help_text(tessel, ["--help"])
    commands = [m.group(1) for m in map(COMMAND_LINE.match, top.splitlines()) if m]
    missing = []
    if not commands:
        missing.append("no commands found in tessel --help")
    for command in commands:
        if not re.search(r"^\.SS \"tessel " + command + r"\b", text, re.M):
            missing.append(f"command {command}: no section")
    for command in [None] + commands:
        shown = help_text(tessel, ([command] if command else []) + ["--help"])
        for option in sorted(set(OPTION.findall(shown))):
            if option not in words:
                missing.append(f"{'tessel ' + command if command else 'tessel'}: {option}")
    for line in missing:
        print("missing from the man page:", line)
    if missing:
        return 1
    print(f"the man page names the {len(commands)} commands and every option their help lists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
