#!/usr/bin/python3
"""Writes the application icon of VantileUpdateProxy32: a blue disc with a
white upward arrow, at 16x16, 32x32 and 48x48, 32-bit colour with alpha."""

import math
import struct
import sys

BLUE = (0x1F, 0x6F, 0xD6)
WHITE = (0xFF, 0xFF, 0xFF)


def coverage(inside, x, y, samples=4):
    """Share of the pixel (x, y) for which inside(u, v) holds, u and v in 0..1."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside((x + (i + 0.5) / samples), (y + (j + 0.5) / samples)):
                hits += 1
    return hits / (samples * samples)


def pixel(size, x, y):
    """BGRA of pixel (x, y), y counted from the top."""
    scale = size

    def in_disc(u, v):
        return math.hypot(u / scale - 0.5, v / scale - 0.5) <= 0.47

    def in_arrow(u, v):
        px, py = u / scale, v / scale
        head = 0.20 <= py <= 0.50 and abs(px - 0.5) <= (py - 0.20) * 0.9
        shaft = 0.45 <= py <= 0.80 and abs(px - 0.5) <= 0.09
        return head or shaft

    disc = coverage(in_disc, x, y)
    arrow = coverage(in_arrow, x, y)
    colour = [round(b * (1 - arrow) + w * arrow) for b, w in zip(BLUE, WHITE)]
    return bytes((colour[2], colour[1], colour[0], round(255 * disc)))


def image(size):
    """One icon image: a BITMAPINFOHEADER of twice the height (colour plus
    mask), the pixels bottom-up, then the 1-bit mask (all zero: alpha rules)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = [b"".join(pixel(size, x, y) for x in range(size)) for y in range(size)]
    mask_row = bytes(((size + 31) // 32) * 4)
    return header + b"".join(reversed(rows)) + mask_row * size


def icon(sizes):
    images = [image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(icon([16, 32, 48]))
