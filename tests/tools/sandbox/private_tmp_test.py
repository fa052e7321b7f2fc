"""The test sandbox's private /tmp, as a run that starts its own X server takes it: the command sees a /tmp of
its own (without the option, the host's), holding only the places it needs (its working directory, the
host's folder at its own path, when that lies under the host's /tmp); a file it makes there (an X server's lock file, say) is gone with the
sandbox, killed as a time-out kills it; keeping /tmp itself, and --keep without --private-tmp, are refused.

    private_tmp_test.py <sandbox>
"""
import os
import select
import signal
import subprocess
import sys
import time

TMP = os.path.realpath("/tmp")


def inside(sandbox, options, script):
    return subprocess.run([sandbox, *options, "--", "sh", "-c", script], capture_output=True, text=True, timeout=30)


def needed_entries():
    """The entries of the private /tmp that bring back what the run needs: the top of its working directory."""
    cwd = os.path.realpath(os.getcwd())
    if not cwd.startswith(TMP + "/"):
        return []
    return [cwd[len(TMP) + 1:].split("/")[0]]


def identity(path):
    status = os.stat(path)
    return f"{status.st_dev} {status.st_ino}"


def view_problems(sandbox):
    problems = []
    for options, private in (([], False), (["--private-tmp"], True)):
        result = inside(sandbox, options, 'stat -c "%d %i" /tmp "$PWD" && ls -A /tmp')
        if result.returncode != 0:
            problems.append(f"{options}: status {result.returncode}: {result.stderr}")
            continue
        tmp, cwd, *entries = result.stdout.splitlines()
        shared = tmp == identity(TMP)
        if shared == private:
            problems.append(f"{options}: the command's /tmp is {'the host' if shared else 'not the host'}'s")
        # Found by its path: the host's folder itself, bound back when it lies under /tmp.
        if cwd != identity(os.getcwd()):
            problems.append(f"{options}: the working directory's path does not lead to the host's folder")
        if private and sorted(entries) != needed_entries():
            problems.append(f"the private /tmp holds {len(entries)} entries ({entries[:5]}...), not only "
                            f"{needed_entries()}")
    return problems


def killed_run_problems(sandbox):
    """A lock file made in the private /tmp, then the sandbox killed while its command still runs."""
    lock = f"{TMP}/.X-sandbox-test-{os.getpid()}-lock"
    run = subprocess.Popen([sandbox, "--private-tmp", "--", "sh", "-c", f': > "{lock}" && echo made && exec sleep 60'],
                           stdout=subprocess.PIPE)
    ready = select.select([run.stdout], [], [], 30)[0] and run.stdout.readline() == b"made\n"
    run.send_signal(signal.SIGKILL)
    run.wait()
    # The pipe ends once the namespace's last process has gone.
    deadline = time.monotonic() + 30
    while select.select([run.stdout], [], [], max(0, deadline - time.monotonic()))[0] and run.stdout.read(4096):
        pass
    problems = [] if ready else ["the command did not make its lock file"]
    if os.path.exists(lock):
        os.remove(lock)
        problems.append("the lock file made in the private /tmp is on the host after the sandbox was killed")
    return problems


def refusal_problems(sandbox):
    problems = []
    for options, said in ((["--private-tmp", "--keep", "/tmp"], "--keep cannot keep /tmp itself"),
                          (["--keep", os.getcwd()], "usage:")):
        result = inside(sandbox, options, "true")
        if result.returncode != 2 or said not in result.stderr:
            problems.append(f"{options}: status {result.returncode}, {result.stderr!r}")
    return problems


def main():
    sandbox = sys.argv[1]
    problems = view_problems(sandbox) + killed_run_problems(sandbox) + refusal_problems(sandbox)
    if problems:
        print("\n".join(problems))
        sys.exit(1)
    print("the private /tmp is the run's own, holds what it needs and goes with the sandbox")


if __name__ == "__main__":
    main()
