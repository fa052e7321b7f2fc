"""Runs every command block that the README (and the pages under docs/) marks runnable, as written, and fails
when one ends with a status other than 0 or outlasts its bound, so the pages cannot drift from what runs.

A block is marked by an HTML comment alone on the line before its fence, which a rendered page does not show:

    <!-- runnable -->                  the block runs in the test sandbox with the staged installation
    <!-- runnable in camera-rig -->    the same, inside the camera rig: for commands written for its shell

A page that shows a file of the tree whole, as the README shows the example program that its blocks build and
run, marks that block (of any language) with `<!-- the whole of PATH -->`, PATH relative to the source tree:
the test fails when the block is not the file's text, so the page shows what is compiled and run.

The blocks of a page run in their order, as a reader runs them, each with bash (-e, -u, pipefail) and its
input empty, in one folder that stands for the clone: every top folder and file of the source tree linked
there (but demo-output/), and build/release leading to the build tree, so that what a block writes (frames, an
installed tree, a build of the example that a later block runs) stays in the scratch folder. What the blocks
leave there must be what git ignores in a clone (demo-output/, build/): a reader who runs them keeps a clean
`git status`. The test command and tools/setup.sh are never blocks of this kind: they install and build
everything.

    readme_commands_test.py <source tree> <build tree> <scratch folder>
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import time

MARKS = {"<!-- runnable -->": False, "<!-- runnable in camera-rig -->": True}
FENCE = re.compile(r"^```(sh|bash)\s*$")
NOT_RUNNABLE = ("tools/setup.sh", "tools/run-tests.sh")
BOUND_SECONDS = 120
WHOLE_FILE = re.compile(r"^<!-- the whole of (\S+) -->$")


def marked_blocks(path):
    """(line of the fence, in the rig, text) of every marked block; ValueError for a mark that is not one."""
    lines = open(path).read().split("\n")
    blocks = []
    for number, line in enumerate(lines):
        if not re.match(r"\s*<!--\s*runnable", line):
            continue
        where = f"{path}:{number + 1}"
        if line.strip() not in MARKS:
            raise ValueError(f"{where}: \"{line.strip()}\" is not one of the marks {', '.join(MARKS)}")
        if number + 1 >= len(lines) or not FENCE.match(lines[number + 1]):
            raise ValueError(f"{where}: the mark is not followed by a ```sh or ```bash fence")
        end = next((i for i in range(number + 2, len(lines)) if lines[i].startswith("```")), None)
        if end is None:
            raise ValueError(f"{where}: the block has no closing fence")
        text = "\n".join(lines[number + 2:end]) + "\n"
        for command in NOT_RUNNABLE:
            if command in text:
                raise ValueError(f"{where}: {command} is not run by this test")
        blocks.append((number + 2, MARKS[line.strip()], text))
    return blocks


def whole_file_mismatches(path, source):
    """A line for every block marked as the whole of a file that is not that file's text, or not a block."""
    lines = open(path).read().split("\n")
    problems = []
    for number, line in enumerate(lines):
        if not line.startswith("<!-- the whole of"):
            continue
        where = f"{os.path.relpath(path, source)}:{number + 1}"
        match = WHOLE_FILE.match(line.strip())
        if not match or number + 1 >= len(lines) or not lines[number + 1].startswith("```"):
            problems.append(f"{where}: the mark is not \"<!-- the whole of PATH -->\" before a fence")
            continue
        end = next((i for i in range(number + 2, len(lines)) if lines[i].startswith("```")), None)
        shown = "\n".join(lines[number + 2:end]) + "\n" if end is not None else None
        try:
            text = open(os.path.join(source, match.group(1))).read()
        except OSError as problem:
            problems.append(f"{where}: {match.group(1)} cannot be read: {problem.strerror}")
            continue
        if shown != text:
            problems.append(f"{where}: the block is not the whole of {match.group(1)} as it stands")
    return problems


def clone_view(source, build, folder):
    """A folder standing for the clone: the source tree's entries linked, build/release the build tree. The
    clone's own demo-output/, where the blocks write, is not linked: the view has one of its own."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "build"))
    for name in os.listdir(source):
        if name not in (".git", "demo-output") and not name.startswith("build"):
            os.symlink(os.path.join(source, name), os.path.join(folder, name))
    os.symlink(build, os.path.join(folder, "build", "release"))


def shown_by_git(source, folder):
    """The entries the blocks left in the view (what is not a link to the source tree) that `git status` would
    show in the clone: those the source tree's git does not ignore. Without git, only demo-output/ and build/
    count as ignored."""
    left = [name + ("/" if os.path.isdir(os.path.join(folder, name)) else "")
            for name in sorted(os.listdir(folder)) if not os.path.islink(os.path.join(folder, name))]
    if not left:
        return []
    result = subprocess.run(["git", "-C", source, "check-ignore", "--", *left], capture_output=True, text=True)
    ignored = set(result.stdout.splitlines()) if result.returncode in (0, 1) else {"demo-output/", "build/"}
    return [name for name in left if name not in ignored]


def main():
    source, build, scratch = (os.path.abspath(argument) for argument in sys.argv[1:4])
    pages = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    try:
        blocks = [(page, *block) for page in pages for block in marked_blocks(page)]
    except ValueError as problem:
        print(problem)
        sys.exit(1)
    if not blocks:
        print("no block is marked runnable in " + ", ".join(pages))
        sys.exit(1)
    mismatches = [problem for page in pages for problem in whole_file_mismatches(page, source)]
    for problem in mismatches:
        print(problem)
    sandbox = [os.path.join(build, "tools", "sandbox"), "--stage", os.path.join(build, "stage"), "--"]
    rig = [os.path.join(build, "tools", "camera-rig"), "--"]
    failures = 0
    folders = {}
    for index, (page, line, in_rig, text) in enumerate(blocks):
        where = f"{os.path.relpath(page, source)}:{line}"
        if page not in folders:
            folders[page] = os.path.join(scratch, f"page-{len(folders)}")
            clone_view(source, build, folders[page])
        folder = folders[page]
        script = os.path.join(scratch, f"block-{index}.sh")
        with open(script, "w") as file:
            file.write(text)
        command = ["timeout", "-k", "5", str(BOUND_SECONDS)] + sandbox + (rig if in_rig else []) + [
            "bash", "-euo", "pipefail", script]
        started = time.monotonic()
        result = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, errors="replace")
        took = time.monotonic() - started
        if result.returncode == 0:
            print(f"{where}: ran in {took:.1f} s")
            continue
        failures += 1
        status = f"outlasted {BOUND_SECONDS} s" if result.returncode == 124 else f"ended with {result.returncode}"
        print(f"{where}: the block {status} after {took:.1f} s\n--- the block\n{text}--- its output\n"
              f"{result.stdout}---")
    untidy = 0
    for page, folder in folders.items():
        shown = shown_by_git(source, folder)
        if shown:
            untidy += 1
            print(f"{os.path.relpath(page, source)}: its blocks left what git shows in a clone: {', '.join(shown)}")
    print(f"{len(blocks) - failures} passed, {failures} failed")
    sys.exit(1 if failures or untidy or mismatches else 0)


if __name__ == "__main__":
    main()
