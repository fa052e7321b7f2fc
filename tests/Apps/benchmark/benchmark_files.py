"""Reads back the files of a benchmark run however it ended, as readers nobody here wrote read them (Python's csv
and wave modules, the RIFF header by hand): each CSV file its header and whole rows numbered from 1, the WAV
header's sizes those of the file, the raw recording whole frames, one for each row of the depth CSV file.

    benchmark_files.py DIR [DEPTH_FRAME_BYTES]

DIR holds depth.csv, color.csv, audio.csv, depth.raw and audio.wav (the demo's names); DEPTH_FRAME_BYTES is a
recorded frame's size (default: QQVGA with the seven maps of -A). Prints what it read, one line a file; ends
with status 1 and the first fault otherwise.
"""
import csv
import os
import struct
import sys
import wave

# QQVGA with the seven maps of -A: confidence, phase and depth (2 bytes a pixel each), floating-point depth
# (4), vertices (6), floating-point vertices (12) and UV (8).
ALL_MAPS_FRAME_BYTES = 160 * 120 * (2 + 2 + 2 + 4 + 6 + 12 + 8)
COMMON = ["Frame", "Time of Capture", "Time of Arrival", "Time of Event", "Dropped", "Total Dropped"]
HEADERS = {
    "depth.csv": COMMON,
    "color.csv": COMMON + ["Compressed size", "Compression ratio"],
    "audio.csv": COMMON,
}


class Fault(Exception):
    pass


def statistics_rows(path, header):
    """The rows after the header, each checked whole: its columns, its number, its values."""
    with open(path, "rb") as raw:
        text = raw.read()
    if not text.endswith(b"\n"):
        raise Fault(f"{path} does not end with a whole line: {text[-60:]!r}")
    with open(path, newline="") as f:
        table = list(csv.reader(f))
    if not table or table[0] != header:
        raise Fault(f"{path} starts with {table[:1]}, not its header")
    for number, row in enumerate(table[1:], 1):
        if len(row) != len(header):
            raise Fault(f"{path} row {number} has {len(row)} columns: {row}")
        if int(row[0]) != number:
            raise Fault(f"{path} row {number} is numbered {row[0]}")
        for value in row[1:4]:
            float(value)
        int(row[4]), int(row[5])
        if len(header) > 6:
            int(row[6]), float(row[7])
    return table[1:]


def wave_data_bytes(path):
    """The data chunk's size, checked against the RIFF size, the file's bytes and the wave module."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        data = f.read()
    riff, riff_size, form = struct.unpack_from("<4sI4s", data, 0)
    if (riff, form) != (b"RIFF", b"WAVE") or riff_size != size - 8:
        raise Fault(f"{path}: RIFF size {riff_size}, file {size} bytes")
    offset = 12
    while offset + 8 <= size:
        chunk, length = struct.unpack_from("<4sI", data, offset)
        if chunk == b"data":
            if offset + 8 + length != size:
                raise Fault(f"{path}: the header says {length} data bytes, the file holds {size - offset - 8}")
            break
        offset += 8 + length + (length & 1)
    else:
        raise Fault(f"{path} has no data chunk")
    with wave.open(path) as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        if w.getnframes() * channels * width != length:
            raise Fault(f"{path}: {w.getnframes()} frames of {channels * width} bytes for {length} bytes")
    return length, rate, channels, width


def check(folder, frame_bytes=ALL_MAPS_FRAME_BYTES):
    """What the files hold, one line a file; Fault at the first that is not whole."""
    lines = []
    rows = {}
    for name, header in HEADERS.items():
        rows[name] = statistics_rows(os.path.join(folder, name), header)
        lines.append(f"{name}: its header and {len(rows[name])} whole rows")
    raw = os.path.getsize(os.path.join(folder, "depth.raw"))
    if raw % frame_bytes:
        raise Fault(f"depth.raw holds {raw / frame_bytes:.3f} frames of {frame_bytes} bytes")
    if raw // frame_bytes != len(rows["depth.csv"]):
        raise Fault(f"depth.raw holds {raw // frame_bytes} frames for {len(rows['depth.csv'])} rows of depth.csv")
    lines.append(f"depth.raw: {raw // frame_bytes} whole frames of {frame_bytes} bytes")
    length, rate, channels, width = wave_data_bytes(os.path.join(folder, "audio.wav"))
    lines.append(f"audio.wav: {rate} Hz, {channels} channels, {8 * width} bits, {length} data bytes as its header "
                 "says")
    return lines


def main():
    folder = sys.argv[1]
    frame_bytes = int(sys.argv[2]) if len(sys.argv) > 2 else ALL_MAPS_FRAME_BYTES
    try:
        print("\n".join(check(folder, frame_bytes)))
    except (Fault, OSError, ValueError, struct.error, wave.Error) as fault:
        print(f"{folder}: {fault}")
        sys.exit(1)


if __name__ == "__main__":
    main()
