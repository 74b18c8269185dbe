#!/usr/bin/env python3
"""Draws the game's mouse cursors and writes them as 32-bit cursor files.

Usage: scripts/make-cursors.py [content folder]   (default: content/ beside this script)

Each cursor is a 32x32 picture drawn from a few shapes below; the file holds one image:
a 6-byte header (resource type 2), one 16-byte directory entry with the hot spot, and a
40-byte bitmap header followed by the pixels as blue, green, red, alpha, bottom row first.
"""
import math
import os
import struct
import sys

SIZE = 32
OUTLINE = (16, 20, 28, 255)
FILL = (235, 240, 245, 255)
ACCENT = (90, 200, 255, 255)
CLEAR = (0, 0, 0, 0)


def arrow(x, y):
    """The pointer: a triangle with its tip at the top left, and a short tail."""
    inside = x >= 1 and y >= 1 and x <= y * 0.6 + 1 and y <= 20
    tail = 4 <= x - (y - 14) * 0.45 <= 7 and 14 <= y <= 26 and x >= 3
    near = any(
        (1 <= x + dx and 1 <= y + dy and x + dx <= (y + dy) * 0.6 + 1 and y + dy <= 20)
        or (4 <= x + dx - (y + dy - 14) * 0.45 <= 7 and 14 <= y + dy <= 26)
        for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    if inside or tail:
        return FILL
    return OUTLINE if near else CLEAR


def flyto(x, y):
    """The steering cursor: a ring around the centre with four ticks and a dot."""
    cx = cy = 15.5
    r = math.hypot(x - cx, y - cy)
    if 9.5 <= r <= 11.5:
        return ACCENT
    if 8.5 <= r <= 12.5:
        return OUTLINE
    if (abs(x - cx) < 1 and 3 <= abs(y - cy) <= 6) or (abs(y - cy) < 1 and 3 <= abs(x - cx) <= 6):
        return FILL
    if r <= 1.2:
        return FILL
    return CLEAR


# name -> (drawing, hot spot)
CURSORS = {
    "cursor": (arrow, (1, 1)),
    "flyto": (flyto, (15, 15)),
}


def cursor_file(draw, hot):
    pixels = bytearray()
    for y in reversed(range(SIZE)):  # bottom row first
        for x in range(SIZE):
            r, g, b, a = draw(x, y)
            pixels += bytes((b, g, r, a))
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
    image = info + bytes(pixels)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    return header + entry + image


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    folder = os.path.join(content, "cursors")
    os.makedirs(folder, exist_ok=True)
    for name, (draw, hot) in CURSORS.items():
        with open(os.path.join(folder, name + ".cur"), "wb") as out:
            out.write(cursor_file(draw, hot))


if __name__ == "__main__":
    main()
