#!/usr/bin/env python3
"""Prints the controls a module (.tsm) or interchange (.tsi) file stores, one
line each, for the command-line tests to compare:
    slider K ENABLED LO HI DEFAULT SPAN LABEL     (DEFAULT "-" for none)
    check K ENABLED LABEL
    selector ENABLED ENTRY|ENTRY|...
    colours N coordinates N"""
import struct
import sys

data = open(sys.argv[1], "rb").read()
base = data.index(b"\n") + 1
n = data.index(b"\x1a", base) - base
(code_length,) = struct.unpack_from("<i", data, base + 3 + n)
at = base + 23 + n + code_length + 140 + 4  # past code, variable use, run options


def slot(k):
    label, enabled, lo, hi = struct.unpack_from("<32s3i", data, at + 44 * k)
    return label.split(b"\0")[0].decode("latin-1"), enabled, lo, hi


colours, coordinates = struct.unpack_from("<2i", data, at + 704)
selector = data[at + 712 : at + 712 + 512].split(b"\0")[0].decode("latin-1")
defaults = struct.unpack_from("<16i", data, at + 1224)
spans = struct.unpack_from("<16i", data, at + 1288)
for k in range(8):
    label, enabled, lo, hi = slot(k)
    value = "-" if defaults[k] == 0x7FFFFFFF else str(defaults[k])
    print(f"slider {k + 1} {enabled} {lo} {hi} {value} {spans[k]} {label}")
for n in range(1, 4):
    label, enabled, _, _ = slot(16 - n)
    print(f"check {n} {enabled} {label}")
entries = [e for e in selector.replace("\r", "").split("\n") if e]
print(f"selector {slot(10)[1]} {'|'.join(entries)}")
print(f"colours {colours} coordinates {coordinates}")
