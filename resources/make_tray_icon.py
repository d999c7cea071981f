#!/usr/bin/env python3
"""Draws the menu-bar glyph: an open circle with an arrow leaving it towards the upper right.

Writes tray-icon.png beside this script: 36 x 36 RGBA, black with coverage in the alpha channel, as
a template (mask) image wants it. Standard library only; run it again after changing the shape.
"""
import math
import os
import struct
import zlib

SIZE = 36
SAMPLES = 4  # per axis, for smooth edges
STROKE = 2.6

CIRCLE_CENTRE = (15.0, 21.0)
CIRCLE_RADIUS = 10.0
ARROW_TIP = (31.0, 5.0)
ARROW_TAIL = CIRCLE_CENTRE
ARROW_WING = 9.0


def segment_distance(p, a, b):
    ax, ay = a
    bx, by = b
    px, py = p
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def segments():
    tip_x, tip_y = ARROW_TIP
    return [
        (ARROW_TAIL, ARROW_TIP),
        (ARROW_TIP, (tip_x - ARROW_WING, tip_y)),
        (ARROW_TIP, (tip_x, tip_y + ARROW_WING)),
    ]


def inked(x, y):
    ring = abs(math.hypot(x - CIRCLE_CENTRE[0], y - CIRCLE_CENTRE[1]) - CIRCLE_RADIUS)
    if ring <= STROKE / 2:
        return True
    return any(segment_distance((x, y), a, b) <= STROKE / 2 for a, b in segments())


def coverage(px, py):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if inked(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                hits += 1
    return round(255 * hits / (SAMPLES * SAMPLES))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row += [0, 0, 0, coverage(x, y)]
        rows.append(row)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tray-icon.png")
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
