"""tools/demo with benchmark options, as a new user runs it: each kind of option replaces only the defaults of
its kind, and the demo says at once what it runs and which files it writes.

    demo_benchmark_test.py <tools/demo> <build tree> <scratch folder>
"""
import os
import shutil
import subprocess
import sys

# QQVGA with the seven maps of -A: confidence, phase and depth (2 bytes a pixel each), floating-point depth
# (4), vertices (6), floating-point vertices (12) and UV (8).
DEPTH_RECORD_BYTES = 160 * 120 * (2 + 2 + 2 + 4 + 6 + 12 + 8)
DEFAULT_FILES = ["depth.csv", "color.csv", "audio.csv", "depth.raw", "audio.wav", "calibration.yaml"]


def run(demo, environment, *options):
    """(status, standard output, standard error) of the demo."""
    try:
        result = subprocess.run([demo, *options], env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, timeout=120)
        return result.returncode, result.stdout, result.stderr
    except subprocess.TimeoutExpired:
        return "no status within 120 s", "", ""


def main():
    demo, build, scratch = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    environment = dict(os.environ, KESTRAVION_DEMO_BUILD=build, KESTRAVION_DEMO_PREPARED="1")
    problems = []

    def check(case, holds, what, output):
        if not holds:
            problems.append(f"{case}: {what}\n--- its output\n{output}")

    # Quiet, with a limit of its own: the default streams and the six files stay.
    out = os.path.join(scratch, "quiet")
    case = "--out DIR -q --max-samples 30"
    status, output, errors = run(demo, environment, "--out", out, "-q", "--max-samples", "30")
    lines = output.splitlines()
    check(case, status == 0, f"status {status}", output + errors)
    check(case, lines[:2] == ["demo: runs benchmark -A -q --max-samples 30",
                              f"demo: the files go to {out}: " + ", ".join(DEFAULT_FILES)],
          "the first lines do not say what runs and where the files go", output)
    check(case, not any(line.startswith("# ") for line in lines), "quiet mode printed sample lines", output)
    missing = [name for name in DEFAULT_FILES if not os.path.isfile(os.path.join(out, name))]
    check(case, not missing, f"no {', '.join(missing)} in {out}", output)
    if not missing:
        with open(os.path.join(out, "depth.csv")) as table:
            rows = len(table.readlines())
        check(case, rows == 31, f"depth.csv has {rows} lines, not the header and 30 rows", output)
        size = os.path.getsize(os.path.join(out, "depth.raw"))
        check(case, size == 30 * DEPTH_RECORD_BYTES, f"depth.raw has {size} bytes", output)

    # Streams without audio: the default files but the WAV recording, which only a streaming audio node
    # writes; what the demo lists is what the folder holds.
    out = os.path.join(scratch, "no-audio")
    case = "--out DIR --depth --max-samples 5"
    status, output, errors = run(demo, environment, "--out", out, "--depth", "--max-samples", "5")
    check(case, status == 0, f"status {status}", output + errors)
    listed = [name for name in DEFAULT_FILES if name != "audio.wav"]
    check(case, output.splitlines()[1:2] == [f"demo: the files go to {out}: " + ", ".join(listed)],
          "the second line does not list the files without audio.wav", output)
    written = sorted(os.listdir(out)) if os.path.isdir(out) else []
    check(case, written == sorted(listed), f"{out} holds {', '.join(written)}", output)

    # Files named by the options: only those are written, and --out is said to be unused.
    out = os.path.join(scratch, "unused")
    named = os.path.join(scratch, "named.csv")
    case = "--out DIR --depth --max-samples 5 --depth-export FILE"
    status, output, errors = run(demo, environment, "--out", out, "--depth", "--max-samples", "5", "--depth-export",
                                 named)
    check(case, status == 0, f"status {status}", output + errors)
    check(case, output.startswith(f"demo: runs benchmark --depth --max-samples 5 --depth-export {named}\n"
                                  "demo: the files are those the options name (--out is not used)\n"),
          "the first lines do not say what runs and which files it writes", output)
    check(case, not os.path.exists(out), f"{out} was made", output)
    check(case, os.path.isfile(named), f"no {named}", output)

    # The help goes alone: no files, no folder.
    out = os.path.join(scratch, "help")
    case = "--out DIR -h"
    status, output, errors = run(demo, environment, "--out", out, "-h")
    check(case, status == 0, f"status {status}", output + errors)
    check(case, output.startswith("demo: runs benchmark -h\ndemo: no files are written (--out is not used)\n"
                                  "Usage: benchmark OPTIONS...\n"), "not the help alone", output)
    check(case, not os.path.exists(out), f"{out} was made", output)

    # --help is the demo's own: its usage, and nothing run, no files, no folder.
    out = os.path.join(scratch, "usage")
    case = "--out DIR --help"
    status, output, errors = run(demo, environment, "--out", out, "--help")
    check(case, status == 0, f"status {status}", output + errors)
    check(case, output.startswith("usage: tools/demo [--out DIR] [--standalone] [benchmark options]\n"),
          "not the demo's usage", output)
    check(case, "demo: runs" not in output and "Usage: benchmark" not in output, "something ran", output)
    check(case, not os.path.exists(out), f"{out} was made", output)

    if problems:
        print("\n".join(problems))
        sys.exit(1)
    print("each kind of option replaced the defaults of its kind, and the demo said what it ran")


if __name__ == "__main__":
    main()
