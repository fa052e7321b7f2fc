#!/usr/bin/env python3
"""Writes Apps/benchmark/CharacterTables.h: the glyph features and density thresholds of the character images.

The printable characters 32-126 are rendered from the 8x16 console font Lat15-VGA16 that Debian's
console-setup-linux package ships (/usr/share/consolefonts/Lat15-VGA16.psf.gz). Each inked pixel counts 255;
the eight features of a glyph are the sums of the left and right four pixels of its four bands of four rows.
The density thresholds are the font's glyph inks in rising order, one per entry of the given density order,
laid on the scale of the cell total between the fixed thresholds of the hyphen and of "W" and made strictly
increasing. The values the benchmark's description fixes (the glyphs of the blank, ".", "-", "|", "#", "@", "M"
and the thresholds of the first four entries, of "W" and of "@") replace the font's.

Run it again only to change the font; the build reads the committed header:
    tools/make-character-tables.py [FONT] > Apps/benchmark/CharacterTables.h
"""
import gzip
import sys

DEFAULT_FONT = "/usr/share/consolefonts/Lat15-VGA16.psf.gz"

# The characters by increasing ink, blank first.
DENSITY_ORDER = [
    32, 96, 46, 45, 95, 39, 44, 58, 126, 34, 59, 94, 33, 42, 114, 92, 47, 43, 41, 40, 60, 62, 61, 63, 124,
    108, 99, 105, 91, 93, 116, 55, 76, 122, 118, 106, 102, 115, 74, 120, 49, 125, 89, 123, 84, 67, 117, 110,
    70, 73, 50, 111, 121, 101, 86, 51, 37, 52, 97, 83, 90, 119, 53, 104, 88, 107, 65, 80, 85, 36, 71, 38, 69,
    112, 100, 57, 113, 109, 98, 75, 79, 54, 72, 48, 68, 56, 35, 81, 82, 103, 78, 77, 66, 87, 64,
]

FIXED_GLYPHS = {
    32: (0, 0, 0, 0, 0, 0, 0, 0),
    46: (0, 0, 0, 0, 732, 829, 0, 0),
    45: (0, 0, 707, 756, 113, 123, 0, 0),
    124: (676, 824, 901, 1098, 901, 1098, 735, 894),
    35: (669, 1179, 2788, 3231, 3303, 2747, 0, 0),
    64: (1179, 1576, 2732, 3084, 2778, 2485, 1085, 1199),
    77: (1776, 1788, 3726, 3825, 2244, 2295, 0, 0),
}

# Entry index to threshold; entry 94 (the at sign) just below the largest cell total of 32640.
FIXED_THRESHOLDS = {0: 0, 1: 2562, 2: 3149, 3: 3432, 93: 32152, 94: 32639}


def read_psf(path):
    """The glyph bitmaps of a PSF 1 or 2 font, as lists of row bytes, by Unicode code point."""
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, row_bytes, offset = 8, 1, 4
        has_table = bool(mode & 2)
        glyph_size = height
    elif data[:4] == b"\x72\xb5\x4a\x86":
        words = [int.from_bytes(data[i:i + 4], "little") for i in range(0, 32, 4)]
        offset, flags, count, glyph_size, height, width = words[2], words[3], words[4], words[5], words[6], words[7]
        row_bytes = (width + 7) // 8
        has_table = bool(flags & 1)
    else:
        raise SystemExit(f"{path}: not a PSF font")
    if width != 8 or height != 16:
        raise SystemExit(f"{path}: glyphs of {width}x{height}, not 8x16")
    glyphs = [data[offset + i * glyph_size: offset + (i + 1) * glyph_size] for i in range(count)]
    by_code = {}
    if not has_table:
        for code in range(min(count, 128)):
            by_code[code] = glyphs[code]
        return by_code
    table = data[offset + count * glyph_size:]
    if data[:2] == b"\x36\x04":
        position, glyph = 0, 0
        while glyph < count and position + 1 < len(table):
            value = int.from_bytes(table[position:position + 2], "little")
            position += 2
            if value == 0xFFFF:
                glyph += 1
            elif value != 0xFFFE:
                by_code.setdefault(value, glyphs[glyph])
    else:
        for glyph, entry in enumerate(table.split(b"\xff")[:count]):
            for code in entry.split(b"\xfe")[0].decode("utf-8", "replace"):
                by_code.setdefault(ord(code), glyphs[glyph])
    return by_code


def features(rows):
    """The eight band sums of a glyph, 255 per inked pixel."""
    result = []
    for band in range(4):
        left = right = 0
        for row in rows[band * 4:band * 4 + 4]:
            left += bin(row & 0xF0).count("1")
            right += bin(row & 0x0F).count("1")
        result += [left * 255, right * 255]
    return tuple(result)


def main():
    font = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_FONT
    glyphs = read_psf(font)
    table = {}
    for code in range(32, 127):
        if code not in glyphs:
            raise SystemExit(f"{font}: no glyph for character {code}")
        table[code] = FIXED_GLYPHS.get(code, features(glyphs[code]))

    # The font's inks in rising order stand for the rising density order; the entries between the fixed
    # ones are spread over the span those fixed ones leave, on the scale of the cell total.
    inks = sorted(sum(features(glyphs[code])) for code in range(32, 127))
    low, high = inks[3], inks[93]
    thresholds = []
    for entry in range(95):
        if entry in FIXED_THRESHOLDS:
            value = FIXED_THRESHOLDS[entry]
        else:
            share = (inks[entry] - low) / (high - low) if high > low else entry / 93
            value = round(FIXED_THRESHOLDS[3] + share * (FIXED_THRESHOLDS[93] - FIXED_THRESHOLDS[3]))
            value = max(value, thresholds[-1] + 1)
        thresholds.append(value)
    for entry in range(92, 3, -1):
        thresholds[entry] = min(thresholds[entry], thresholds[entry + 1] - 1)
    if any(b <= a for a, b in zip(thresholds, thresholds[1:])):
        raise SystemExit("thresholds do not rise along the density order")

    out = sys.stdout
    out.write("// The character tables of the character image renderer, written by tools/make-character-tables.py.\n")
    out.write("#pragma once\n\n#include <array>\n#include <cstdint>\n\nnamespace Benchmark {\n\n")
    out.write("// One row a character, as the generator writes them.\n// clang-format off\n\n")
    out.write("struct DensityEntry\n{\n    std::uint16_t threshold;\n    char character;\n};\n\n")
    out.write("// By increasing ink: a cell takes the first entry whose threshold reaches its total.\n")
    out.write("inline constexpr std::array<DensityEntry, 95> asciiDensityTable{{\n")
    for threshold, code in zip(thresholds, DENSITY_ORDER):
        literal = "'\\''" if code == 39 else "'\\\\'" if code == 92 else f"'{chr(code)}'"
        out.write(f"        {{{threshold}, {literal}}},\n")
    out.write("}};\n\n")
    out.write("// The eight band features of each printable character, indexed by its code - 32.\n")
    out.write("inline constexpr std::array<std::array<std::uint16_t, 8>, 95> asciiGlyphTable{{\n")
    for code in range(32, 127):
        values = ", ".join(str(v) for v in table[code])
        out.write(f"        {{{values}}}, // {code}\n")
    out.write("}};\n\n// clang-format on\n\n} // namespace Benchmark\n")


if __name__ == "__main__":
    main()
