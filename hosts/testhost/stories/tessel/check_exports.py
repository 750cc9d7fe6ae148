"""Checks the files a story exported against the command line: the stored
filter NAME exported by `tessel library export` must give the same bytes
as the dialog's source (.tss) and interchange (.tsi) files, and the
command line's compile of the exported source must accept it.

Usage: check_exports.py WINE TESSEL.EXE DIR NAME
(DIR holds exported.tss and exported.tsi; the library is the story's, named
by TESSALINE_SETTINGS and TESSALINE_HOME.)
"""
import subprocess
import sys
from pathlib import Path


def tessel(wine, exe, *args):
    done = subprocess.run([wine, exe, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"tessel {' '.join(args)}: exit status {done.returncode}\n{done.stdout}{done.stderr}")


def main():
    wine, exe, directory, name = sys.argv[1:5]
    work = Path(directory)
    for kind in ("tss", "tsi"):
        dialog = work / f"exported.{kind}"
        cli = work / f"cli.{kind}"
        tessel(wine, exe, "library", "export", name, str(cli), "--overwrite")
        if dialog.read_bytes() != cli.read_bytes():
            sys.exit(f"{dialog} differs from `tessel library export {name}`'s {cli}")
        print(f"{dialog}: the same bytes as `tessel library export {name}`")
    tessel(wine, exe, "compile", str(work / "exported.tss"))


if __name__ == "__main__":
    main()
