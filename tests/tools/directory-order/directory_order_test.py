"""The preloaded library that lists every folder in another order: reversed, a listing is the folder's own
turned round; in a seeded order, the same for every process and for two folders of the same names made in
opposite orders, another for another seed, and every name still there once; a value of the variable that is
neither form stops the process with a message before it lists anything.

    directory_order_test.py <library> <scratch folder>
"""
import os
import shutil
import subprocess
import sys

LIST = "import os, sys\nfor folder in sys.argv[1:]:\n    print(' '.join(os.listdir(folder)))"
NAMES = [f"lib{index:02d}.so" for index in range(24)]


def listings(library, order, *folders):
    # Unset, the folder's own order, even in a run that lists every folder in another.
    environment = {key: value for key, value in os.environ.items() if key != "KESTRAVION_TEST_DIRECTORY_ORDER"}
    if order is not None:
        environment.update(LD_PRELOAD=library, KESTRAVION_TEST_DIRECTORY_ORDER=order)
    result = subprocess.run([sys.executable, "-c", LIST, *folders], capture_output=True, text=True,
                            env=environment, timeout=30)
    return result.returncode, result.stdout.split("\n")[:len(folders)], result.stderr


def make_folder(path, names):
    os.makedirs(path)
    for name in names:
        open(os.path.join(path, name), "w").close()


def main():
    library, scratch = sys.argv[1:3]
    shutil.rmtree(scratch, ignore_errors=True)
    forwards, backwards = os.path.join(scratch, "forwards"), os.path.join(scratch, "backwards")
    make_folder(forwards, NAMES)
    make_folder(backwards, reversed(NAMES))
    problems = []

    _, (natural,), _ = listings(library, None, forwards)
    _, (turned,), _ = listings(library, "reversed", forwards)
    if turned.split() != natural.split()[::-1]:
        problems.append(f"reversed: {turned!r} is not {natural!r} turned round")

    status, seeded, errors = listings(library, "seed:20261231", forwards, backwards)
    _, again, _ = listings(library, "seed:20261231", backwards, forwards)
    _, (other,), _ = listings(library, "seed:7", forwards)
    if status != 0:
        problems.append(f"seed:20261231: status {status}: {errors}")
    elif sorted(seeded[0].split()) != sorted(NAMES):
        problems.append(f"seed:20261231 lists {seeded[0]!r}, not each of the names once")
    elif not (seeded[0] == seeded[1] == again[0] == again[1]):
        problems.append(f"seed:20261231 lists the same names as {seeded} in one process and {again} in another")
    elif other == seeded[0]:
        problems.append(f"seed:7 lists the names as seed:20261231 does: {other!r}")

    for value in ("backwards", "seed:", "seed:12x"):
        status, lines, errors = listings(library, value, forwards)
        if status != 2 or any(lines) or f'KESTRAVION_TEST_DIRECTORY_ORDER="{value}" is neither' not in errors:
            problems.append(f"{value}: status {status}, listed {lines}, said {errors!r}")

    shutil.rmtree(scratch, ignore_errors=True)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
