#!/usr/bin/env python3
"""Side-by-side crops of PGM pictures into one grey PNG, for the README.

crops.py OUT.png X Y W H ZOOM IN.pgm[:DY]... : the same W x H area at (X, Y)
of each picture (DY rows lower in that one), enlarged ZOOM times, left to
right with a mid-grey gap.
"""
import struct
import sys
import zlib


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P5" or int(fields[3]) > 255:
        sys.exit(f"crops.py: {path} is not an 8-bit binary PGM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height]
    return width, height, pixels


def write_png(path, width, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, 0, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 8:
        sys.exit(__doc__)
    out = argv[1]
    x, y, w, h, zoom = (int(v) for v in argv[2:7])
    gap = 8
    pictures, shifts = [], []
    for arg in argv[7:]:
        path, _, dy = arg.partition(":")
        pictures.append(read_pgm(path))
        shifts.append(int(dy or 0))
    rows = []
    for r in range(h * zoom):
        row = bytearray()
        for i, (pw, ph, px) in enumerate(pictures):
            if i:
                row += bytes([128]) * gap
            sy = y + shifts[i] + r // zoom
            for c in range(w):
                sx = x + c
                v = px[sy * pw + sx] if sx < pw and sy < ph else 128
                row += bytes([v]) * zoom
        rows.append(row)
    write_png(out, len(rows[0]), rows)


if __name__ == "__main__":
    main(sys.argv)
