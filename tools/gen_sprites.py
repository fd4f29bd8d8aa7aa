#!/usr/bin/env python3
"""Generates the UI sprites in assets/sprites/ (soft circles, rings, rounded panels).

Run from the repository root: python3 tools/gen_sprites.py
Standard library only; the output is the same on every run.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "sprites")


def write_png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            row += bytes([r, g, b, a])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def coverage(d, edge=1.0):
    # 1 inside, 0 outside, a one-pixel soft edge for antialiasing.
    return max(0.0, min(1.0, 0.5 - d / edge))


def circle(size):
    c = size / 2
    def px(x, y):
        d = math.hypot(x - c, y - c) - (c - 1.5)
        return 255, 255, 255, int(255 * coverage(d))
    return px


def ring(size, thickness):
    c = size / 2
    def px(x, y):
        r = math.hypot(x - c, y - c)
        outer = r - (c - 1.5)
        inner = (c - 1.5 - thickness) - r
        return 255, 255, 255, int(255 * coverage(max(outer, inner)))
    return px


def rounded(width, height, radius):
    def px(x, y):
        qx = abs(x - width / 2) - (width / 2 - radius - 1)
        qy = abs(y - height / 2) - (height / 2 - radius - 1)
        d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        return 255, 255, 255, int(255 * coverage(d))
    return px


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "circle.png"), 128, 128, circle(128))
    write_png(os.path.join(OUT, "ring.png"), 256, 256, ring(256, 14))
    write_png(os.path.join(OUT, "panel.png"), 128, 64, rounded(128, 64, 20))


if __name__ == "__main__":
    main()
