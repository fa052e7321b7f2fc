#!/usr/bin/python3
"""Draws the viewer's tree, action and status icons (24 x 24 RGBA PNGs) into resources/images/."""
import math
import os
import struct
import sys
import zlib

SIZE = 24


class Canvas:
    def __init__(self):
        self.pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def put(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = colour

    def fill(self, inside, colour):
        for y in range(SIZE):
            for x in range(SIZE):
                if inside(x + 0.5, y + 0.5):
                    self.put(x, y, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def disc(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def ring(self, cx, cy, r, width, colour):
        self.fill(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def polygon(self, points, colour):
        def inside(x, y):
            result = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    result = not result
            return result
        self.fill(inside, colour)

    def png(self):
        rows = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + \
            chunk(b"IEND", b"")


INK = (40, 40, 48, 255)
GREEN = (40, 160, 60, 255)
RED = (200, 50, 40, 255)
BLUE = (50, 100, 200, 255)
AMBER = (230, 160, 30, 255)
GREY = (150, 150, 150, 255)
WHITE = (255, 255, 255, 255)


def camera(c, colour):
    c.rect(2, 7, 22, 19, colour)
    c.rect(6, 4, 12, 7, colour)
    c.ring(12, 13, 4.5, 1.6, WHITE)


def depth(c, colour=BLUE):
    for i, shade in enumerate((0.45, 0.7, 1.0)):
        tint = tuple(int(v * shade) for v in colour[:3]) + (255,)
        c.rect(3 + 3 * i, 3 + 6 * i, 21, 9 + 6 * i - 1, tint)


def colour_node(c):
    c.disc(9, 9, 6, (220, 60, 60, 255))
    c.disc(15, 9, 6, (60, 180, 70, 255))
    c.disc(12, 15, 6, (60, 90, 220, 255))


def audio(c):
    for i, height in enumerate((4, 10, 16, 8, 12, 6)):
        c.rect(2 + 3.5 * i, 12 - height / 2, 4.5 + 3.5 * i, 12 + height / 2, AMBER)


def unsupported(c):
    c.ring(12, 12, 9, 2.5, GREY)
    c.polygon([(6, 7.5), (7.5, 6), (18, 16.5), (16.5, 18)], GREY)


def mark_registered(c):
    c.disc(18, 18, 5.5, WHITE)
    c.polygon([(14, 18), (15.5, 16.5), (17.5, 18.5), (21, 15), (22.5, 16.5), (17.5, 21.5)], GREEN)


def mark_controlled(c):
    c.disc(18, 18, 5.5, WHITE)
    c.rect(14.5, 17, 21.5, 22, RED)
    c.ring(18, 17, 3, 1.3, RED)
    c.rect(14, 17, 22, 18, RED)


def play(c, colour=GREEN):
    c.polygon([(6, 4), (20, 12), (6, 20)], colour)


def pause(c, colour=AMBER):
    c.rect(6, 4, 10, 20, colour)
    c.rect(14, 4, 18, 20, colour)


def stop(c, colour=RED):
    c.rect(5, 5, 19, 19, colour)


def sheet(c):
    c.rect(4, 2, 18, 22, WHITE)
    c.rect(4, 2, 18, 3, INK)
    c.rect(4, 21, 18, 22, INK)
    c.rect(4, 2, 5, 22, INK)
    c.rect(17, 2, 18, 22, INK)


def export_csv(c):
    sheet(c)
    for y in (6, 10, 14):
        c.rect(7, y, 15, y + 1.5, GREY)
    c.polygon([(14, 15), (22, 15), (18, 21)], BLUE)


def export_yaml(c):
    sheet(c)
    for y, indent in ((6, 0), (10, 3), (14, 3)):
        c.rect(7 + indent, y, 15, y + 1.5, GREY)
    c.polygon([(14, 15), (22, 15), (18, 21)], GREEN)


def export_zqv(c):
    c.rect(2, 6, 16, 18, INK)
    c.polygon([(16, 12), (22, 7), (22, 17)], INK)
    c.disc(7, 12, 3, RED)


def stop_export_zqv(c):
    c.rect(2, 6, 16, 18, INK)
    c.polygon([(16, 12), (22, 7), (22, 17)], INK)
    c.rect(5, 9, 11, 15, WHITE)


def cube_view(c, face):
    c.ring(12, 12, 10, 1.2, GREY)
    arrows = {
        "front": [(12, 5), (17, 12), (12, 19), (7, 12)],
        "left": [(4, 12), (14, 6), (14, 18)],
        "right": [(20, 12), (10, 6), (10, 18)],
        "top": [(12, 4), (6, 14), (18, 14)],
        "bottom": [(12, 20), (6, 10), (18, 10)],
    }
    c.polygon(arrows[face], BLUE)


def status(c, draw):
    c.disc(12, 12, 11, (235, 235, 235, 255))
    c.ring(12, 12, 11, 1.2, GREY)
    draw(c)


def small(draw):
    def scaled(c):
        inner = Canvas()
        draw(inner)
        for y in range(SIZE):
            for x in range(SIZE):
                sx, sy = int((x - 4) * 1.5), int((y - 4) * 1.5)
                if 4 <= x < 20 and 4 <= y < 20 and inner.pixels[sy][sx][3]:
                    c.put(x, y, inner.pixels[sy][sx])
    return scaled


ICONS = {
    "device.png": lambda c: camera(c, INK),
    "device-reg.png": lambda c: (camera(c, INK), mark_registered(c)),
    "device-ctrl.png": lambda c: (camera(c, INK), mark_controlled(c)),
    "depth.png": depth,
    "depth-reg.png": lambda c: (depth(c), mark_registered(c)),
    "depth-ctrl.png": lambda c: (depth(c), mark_controlled(c)),
    "colour.png": colour_node,
    "colour-reg.png": lambda c: (colour_node(c), mark_registered(c)),
    "colour-ctrl.png": lambda c: (colour_node(c), mark_controlled(c)),
    "audio.png": audio,
    "audio-reg.png": lambda c: (audio(c), mark_registered(c)),
    "audio-ctrl.png": lambda c: (audio(c), mark_controlled(c)),
    "unsupported.png": unsupported,
    "play.png": play,
    "pause.png": pause,
    "stop.png": stop,
    "export-csv.png": export_csv,
    "export-yaml.png": export_yaml,
    "export-zqv.png": export_zqv,
    "stop-export-zqv.png": stop_export_zqv,
    "status-play.png": lambda c: status(c, small(play)),
    "status-frozen.png": lambda c: status(c, small(lambda i: pause(i, BLUE))),
    "status-stop.png": lambda c: status(c, small(stop)),
}
for face in ("front", "left", "right", "top", "bottom"):
    ICONS["view-%s.png" % face] = lambda c, face=face: cube_view(c, face)

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "images")
    for name, draw in ICONS.items():
        canvas = Canvas()
        draw(canvas)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(canvas.png())
