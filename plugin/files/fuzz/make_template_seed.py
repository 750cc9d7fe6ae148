"""Writes template.bin and template64.bin: the smallest modules the
standalone writer takes as a 32-bit and as a 64-bit template (a block
section, a resource section with PIPL 16000, its 24-byte name and
category fields and the entry point under the module's processor's key),
the same layout as the writer's tests. The 64-bit block
names the Microsoft x64 convention and a run-context layout of its own."""
import struct
from pathlib import Path

BLOCK_RAW, RSRC_RAW, RSRC_RVA, PIPL_AT = 0x200, 0x1800, 0x3000, 0x80
BLOCK64_SIZE, BLOCK64_RAW_SIZE, RSRC64_RAW, RSRC64_RVA = 34688, 0x8800, 0x8A00, 0xA000
LAYOUT64 = (400, 408, 20000, 272, 280, 296, 300, 432, 440, 448, 452, 304, 308, 312, 316, 320, 324, 328)


def prop(key, data):
    return struct.pack("<4I", 0x3842494D, key, 0, len(data)) + data


def module(wide):
    entry_key = 0x38363634 if wide else 0x77783836  # '8664', 'wx86'
    pipl = struct.pack("<HII", 1, 0, 5) + prop(0x6B696E64, b"MFB8") + prop(0x6E616D65, b"\xee" * 24) \
        + prop(0x63617467, b"\xee" * 24) + prop(0x6D6F6465, b"\x50\0\0\0") + prop(entry_key, b"ENTRYPOINT\0\0")
    rsrc_raw, rsrc_rva = (RSRC64_RAW, RSRC64_RVA) if wide else (RSRC_RAW, RSRC_RVA)
    optional_size = 240 if wide else 224
    f = bytearray(rsrc_raw + 0x400)
    f[0:2] = b"MZ"
    struct.pack_into("<I", f, 0x3C, 0x40)
    f[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<HH", f, 0x44, 0x8664 if wide else 0x14C, 2)
    struct.pack_into("<H", f, 0x54, optional_size)
    struct.pack_into("<H", f, 0x58, 0x20B if wide else 0x10B)
    struct.pack_into("<II", f, 0x58 + (112 if wide else 96) + 16, rsrc_rva, 0x400)
    table = 0x58 + optional_size
    f[table:table + 8] = b".tsblock"
    if wide:
        struct.pack_into("<4I", f, table + 8, BLOCK64_SIZE, 0x1000, BLOCK64_RAW_SIZE, BLOCK_RAW)
        f[BLOCK_RAW + 4:BLOCK_RAW + 8] = b"TS64"
        struct.pack_into("<%dI" % (2 + len(LAYOUT64)), f, BLOCK_RAW + 512, 1, len(LAYOUT64), *LAYOUT64)
    else:
        struct.pack_into("<4I", f, table + 8, 5500, 0x1000, 0x1600, BLOCK_RAW)
    f[table + 40:table + 45] = b".rsrc"
    struct.pack_into("<4I", f, table + 48, 0x400, rsrc_rva, 0x400, rsrc_raw)
    r = rsrc_raw
    struct.pack_into("<HH", f, r + 12, 1, 0)
    struct.pack_into("<II", f, r + 16, 0x80000060, 0x80000018)
    struct.pack_into("<HHII", f, r + 0x18 + 12, 0, 1, 16000, 0x80000030)
    struct.pack_into("<HHII", f, r + 0x30 + 12, 0, 1, 1033, 0x48)
    struct.pack_into("<II", f, r + 0x48, rsrc_rva + PIPL_AT, len(pipl))
    struct.pack_into("<H", f, r + 0x60, 4)
    f[r + 0x62:r + 0x6A] = "PIPL".encode("utf-16-le")
    f[r + PIPL_AT:r + PIPL_AT + len(pipl)] = pipl
    return bytes(f)


seeds = Path(__file__).resolve().parents[3] / "fuzz" / "seeds" / "template_file_fuzzer"
(seeds / "template.bin").write_bytes(module(False))
(seeds / "template64.bin").write_bytes(module(True))
