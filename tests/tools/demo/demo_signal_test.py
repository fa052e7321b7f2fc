"""tools/demo ended by a signal, as a new user ends it: Ctrl-C (SIGINT to the terminal's whole process group:
the sandbox, the camera rig and the benchmark), `timeout` (SIGTERM to the demo's process, then to its group) and
`kill` (SIGHUP to the demo's process alone). Once every node's rate has been printed, the signal; then the
demo's status is 128 plus the signal's number and every file reads back whole (benchmark_files.py).

    demo_signal_test.py <tools/demo> <build tree> <scratch folder>
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Apps", "benchmark"))
import benchmark_files  # noqa: E402

RATE_LINES = [f"{kind} node frame rate:" for kind in ("Depth", "Color", "Audio")]


def read_until(process, texts, seconds):
    """The output until every text has come (or its end, or the bound); the texts seen."""
    output = b""
    deadline = time.monotonic() + seconds
    while not all(text.encode() in output for text in texts):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([process.stdout], [], [], left)[0]:
            break
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            break
        output += chunk
    return output.decode(errors="replace")


def deliver(process, number, delivery):
    if delivery in ("process", "process and group"):
        os.kill(process.pid, number)
    if delivery in ("group", "process and group"):
        os.killpg(process.pid, number)


def main():
    demo, build, scratch = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    environment = dict(os.environ, KESTRAVION_DEMO_BUILD=build, KESTRAVION_DEMO_PREPARED="1")
    problems = []
    cases = [
        (signal.SIGINT, "group", "Ctrl-C"),
        (signal.SIGTERM, "process and group", "timeout"),
        (signal.SIGHUP, "process", "kill"),
    ]
    for number, delivery, like in cases:
        case = f"{signal.Signals(number).name} to the {delivery} (as {like})"
        out = os.path.join(scratch, signal.Signals(number).name)
        # A session of its own: its group is the demo's alone, as a terminal's foreground job is.
        process = subprocess.Popen([demo, "--out", out, "-q"], env=environment, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        output = read_until(process, RATE_LINES, 120)
        if not all(line in output for line in RATE_LINES):
            process.kill()
            process.wait()
            problems.append(f"{case}: not every node's rate was printed\n--- its output\n{output}")
            continue
        deliver(process, number, delivery)
        try:
            output += process.communicate(timeout=60)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            process.kill()
            output += process.communicate()[0].decode(errors="replace")
            problems.append(f"{case}: the demo did not end within 60 s\n--- its output\n{output}")
            continue
        if process.returncode != 128 + number:
            problems.append(f"{case}: status {process.returncode}, not {128 + number}\n--- its output\n{output}")
        try:
            print(f"{case}:\n    " + "\n    ".join(benchmark_files.check(out)))
        except Exception as fault:  # every way of not being whole is this case's problem
            problems.append(f"{case}: {fault}\n--- its output\n{output}")

    if problems:
        print("\n".join(problems))
        sys.exit(1)
    print("every signal ended the demo with 128 plus its number, and its files whole")


if __name__ == "__main__":
    main()
