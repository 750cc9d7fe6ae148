#!/usr/bin/env python3
"""Checks that every C++ file of the tree is as .clang-format writes it.

Prints the files clang-format would change and fails when there are any;
`clang-format -i FILE` (version 14, which tools/install-deps.sh installs)
rewrites one. Formatting rules differ between versions, so the check wants
clang-format-14 and fails without it.

    tools/format_check.py [ROOT]
"""

import os
import shutil
import subprocess
import sys

SKIP_DIRS = {"build", ".git", "seeds"}


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    tool = shutil.which("clang-format-14")
    if tool is None:
        print("format check: clang-format-14 is not installed (tools/install-deps.sh installs it)")
        return 1
    files = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("."))
        files += [os.path.join(folder, n) for n in sorted(names) if n.endswith((".cpp", ".h"))]
    unformatted = []
    for path in files:
        result = subprocess.run([tool, "--dry-run", "--Werror", "--style=file", path], capture_output=True, text=True)
        if result.returncode != 0:
            unformatted.append(os.path.relpath(path, root))
    for path in unformatted:
        print("not formatted: %s" % path)
    if unformatted:
        print("format check: %d of %d files differ from .clang-format (clang-format-14 -i FILE fixes one)"
              % (len(unformatted), len(files)))
        return 1
    print("format check: %d files as .clang-format writes them" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
