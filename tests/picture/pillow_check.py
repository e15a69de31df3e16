#!/usr/bin/env python3
"""Reads a bitmap written by KORVANEL with Pillow, an independent reader, and
compares its grey values with the expected ones.

pillow_check.py FILE EXPECTED WIDTH HEIGHT [--mh]
EXPECTED holds WIDTH x HEIGHT grey values, top row first. With --mh the pixel
data (modified Huffman) is wrapped in a TIFF with CCITT RLE compression, whose
rows are in the file's order, bottom row first.
Exit 0 same, 1 different, 77 no Pillow."""
import io
import struct
import sys

try:
    from PIL import Image
except ImportError:
    sys.exit(77)


def tiff_from_mh(data, width, height):
    entries = [(256, 4, width), (257, 4, height), (258, 3, 1), (259, 3, 2), (262, 3, 0),
               (273, 4, 0), (277, 3, 1), (278, 4, height), (279, 4, len(data))]
    ifd_at = 8
    strip_at = ifd_at + 2 + 12 * len(entries) + 4
    out = bytearray(b"II*\0" + struct.pack("<I", ifd_at) + struct.pack("<H", len(entries)))
    for tag, typ, value in entries:
        value = strip_at if tag == 273 else value
        packed = struct.pack("<HI", value, 0)[:4] if typ == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, typ, 1) + packed
    out += struct.pack("<I", 0) + data
    return Image.open(io.BytesIO(bytes(out)))


def main():
    path, expected_path, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    expected = open(expected_path, "rb").read()
    if "--mh" in sys.argv:
        raw = open(path, "rb").read()
        off, size = struct.unpack_from("<I", raw, 10)[0], struct.unpack_from("<I", raw, 34)[0]
        img = tiff_from_mh(raw[off:off + size], width, height).transpose(Image.Transpose.FLIP_TOP_BOTTOM)
    else:
        img = Image.open(path)
    if img.size != (width, height):
        print("size", img.size)
        return 1
    got = img.convert("L").tobytes()
    if got != expected:
        first = next(i for i in range(len(got)) if got[i] != expected[i])
        print("pixel", first % width, first // width, "is", got[first], "not", expected[first])
        return 1
    return 0


sys.exit(main())
