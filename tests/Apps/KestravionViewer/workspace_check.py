"""Reads the viewer's saved workspace as another program would, with configparser.

workspace_check.py STORE prints one line a value: the window's geometry, the cameras, each node entry (type,
registration, control, frame rate, illumination level) and each buffer entry (type, node, place and, for a
3-D view, the camera). Floats are stored as the toolkit's serialised single-precision values; they are
decoded here, so a float stored as anything else shows as "not a float".
"""
import configparser
import struct
import sys


def unescape(text):
    """The toolkit's escapes of a value: \\0, \\xHH (any number of hex digits), \\\\ and the C letters."""
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        text = text[1:-1]
    letters = {"a": 7, "b": 8, "f": 12, "n": 10, "r": 13, "t": 9, "v": 11, "\\": 92, '"': 34, "'": 39}
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("latin-1")
            i += 1
            continue
        n = text[i + 1]
        if n == "x":
            j = i + 2
            while j < len(text) and text[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(text[i + 2:j], 16) & 0xFF)
            i = j
        elif n == "0":
            out.append(0)
            i += 2
        else:
            out.append(letters[n])
            i += 2
    return bytes(out)


def single_float(value):
    if not value.startswith("@Variant(") or not value.endswith(")"):
        return "not a float"
    data = unescape(value[len("@Variant("):-1])
    if len(data) != 8 or struct.unpack(">I", data[:4])[0] != 135:
        return "not a float"
    return "%g" % struct.unpack(">f", data[4:])[0]


def main():
    store = configparser.ConfigParser(interpolation=None)
    store.optionxform = str
    store.read(sys.argv[1])
    w = store["workspace"]
    print("window", w["pos"], w["size"], w["isMaximized"])
    for d in range(int(w["devices\\size"])):
        print("device", d, w["devices\\%d\\serial" % d], w["devices\\%d\\controlled" % d])
    for n in range(int(w["nodes\\size"])):
        key = "nodes\\%d\\" % n
        fields = [w[key + "type"], "device", w[key + "device"], "registered", w[key + "registered"],
                  "controlled", w[key + "controlled"]]
        if key + "config\\frameRate" in w:
            fields += ["frameRate", w[key + "config\\frameRate"]]
        if key + "properties\\illuminationLevel" in w:
            fields += ["illuminationLevel", w[key + "properties\\illuminationLevel"]]
        print("node", n, *fields)
    for b in range(int(w["buffers\\size"])):
        key = "buffers\\%d\\" % b
        fields = [w[key + "type"], "node", w[key + "node"], w[key + "position"], w[key + "size"],
                  w[key + "isMaximized"]]
        if key + "camera\\x" in w:
            fields += ["camera"] + [single_float(w[key + "camera\\" + f])
                                    for f in ("x", "y", "z", "distance", "pan", "tilt")]
        print("buffer", b, *fields)


main()
