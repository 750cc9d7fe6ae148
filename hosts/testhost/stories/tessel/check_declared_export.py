"""Checks the source a story exported from a filter with declared controls:
outside its controls block the text is the original's, and the exported
declarations give the original's controls with the one change the story
made in the Options (slider 2 "Extra:" 1..9, starting at 3 to 7).

Usage: check_declared_export.py WINE TESSEL.EXE DIR ORIGINAL.tss
(DIR holds exported.tss.)
"""
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
FIELDS = HERE.parents[3] / "cli" / "tests" / "declarations" / "definition_fields.py"


def without_block(text):
    lines = text.replace("\r\n", "\n").split("\n")
    start, end = lines.index("// controls"), lines.index("// end controls")
    return lines[:start] + lines[end + 1:]


def stored_controls(wine, exe, source, out):
    done = subprocess.run([wine, exe, "compile", str(source), "-o", str(out)], capture_output=True, text=True)
    if done.returncode != 0 or done.stderr:
        sys.exit(f"tessel compile {source}: exit status {done.returncode}\n{done.stderr}")
    return subprocess.run([sys.executable, str(FIELDS), str(out)], capture_output=True, text=True,
                          check=True).stdout.splitlines()


def main():
    wine, exe, directory, original = sys.argv[1:5]
    work = Path(directory)
    exported = work / "exported.tss"
    data = exported.read_bytes()
    if not data.endswith(b"\0"):
        sys.exit(f"{exported} does not end in its NUL")
    text = data[:-1].decode("latin-1")
    source = Path(original).read_text(encoding="latin-1")
    if without_block(text) != without_block(source):
        sys.exit(f"{exported} changed the text outside its controls block:\n{text}")
    expected = stored_controls(wine, exe, original, work / "original.tsi")
    expected[1] = "slider 2 1 1 9 3 4 Extra:"
    got = stored_controls(wine, exe, exported, work / "exported.tsi")
    if got != expected:
        sys.exit(f"{exported} declares\n" + "\n".join(got) + "\nexpected\n" + "\n".join(expected) + f"\n{text}")
    print(f"{exported}: the declared controls, slider 2 added\n{text}")


if __name__ == "__main__":
    main()
