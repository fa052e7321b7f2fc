#!/usr/bin/env bash
# Every script of tools/ refuses a bad argument with its usage line and status 2 before it does any work: whole
# numbers written otherwise (abc, -5, 1e3, one too long for the shell's arithmetic, 0), arguments it does not
# take, a build folder that is none, and bad numbers in the variables a script reads; good numbers pass on to
# the script's next check. The programs the scripts' work starts are stand-ins that note any call. A script of
# tools/ without a row here fails the test.
# Usage: script-arguments-test.sh <source root>
set -euo pipefail
root=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/empty"
for program in cmake ctest ninja clang-format apt-get dpkg-query sudo taskset; do
    printf '#!/bin/sh\necho "%s" >>"%s/calls"\nexit 97\n' "$program" "$work" >"$work/bin/$program"
    chmod +x "$work/bin/$program"
done
export PATH="$work/bin:$PATH"
unset KESTRAVION_TEST_JOBS KESTRAVION_FUZZ_SECONDS KESTRAVION_SOAK_CORES
# Whatever a script writes under its build root goes here.
export KESTRAVION_BUILD_ROOT="$work/empty"
empty=$work/empty

declare -A usage=(
    [check-camera-models.sh]="tools/check-camera-models.sh"
    [check-format.sh]="tools/check-format.sh"
    [check-layering.sh]="tools/check-layering.sh [--edges]"
    [check-references.sh]="tools/check-references.sh"
    [flake-hunt.sh]="tools/flake-hunt.sh [ROUNDS] [CORES] [STEP...]"
    [fuzz-soak.sh]="tools/fuzz-soak.sh [MINUTES] [JOBS] [TARGET...]"
    [run-tests.sh]="[KESTRAVION_TEST_JOBS=N] [KESTRAVION_FUZZ_SECONDS=N] [KESTRAVION_BUILD_ROOT=DIR] tools/run-tests.sh"
    [setup.sh]="tools/setup.sh"
    [soak-emulated-replug.sh]="tools/soak-emulated-replug.sh [BUILD-DIR] [CYCLES]"
    [soak-kill-clients.sh]="tools/soak-kill-clients.sh [BUILD-DIR] [SECONDS]"
)
bad_numbers=(abc -5 1e3 99999999999999999999 0)

passed=0
failed=0
declare -A covered=()

# expect <status> <what the last line of standard error holds> <script> [NAME=value...] [-- argument...]
expect() {
    local status=$1 wanted=$2 script=$3 environment=() actual=0 output last
    shift 3
    while (($# > 0)) && [[ $1 != -- ]]; do
        environment+=("$1")
        shift
    done
    (($# > 0)) && shift
    covered[$script]=1
    rm -f "$work/calls"
    output=$(env "${environment[@]}" bash "$root/tools/$script" "$@" 2>&1 >/dev/null </dev/null) || actual=$?
    last=$(tail -n 1 <<<"$output")
    local why=
    [[ $actual == "$status" ]] || why="status $actual, not $status"
    [[ $last == *"$wanted"* ]] || why+="${why:+; }last line \"$last\""
    if ((status == 2)) && [[ -e $work/calls ]]; then
        why+="${why:+; }it started $(tr '\n' ' ' <"$work/calls")"
    fi
    if [[ -z $why ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: ${environment[*]} tools/$script $*: $why"
        echo "$output" | sed 's/^/    /'
    fi
}

refused() { # <script> [NAME=value...] [-- argument...]
    expect 2 "usage: ${usage[$1]}" "$@"
}

for number in "${bad_numbers[@]}"; do
    refused soak-kill-clients.sh -- "$empty" "$number"
    refused soak-emulated-replug.sh -- "$empty" "$number"
    refused flake-hunt.sh -- "$number"
    refused flake-hunt.sh -- 1 "$number"
    refused flake-hunt.sh KESTRAVION_TEST_JOBS="$number"
    refused fuzz-soak.sh -- "$number"
    refused fuzz-soak.sh -- 1 "$number"
    # Core 0 is one.
    [[ $number == 0 ]] || refused fuzz-soak.sh KESTRAVION_SOAK_CORES="1 $number"
    refused run-tests.sh KESTRAVION_TEST_JOBS="$number"
    refused run-tests.sh KESTRAVION_FUZZ_SECONDS="$number"
done
refused soak-kill-clients.sh -- "$work/none"
refused soak-kill-clients.sh -- "$empty" 5 more
refused soak-emulated-replug.sh -- "$work/none"
refused soak-emulated-replug.sh -- "$empty" 5 more
refused flake-hunt.sh -- 1 1 debug
refused fuzz-soak.sh -- 1 1 no_such_fuzzer
refused run-tests.sh -- 4
refused check-camera-models.sh -- --all
refused check-format.sh -- --all
refused check-layering.sh -- --bogus
refused check-references.sh -- --all
refused check-layering.sh -- --edges more
refused setup.sh -- --yes

# Good numbers, leading zeros and the largest taken: on to the next check, which the empty build folder fails.
expect 2 "/tools/sandbox is missing; build the tree first" soak-kill-clients.sh -- "$empty" 007
expect 2 "/tools/sandbox is missing; build the tree first" soak-emulated-replug.sh -- "$empty" 10000
expect 2 "is not a built tree" flake-hunt.sh KESTRAVION_TEST_JOBS=08 -- 1000 1 release
expect 2 "no targets in $empty/asan/fuzz" fuzz-soak.sh -- 1440 1
# A good number lets the test command start its work with the formatting check.
expect 97 "" run-tests.sh KESTRAVION_TEST_JOBS=4 KESTRAVION_FUZZ_SECONDS=09
grep -qx clang-format "$work/calls" || {
    failed=$((failed + 1))
    echo "FAILED: run-tests.sh with good numbers did not start the formatting check"
}

for path in "$root"/tools/*.sh; do
    name=$(basename "$path")
    if [[ -z ${covered[$name]:-} ]]; then
        failed=$((failed + 1))
        echo "FAILED: tools/$name has no rows here"
    fi
done

echo "script arguments: $passed passed, $failed failed"
((failed == 0))
