"""Writes template.bin: the smallest module the standalone writer takes as a
template (a block section, a resource section with PIPL 16000 and its
24-byte name and category fields), the same layout as the writer's tests."""
import struct
from pathlib import Path

BLOCK_RAW, RSRC_RAW, RSRC_RVA, PIPL_AT = 0x200, 0x1800, 0x3000, 0x80


def prop(key, data):
    return struct.pack("<4I", 0x3842494D, key, 0, len(data)) + data


pipl = struct.pack("<HII", 1, 0, 4) + prop(0x6B696E64, b"MFB8") + prop(0x6E616D65, b"\xee" * 24) \
    + prop(0x63617467, b"\xee" * 24) + prop(0x6D6F6465, b"\x50\0\0\0")
f = bytearray(RSRC_RAW + 0x400)
f[0:2] = b"MZ"
struct.pack_into("<I", f, 0x3C, 0x40)
f[0x40:0x44] = b"PE\0\0"
struct.pack_into("<HH", f, 0x44, 0x14C, 2)
struct.pack_into("<H", f, 0x54, 224)
struct.pack_into("<H", f, 0x58, 0x10B)
struct.pack_into("<II", f, 0x58 + 96 + 16, RSRC_RVA, 0x400)
table = 0x58 + 224
f[table:table + 8] = b".tsblock"
struct.pack_into("<4I", f, table + 8, 5500, 0x1000, 0x1600, BLOCK_RAW)
f[table + 40:table + 45] = b".rsrc"
struct.pack_into("<4I", f, table + 48, 0x400, RSRC_RVA, 0x400, RSRC_RAW)
r = RSRC_RAW
struct.pack_into("<HH", f, r + 12, 1, 0)
struct.pack_into("<II", f, r + 16, 0x80000060, 0x80000018)
struct.pack_into("<HHII", f, r + 0x18 + 12, 0, 1, 16000, 0x80000030)
struct.pack_into("<HHII", f, r + 0x30 + 12, 0, 1, 1033, 0x48)
struct.pack_into("<II", f, r + 0x48, RSRC_RVA + PIPL_AT, len(pipl))
struct.pack_into("<H", f, r + 0x60, 4)
f[r + 0x62:r + 0x6A] = "PIPL".encode("utf-16-le")
f[r + PIPL_AT:r + PIPL_AT + len(pipl)] = pipl
(Path(__file__).resolve().parents[3] / "fuzz" / "seeds" / "template_file_fuzzer" / "template.bin").write_bytes(bytes(f))
