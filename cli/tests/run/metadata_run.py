#!/usr/bin/env python3
"""tessel run carries IN's EXIF block and comment into OUT, and --strip
leaves them out: a JPEG made from valid.jpg with an APP1 EXIF segment and a
COM segment goes through a filter into a PNG, whose eXIf and tEXt chunks are
then read. Usage: metadata_run.py WORK VALID_JPEG FILTER TESSEL..."""
import os
import struct
import subprocess
import sys

EXIF = b"MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00"
COMMENT = b"a comment for the run"


def segment(marker, body):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body


def chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, found = 8, {}
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        found.setdefault(kind, []).append(data[pos + 8:pos + 8 + length])
        pos += 12 + length
    return found


def main():
    work, valid, source, tessel = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    os.makedirs(work, exist_ok=True)
    with open(valid, "rb") as f:
        jpeg = f.read()
    tagged = os.path.join(work, "tagged.jpg")
    with open(tagged, "wb") as f:
        f.write(jpeg[:2] + segment(0xE1, b"Exif\x00\x00" + EXIF) + segment(0xFE, COMMENT) + jpeg[2:])
    failures = []
    for strip in (False, True):
        out = os.path.join(work, "stripped.png" if strip else "kept.png")
        command = tessel + ["run", source, tagged, out, "--seed", "1"] + (["--strip"] if strip else [])
        result = subprocess.run(command, capture_output=True)
        if result.returncode != 0:
            sys.exit(f"{' '.join(command)}: exit status {result.returncode}\n{result.stderr.decode()}")
        found = chunks(out)
        exif, texts = found.get(b"eXIf", []), found.get(b"tEXt", [])
        want_exif, want_texts = ([], []) if strip else ([EXIF], [b"Comment\x00" + COMMENT])
        if exif != want_exif:
            failures.append(f"{out}: eXIf chunks {exif}, expected {want_exif}")
        if texts != want_texts:
            failures.append(f"{out}: tEXt chunks {texts}, expected {want_texts}")
    print("\n".join(failures) or "EXIF and comment kept, and stripped with --strip")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
