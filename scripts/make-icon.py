#!/usr/bin/env python3
"""Draws the program's icon, res/sonaudit.ico: a green check mark in a dark
circle, at 16x16, 32x32 and 48x48 pixels with 256 colours (8 bits a pixel).

Uses only the standard library, so the icon can be remade anywhere:
    python3 scripts/make-icon.py [output.ico]
The output is the same byte for byte on every run.
"""
import math
import struct
import sys
from pathlib import Path

SIZES = (16, 32, 48)
CIRCLE = (0x26, 0x32, 0x38)  # dark blue-grey
RIM = (0x45, 0x5A, 0x64)     # a lighter edge, so the disc stands out on dark backgrounds
CHECK = (0x4C, 0xD9, 0x64)   # green
SHADES = 64                  # blend steps between two colours in the palette
SUBSAMPLES = 8               # per pixel side, for smooth edges

# In units of the icon's side: the disc, its rim, and the check's stroke.
CENTRE, RADIUS, RIM_WIDTH = 0.5, 0.48, 0.06
CHECK_POINTS = ((0.27, 0.52), (0.43, 0.69), (0.74, 0.33))
CHECK_WIDTH = 0.13


def palette():
    """Index 0: transparent pixels; then rim->disc and disc->check blends."""
    def blend(a, b, t):
        return tuple(round(x + (y - x) * t) for x, y in zip(a, b))
    colours = [(0, 0, 0)]
    colours += [blend(RIM, CIRCLE, i / (SHADES - 1)) for i in range(SHADES)]
    colours += [blend(CIRCLE, CHECK, i / (SHADES - 1)) for i in range(SHADES)]
    colours += [(0, 0, 0)] * (256 - len(colours))
    return colours


def distance_to_segment(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def in_check(x, y):
    segments = zip(CHECK_POINTS, CHECK_POINTS[1:])
    return any(distance_to_segment(x, y, a, b) <= CHECK_WIDTH / 2 for a, b in segments)


def pixel(size, column, row):
    """Palette index of one pixel (top-down rows), or None when transparent."""
    inside = rim = check = 0
    for sy in range(SUBSAMPLES):
        for sx in range(SUBSAMPLES):
            x = (column + (sx + 0.5) / SUBSAMPLES) / size
            y = (row + (sy + 0.5) / SUBSAMPLES) / size
            r = math.hypot(x - CENTRE, y - CENTRE)
            if r > RADIUS:
                continue
            inside += 1
            if in_check(x, y):
                check += 1
            elif r > RADIUS - RIM_WIDTH:
                rim += 1
    if inside * 2 < SUBSAMPLES * SUBSAMPLES:
        return None
    if check >= rim:
        return 1 + SHADES + round(check / inside * (SHADES - 1))
    return 1 + round((1 - rim / inside) * (SHADES - 1))


def image(size):
    """One icon image: BITMAPINFOHEADER, palette, colour rows, mask rows."""
    indices = [[pixel(size, c, r) for c in range(size)] for r in range(size)]
    colour_stride = (size + 3) // 4 * 4
    mask_stride = ((size + 7) // 8 + 3) // 4 * 4
    colour_rows, mask_rows = b"", b""
    for row in reversed(indices):  # bottom-up, as in every DIB
        colour_rows += bytes(i or 0 for i in row).ljust(colour_stride, b"\0")
        mask = bytearray(mask_stride)
        for c, i in enumerate(row):
            if i is None:
                mask[c // 8] |= 0x80 >> (c % 8)
        mask_rows += bytes(mask)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0,
                         len(colour_rows) + len(mask_rows), 0, 0, 256, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette())
    return header + colours + colour_rows + mask_rows


def icon():
    images = [image(size) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in zip(SIZES, images):
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(images)


def main():
    default = Path(__file__).resolve().parent.parent / "res" / "sonaudit.ico"
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    output.write_bytes(icon())


if __name__ == "__main__":
    main()
