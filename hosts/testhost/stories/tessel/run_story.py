"""Runs one user story of tessel.8bf through the test host, in a library of
its own: the filters are stored with `tessel library add` (and, where the
story needs them, given control slots no source can set), the story drives
the main dialog, and the picture the host wrote is compared pixel for pixel
with what `tessel run` makes of the same filter and settings.

Usage: run_story.py --wine WINE --tessel TESSEL.EXE --host TESTHOST.EXE
         --plugin TESSEL.8BF --work DIR --image IN.png
         --script "STORY.tst [HOST-OPTIONS]"...
         [--filter NAME=FILE]... [--slot NAME:K=LABEL,ENABLED,LO,HI]...
         [--selector NAME=TEXT] [--counts NAME=COLOURS,COORDINATES]
         [--compare "FILE RUN-OPTIONS"] [--no-output]
         [--library-after "NAMES"] [--check "CHECKER.py ARGS"]...
         [--copy FILE[=NAME]]... [--interchange SOURCE=NAME.tsi]...
         [--dword NAME=VALUE]... [-- HOST-OPTIONS...]
A selector TEXT separates its entries with \\r\\n (backslash, r, backslash, n).
{work} in a check's words is the story's directory. --copy puts a file into
it for the story's file dialogs; --interchange writes an interchange file
there with `tessel compile SOURCE -o`. --dword puts a DWORD value into the
settings key before the first run. HOST-OPTIONS after --
go to every run of the host.
"""
import shlex
import shutil
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from story_support import (Wine, compare_with_run, fresh_work, host_words, library_env, need_display,  # noqa: E402
                           put_dword_settings, run_checks, split_host_options, store_filters, story_parser)


def main():
    argv, host_options = split_host_options(sys.argv[1:])
    p = story_parser(("--wine", "--tessel", "--host", "--plugin", "--work", "--image"),
                     repeated=("--copy", "--interchange", "--dword"), filters=True)
    p.add_argument("--script", action="append", required=True)
    p.add_argument("--library-after")
    p.add_argument("--compare")
    p.add_argument("--no-output", action="store_true")
    args = p.parse_args(argv)
    need_display()

    work = fresh_work(args.work)
    wine = Wine(args.wine, library_env(work))
    store_filters(wine, args.tessel, work, args)
    put_dword_settings(work, args.dword)

    for entry in args.copy:
        path, _, name = entry.partition("=")
        shutil.copy(path, work / (name or Path(path).name))
    for entry in args.interchange:
        source, name = entry.split("=", 1)
        wine.run(args.tessel, "compile", source, "-o", str(work / name), what=f"compile {source}")

    # Each script is one opening of the dialog in the same library: a later
    # one sees what an earlier one left. Words after a script's name are
    # host options for its run only.
    out = work / "out.png"
    for script_and_options in args.script:
        script, *options = shlex.split(script_and_options)
        command = [args.host, args.plugin, args.image] + ([] if args.no_output else [str(out)])
        command += ["--script", script] + host_words(work)
        done = wine.run(*command, *host_options, *options, what=f"the story {script}")
        print(done.stdout, end="")

    if args.library_after is not None:
        listed = wine.run(args.tessel, "library", "list", what="library list").stdout.split()
        if listed != args.library_after.split():
            sys.exit(f"the library holds {listed}, expected {args.library_after.split()}")
    run_checks(args.check, work, wine.env)

    if args.compare:
        compare_with_run(wine, args.tessel, args.compare, args.image, out, work)


if __name__ == "__main__":
    main()
