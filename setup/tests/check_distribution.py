"""Checks the distribution zip: setup's fixed files and the command line are
there, and each plug-in, template and program has the machine its name
promises: tessel.8bf, tessel.exe and setup.exe 32-bit, tessel64.8bf,
tessel64.exe and tesselstand64.tpl 64-bit. With --with64 the 64-bit plug-in
and command line must be there.

Usage: check_distribution.py TESSALINE.ZIP [--with64]
"""
import argparse
import struct
import sys
import zipfile

I386, AMD64 = 0x014C, 0x8664
FIXED = ["tsexmpl.txt", "license.txt", "liesmich.txt", "readme.txt", "tessel.8bf", "setup.exe", "uninst.exe",
         "tsdemos.tsd", "tessel.exe"]


def machine(data):
    if data[:2] != b"MZ" or len(data) < 0x40:
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, pe + 4)[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zip")
    parser.add_argument("--with64", action="store_true")
    args = parser.parse_args()
    with zipfile.ZipFile(args.zip) as z:
        files = {name.removeprefix("./"): name for name in z.namelist()}
        problems = [f"{name} is missing" for name in FIXED if name not in files]
        for name in ("tessel64.8bf", "tessel64.exe"):
            if args.with64 and name not in files:
                problems.append(f"{name} is missing: build the win64 preset, then configure win32 again")
        want = {"tessel.8bf": I386, "setup.exe": I386, "uninst.exe": I386, "tesselstand.tpl": I386,
                "tessel.exe": I386, "tessel64.8bf": AMD64, "tessel64.exe": AMD64, "tesselstand64.tpl": AMD64}
        for name, kind in want.items():
            if name in files and machine(z.read(files[name])) != kind:
                problems.append(f"{name} is not a {'64' if kind == AMD64 else '32'}-bit PE image")
    if problems:
        sys.exit("FAILED: " + "; ".join(problems))
    print("distribution: " + ", ".join(sorted(n for n in files if n.endswith((".8bf", ".tpl", ".exe")))))


if __name__ == "__main__":
    main()
