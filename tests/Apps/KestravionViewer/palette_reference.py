#!/usr/bin/python3
# Computes a palette XML file's 65536 entries in single precision, apart from the viewer's loader, and
# compares them with the table the viewer wrote (little-endian 32-bit words, red in the low byte).
import sys
import xml.etree.ElementTree as ElementTree

import numpy as np

f32 = np.float32


def hsv_to_rgb(h, s, v):
    """One HSV conversion, every step in float32; returns (r, g, b) as integers."""
    if h == f32(360):
        rest = (f32(1) - s) * v
        return int(v * f32(255)), int(rest * f32(255)), int(rest * f32(255))
    sixth = h / f32(60)
    sector = int(sixth)
    frac = sixth - f32(sector)
    p = (f32(1) - s) * v
    q = (f32(1) - s * frac) * v
    t = (f32(1) - (f32(1) - frac) * s) * v
    rgb = {0: (v, t, p), 1: (q, v, p), 2: (p, v, t), 3: (p, q, v), 4: (t, p, v), 5: (v, p, q)}.get(sector)
    if rgb is None:
        return 0, 0, 0
    return tuple(int(c * f32(255)) for c in rgb)


def pack(r, g, b, alpha):
    return r | g << 8 | b << 16 | alpha << 24


def file_colour(text):
    c = int(text, 16)
    return c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF


def expected_table(path):
    root = ElementTree.parse(path).getroot()
    table = [0xFF0000FF] * 65536
    for element in root:
        name = element.tag.lower()
        if name == "color":
            table[int(element.get("i"))] = pack(*file_colour(element.get("c")), 0)
        elif name == "aplat":
            colour = pack(*file_colour(element.get("c")), 0)
            for j in range(int(element.get("ai")), int(element.get("bi")) + 1):
                table[j] = colour
        elif name == "gradient":
            ai, bi = int(element.get("ai")), int(element.get("bi"))
            a, b = int(element.get("ac"), 16), int(element.get("bc"), 16)
            hsv = (element.get("mode") or "").lower() == "hsv"
            d = bi - ai
            for j in range(ai, bi + 1):
                k = []
                for shift in (16, 8, 0):
                    ak, bk = a >> shift & 0xFF, b >> shift & 0xFF
                    delta = (j - ai) * (bk - ak)
                    # C++ division truncates towards zero.
                    step = abs(delta) // d * (1 if delta >= 0 else -1) if d else 0
                    k.append(ak + step)
                if hsv:
                    h = f32(k[0] * 360) / f32(255)
                    table[j] = pack(*hsv_to_rgb(h, f32(k[1]) / f32(255), f32(k[2]) / f32(255)), 255)
                else:
                    table[j] = pack(k[0], k[1], k[2], 255)
    return table


def main():
    xml_path, table_path = sys.argv[1], sys.argv[2]
    expected = np.array(expected_table(xml_path), dtype=np.uint32)
    actual = np.fromfile(table_path, dtype="<u4")
    if actual.size != 65536:
        print(f"table has {actual.size} entries")
        return 1
    wrong = np.nonzero(expected != actual)[0]
    for index in wrong[:10]:
        print(f"entry {index}: expected {expected[index]:#010x}, got {actual[index]:#010x}")
    print(f"{wrong.size} entries differ")
    return 1 if wrong.size else 0


if __name__ == "__main__":
    sys.exit(main())
