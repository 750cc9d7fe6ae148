#!/usr/bin/env python3
"""Checks that the tree, the README's layer table and the includes agree.

The table under "## Layout" in README.md lists the layers from the top down;
each row names one folder (a row without a layer name belongs to the layer
above it). A source file may include files of its own folder and of the
layers below its own, never of its own layer's other folders or of a layer
above. A folder's tests/ and fuzz/ programs may in addition use what the
table's "tests may use" line names.

Fails when a folder with sources is missing from the table, when the table
names a folder that does not exist, and on every include that goes up.

    tools/layer_check.py [ROOT]
"""

import os
import re
import sys

SOURCE_EXTENSIONS = (".cpp", ".h", ".S", ".y", ".rc", ".def", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TEST_FOLDERS = ("tests", "fuzz")


def read_table(readme):
    """The rows of the layer table as (rank, folder), rank 0 at the bottom."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    layout = text.split("## Layout", 1)[1]
    rows, test_uses = [], []
    layer = None
    for line in layout.splitlines():
        if line.startswith("Tests may also use"):
            test_uses = re.findall(r"`([^`]+)`", line)
        if line.startswith("| other"):
            break
        m = re.match(r"^\| *([^|]*?) *\| *`([^`]+)` *\|", line)
        if m:
            name, folder = m.groups()
            layer = name or layer
            rows.append((layer, folder))
    # Listed from the top down: the last layer is the bottom one.
    layers = []
    for layer, _ in rows:
        if layer not in layers:
            layers.append(layer)
    rank = {layer: len(layers) - 1 - k for k, layer in enumerate(layers)}
    return {folder: (rank[layer], layer) for layer, folder in rows}, test_uses


def owner(path, folders):
    """The table's folder a file belongs to: the longest one that holds it."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def is_test(path, folder):
    rest = path[len(folder) + 1:].split("/")
    return len(rest) > 1 and rest[0] in TEST_FOLDERS


def resolve(root, including, name):
    """The tree-relative path an include names: beside the file, else from a layer root."""
    for base in (os.path.dirname(including), "plugin", ""):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    folders, test_uses = read_table(os.path.join(root, "README.md"))
    problems = []
    for folder in folders:
        if not os.path.isdir(os.path.join(root, folder)):
            problems.append("the layer table names %s, which is not in the tree" % folder)
    for folder, dirs, files in os.walk(root):
        rel_dir = os.path.relpath(folder, root).replace(os.sep, "/")
        dirs[:] = [d for d in dirs if d not in ("build", ".git") and not d.startswith(".")]
        for name in files:
            if not name.endswith(SOURCE_EXTENSIONS):
                continue
            path = name if rel_dir == "." else rel_dir + "/" + name
            mine = owner(path, folders)
            if mine is None:
                problems.append("%s is in no folder of the layer table" % path)
                continue
            my_rank, my_layer = folders[mine]
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for line_no, include in ((text.count("\n", 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)):
                target = resolve(root, path, include)
                if target is None:
                    continue  # generated, or a header of the system
                theirs = owner(target, folders)
                if theirs is None or theirs == mine:
                    continue
                their_rank, their_layer = folders[theirs]
                if is_test(path, mine) and theirs in test_uses:
                    continue
                if their_rank < my_rank:
                    continue
                how = "its own layer (%s)" % my_layer if their_rank == my_rank else "a layer above (%s)" % their_layer
                problems.append("%s:%d: includes %s, from %s in %s" % (path, line_no, include, theirs, how))
    for problem in problems:
        print(problem)
    if problems:
        print("layer check: %d problem(s); README.md's layer table says which folder may use which" % len(problems))
        return 1
    print("layer check: %d folders, every include goes down" % len(folders))
    return 0


if __name__ == "__main__":
    sys.exit(main())
