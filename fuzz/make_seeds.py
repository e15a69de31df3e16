#!/usr/bin/env python3
"""Writes small seed files for fuzz_bmpread into the directory given."""
import struct
import sys
from pathlib import Path


def bmp(cx, cy, bits, n, compression, data):
    off = 78 + 4 * n
    head = struct.pack("<HIHHI", 0x4D42, 78, 0, 0, off)
    info = struct.pack("<IIIHHIIIIII", 64, cx, cy, 1, bits, compression, len(data), 0, 0, n, 0) + bytes(24)
    table = b"".join(bytes([g, g, g, 0]) for g in (255 - (i * 255) // (n - 1) for i in range(n)))
    return head + info + table + data


out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
seeds = {
    "plain1.bmp": bmp(16, 4, 1, 2, 0, bytes([0xF0, 0x0F, 0, 0]) * 4),
    "plain4.bmp": bmp(9, 3, 4, 16, 0, bytes(range(0x01, 0x89, 0x11))[:8] * 3),
    "plain8.bmp": bmp(5, 3, 8, 64, 0, bytes([0, 10, 20, 63, 5, 0, 0, 0]) * 3),
    "rle8.bmp": bmp(8, 2, 8, 256, 1, bytes([4, 7, 0, 4, 1, 2, 3, 4, 0, 0, 8, 200, 0, 1])),
    "rle4.bmp": bmp(8, 2, 4, 16, 2, bytes([5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 1, 2, 0xFF, 0, 1])),
    # White run 8 (10011), then black 3 (10) + white 5 (1100) in a 16-pixel row.
    "mh.bmp": bmp(8, 2, 1, 2, 3, bytes([0b10011000, 0b00011110, 0b11000000])),
}
for name, content in seeds.items():
    (out / name).write_bytes(content)
