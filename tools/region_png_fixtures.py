#!/usr/bin/env python3
"""Writes the PNG fixtures of the region tests (tests/game/data/fixtures/region_*.png).

The files are written here with zlib and struct, independently of the program's own PNG
encoder, so that the region reader is tested against pictures another writer made: the colour
types a paint program saves (grey, RGB, RGB with alpha) and an interlaced file it must refuse.
Every picture is 256 x 40, the size of the region "gfx/gfx_bank_38.png", painted in pure black
and white: black where (x + 2y) % 5 == 0. Run it from the repository root when the pictures
change; the tests state the same pattern.
"""
import os
import struct
import zlib

WIDTH, HEIGHT = 256, 40
OUT = os.path.join("tests", "game", "data", "fixtures")


def black(x, y):
    return (x + 2 * y) % 5 == 0


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pixel(colour_type, x, y):
    v = 0 if black(x, y) else 255
    if colour_type == 0:
        return bytes([v])
    if colour_type == 2:
        return bytes([v, v, v])
    return bytes([v, v, v, 255])  # 6: RGB with alpha, all opaque


def rows(colour_type, xs, ys):
    # Filter type 1 (sub) on odd rows, 0 on even ones, so the reader's unfiltering is exercised.
    out = bytearray()
    bpp = {0: 1, 2: 3, 6: 4}[colour_type]
    for n, y in enumerate(ys):
        line = b"".join(pixel(colour_type, x, y) for x in xs)
        if n % 2:
            sub = bytes((line[i] - (line[i - bpp] if i >= bpp else 0)) & 0xFF
                        for i in range(len(line)))
            out += b"\x01" + sub
        else:
            out += b"\x00" + line
    return bytes(out)


def png(colour_type, interlaced=False):
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, colour_type, 0, 0, 1 if interlaced else 0)
    if not interlaced:
        data = rows(colour_type, range(WIDTH), range(HEIGHT))
    else:
        # Adam7: seven passes of (x0, y0, dx, dy).
        data = b""
        for x0, y0, dx, dy in [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                               (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]:
            xs, ys = range(x0, WIDTH, dx), range(y0, HEIGHT, dy)
            if len(xs) and len(ys):
                data += rows(colour_type, xs, ys)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {"region_grey.png": png(0), "region_rgb.png": png(2), "region_rgba.png": png(6),
             "region_rgb_interlaced.png": png(2, interlaced=True)}
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
