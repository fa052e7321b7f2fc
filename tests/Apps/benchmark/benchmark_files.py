"""Reads back the files of a benchmark run however it ended, as readers nobody here wrote read them (Python's csv
and wave modules, the RIFF header by hand): each CSV file its header and whole rows numbered from 1, the WAV
header's sizes those of the file, the raw recording whole frames, one for each row of the depth CSV file, and
the WAV data one block of samples (a twentieth of a second) for each row of the audio CSV file.

    benchmark_files.py DIR [DEPTH_FRAME_BYTES] [--cut-short]

DIR holds depth.csv, color.csv, audio.csv, depth.raw and audio.wav (the demo's names); DEPTH_FRAME_BYTES is a
recorded frame's size (default: QQVGA with the seven maps of -A). With --cut-short, for a run that a failure
ended (a write error): the files that are there must be whole and still hold the same samples. Prints what
it read, one line a file; ends with status 1 and the first fault otherwise.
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


def check(folder, frame_bytes=ALL_MAPS_FRAME_BYTES, cut_short=False):
    """What the files hold, one line a file; Fault at the first that is not whole."""
    lines = []
    rows = {}
    for name, header in HEADERS.items():
        path = os.path.join(folder, name)
        if cut_short and not os.path.exists(path):
            continue
        rows[name] = statistics_rows(path, header)
        lines.append(f"{name}: its header and {len(rows[name])} whole rows")
    path = os.path.join(folder, "depth.raw")
    if not cut_short or os.path.exists(path):
        raw = os.path.getsize(path)
        if raw % frame_bytes:
            raise Fault(f"depth.raw holds {raw / frame_bytes:.3f} frames of {frame_bytes} bytes")
        frames = raw // frame_bytes
        if "depth.csv" in rows and frames != len(rows["depth.csv"]):
            raise Fault(f"depth.raw holds {frames} frames for {len(rows['depth.csv'])} rows of depth.csv")
        lines.append(f"depth.raw: {frames} whole frames of {frame_bytes} bytes")
    path = os.path.join(folder, "audio.wav")
    if not cut_short or os.path.exists(path):
        length, rate, channels, width = wave_data_bytes(path)
        block = rate // 20 * channels * width
        if "audio.csv" in rows and length != block * len(rows["audio.csv"]):
            raise Fault(f"audio.wav holds {length / block:.3f} blocks of {block} bytes for "
                        f"{len(rows['audio.csv'])} rows of audio.csv")
        lines.append(f"audio.wav: {rate} Hz, {channels} channels, {8 * width} bits, {length} data bytes as its "
                     "header says")
    return lines


def main():
    cut_short = "--cut-short" in sys.argv[1:]
    arguments = [argument for argument in sys.argv[1:] if argument != "--cut-short"]
    folder = arguments[0]
    frame_bytes = int(arguments[1]) if len(arguments) > 1 else ALL_MAPS_FRAME_BYTES
    try:
        print("\n".join(check(folder, frame_bytes, cut_short)))
    except (Fault, OSError, ValueError, struct.error, wave.Error) as fault:
        print(f"{folder}: {fault}")
        sys.exit(1)


if __name__ == "__main__":
    main()
