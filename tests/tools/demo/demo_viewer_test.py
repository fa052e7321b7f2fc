"""tools/demo viewer --out <scratch folder> without a display: it ends with 0 and leaves viewer.png there, the
viewer's window with the camera's tree, the Streaming status icon and live Depth and Color views at the places
the demo names.

    demo_viewer_test.py <tools/demo> <build tree> <scratch folder> <the viewer's image folder>
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

NO_DATA_GREY = (127, 128)


def decode_png(path):
    """(width, height, rows of (r, g, b, a) tuples) of an 8-bit, non-interlaced grey, RGB, palette or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    chunks, palette, offset = [], [], 8
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[offset + 8 + length:offset + 12 + length])[0]:
            raise ValueError(f"{path}: bad CRC in {kind}")
        chunks.append((kind, body))
        offset += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    if depth != 8 or interlace:
        raise ValueError(f"{path}: depth {depth}, interlace {interlace} not read here")
    for kind, body in chunks:
        if kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) + (255,) for i in range(0, len(body), 3)]
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        pixels = [tuple(line[i:i + channels]) for i in range(0, stride, channels)]
        if colour == 0:
            pixels = [(v, v, v, 255) for (v,) in pixels]
        elif colour == 2:
            pixels = [p + (255,) for p in pixels]
        elif colour == 3:
            pixels = [palette[i] for (i,) in pixels]
        elif colour == 4:
            pixels = [(v, v, v, a) for (v, a) in pixels]
        rows.append(pixels)
    return width, height, rows


def view_problems(name, rows, place):
    """What makes the view at "X,Y WxH" not a live picture: the grey of no data, or hardly any colours."""
    x, y, width, height = (int(v) for v in re.fullmatch(r"(\d+),(\d+) (\d+)x(\d+)", place).groups())
    pixels = [p[:3] for row in rows[y:y + height] for p in row[x:x + width]]
    if len(pixels) != width * height or width < 100 or height < 75:
        return [f"the {name} view {place} is not inside the picture or too small"]
    problems = []
    grey = sum(1 for p in pixels if all(c in NO_DATA_GREY for c in p))
    if grey * 2 > len(pixels):
        problems.append(f"the {name} view shows the no-data grey ({grey} of {len(pixels)} pixels)")
    if len(set(pixels)) < 4:
        problems.append(f"the {name} view has {len(set(pixels))} colours")
    return problems


def icon_at(rows, icon, left, top):
    """Whether the icon's opaque pixels are on the picture at (left, top), each channel within 8."""
    _, _, icon_rows = icon
    for dy, icon_row in enumerate(icon_rows):
        for dx, (r, g, b, a) in enumerate(icon_row):
            if a == 255 and any(abs(u - v) > 8 for u, v in zip(rows[top + dy][left + dx][:3], (r, g, b))):
                return False
    return True


def find_icon(rows, icon, area):
    x0, y0, x1, y1 = area
    return any(icon_at(rows, icon, x, y) for y in range(y0, y1) for x in range(x0, x1))


def main():
    demo, build, scratch, images = sys.argv[1:5]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    environment = dict(os.environ, KESTRAVION_DEMO_BUILD=build, KESTRAVION_DEMO_PREPARED="1")
    environment.pop("DISPLAY", None)
    try:
        result = subprocess.run([demo, "viewer", "--out", scratch], cwd=scratch, env=environment, capture_output=True, text=True,
                                timeout=150)
        status, output, log = result.returncode, result.stdout, result.stdout + result.stderr
    except subprocess.TimeoutExpired as expired:
        status, output = "no status within 150 s", expired.stdout.decode() if expired.stdout else ""
        log = output + (expired.stderr.decode() if expired.stderr else "")
    problems = [] if status == 0 else [f"tools/demo viewer ended with {status}"]
    if "demo: DISPLAY is not set; the viewer runs on a virtual display\n" not in log:
        problems.append("the demo did not say why the viewer runs on a virtual display")
    places = re.search(r"the Depth view is at (\S+ \S+), the Color view at (\S+ \S+)", output)
    picture = os.path.join(scratch, "viewer.png")
    if not places or not os.path.exists(picture):
        problems.append("no viewer.png, or no places of its views")
    else:
        width, height, rows = decode_png(picture)
        if not (800 <= width <= 1440 and 500 <= height <= 900):
            problems.append(f"viewer.png is {width}x{height}")
        elif len({p for row in rows for p in row}) < 64:
            problems.append("viewer.png is hardly more than one colour")
        else:
            problems += view_problems("Depth", rows, places.group(1))
            problems += view_problems("Color", rows, places.group(2))
            # The status icon sits first in the tool bar, under the menu bar.
            toolbar = (0, 16, 48, 60)
            if not find_icon(rows, decode_png(os.path.join(images, "status-play.png")), toolbar):
                problems.append("no Streaming icon in the tool bar")
            # The tree's rows (the camera, its three nodes and their buffers) are lines of dark text on the
            # left, under its header.
            text_lines = sum(1 for row in rows[90:400] if sum(1 for p in row[10:230] if max(p[:3]) < 96) >= 3)
            if text_lines < 40:
                problems.append(f"the tree shows {text_lines} lines of text, too few for the camera's rows")
    if problems:
        print("\n".join(problems) + "\n--- the demo's output\n" + log)
        sys.exit(1)
    print("viewer.png holds the camera's tree, the Streaming icon and live Depth and Color views")


if __name__ == "__main__":
    main()
