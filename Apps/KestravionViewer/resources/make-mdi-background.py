#!/usr/bin/python3
"""Draws the MDI area's 700 x 372 background (a dark blue field with depth rings) into resources/images/.

The field is one colour to its edges: the area draws the picture once, centred on that colour, so it shows
no seam at any size."""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 700, 372


def pixel(x, y):
    # A dark blue field, with rings around the centre as a depth camera would see a dome.
    r, g, b = 30, 46, 78
    d = math.hypot(x - WIDTH / 2, (y - HEIGHT / 2) * 1.6)
    if d < 170 and int(d) % 24 < 3:
        k = 1.0 - d / 170
        r, g, b = r + 40 * k, g + 90 * k, b + 120 * k
    return bytes((int(r), int(g), int(b)))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "images")
    rows = [b"".join(pixel(x, y) for x in range(WIDTH)) for y in range(HEIGHT)]
    with open(os.path.join(folder, "mdi-background.png"), "wb") as out:
        out.write(png(WIDTH, HEIGHT, rows))


if __name__ == "__main__":
    main()
