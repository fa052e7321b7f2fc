#!/usr/bin/env bash
# Hunts flaky tests: runs the test steps of tools/run-tests.sh (release, AddressSanitizer and
# UndefinedBehaviorSanitizer, ThreadSanitizer; the same label selections and environment) ROUNDS times each
# on built trees, pinned to CORES cores while as many busy processes load those cores, as a busy machine
# would. Prints each failing test with the number of rounds it failed and the logs of those rounds, and ends
# with 0 only when no test failed.
#
#   tools/flake-hunt.sh [ROUNDS] [CORES] [STEP...]    (3, 2 and release asan tsan unless given)
#
# The cores are the first CORES of those the script may run on (`taskset -c 11-14 tools/flake-hunt.sh 3 4`
# takes 11 to 14). Build the trees first, as tools/run-tests.sh does (KESTRAVION_BUILD_ROOT, or build/);
# KESTRAVION_TEST_JOBS sets the tests run at once (as tools/run-tests.sh: twice the cores and four more, twice
# the cores under AddressSanitizer).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib/arguments.bash
source "$root/tools/lib/arguments.bash"
usage="tools/flake-hunt.sh [ROUNDS] [CORES] [STEP...]"
build=${KESTRAVION_BUILD_ROOT:-$root/build}
rounds=${1:-3}
cores=${2:-2}
need_whole_number "$usage" "flake-hunt: ROUNDS" "$rounds" 1 1000
need_whole_number "$usage" "flake-hunt: CORES" "$cores" 1 4096
[[ -z ${KESTRAVION_TEST_JOBS:-} ]] ||
    need_whole_number "$usage" "flake-hunt: KESTRAVION_TEST_JOBS" "$KESTRAVION_TEST_JOBS" 1 4096
rounds=$((10#$rounds))
cores=$((10#$cores))
shift $(($# < 2 ? $# : 2))
steps=("${@:-release asan tsan}")
read -ra steps <<<"${steps[*]}"
test_jobs=${KESTRAVION_TEST_JOBS:-$((2 * cores + 4))}
sanitizer_test_jobs=${KESTRAVION_TEST_JOBS:-$((2 * cores))}
# One folder a kind of hunt, so that hunts of other kinds can run beside it.
logs="$build/flake-hunt/$(IFS=-; echo "${steps[*]}")-${rounds}x$cores"

# The cores this process may use, one a line, of which the first CORES are taken.
allowed=$(sed -n 's/^Cpus_allowed_list:\s*//p' /proc/self/status | tr ',' '\n' |
    awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }')
mapfile -t cpus < <(head -n "$cores" <<<"$allowed")
if ((${#cpus[@]} < cores)); then
    echo "flake-hunt: only ${#cpus[@]} cores may be used here, not $cores" >&2
    exit 2
fi
cpu_list=$(IFS=,; echo "${cpus[*]}")

for step in "${steps[@]}"; do
    case $step in
    release | asan | tsan) ;;
    *) usage_error "$usage" "flake-hunt: unknown step $step (release, asan or tsan)" ;;
    esac
    if [[ ! -f "$build/$step/CTestTestfile.cmake" ]]; then
        echo "flake-hunt: $build/$step is not a built tree; build it as tools/run-tests.sh does" >&2
        exit 2
    fi
    # Two runs of one tree's tests at once would share its scratch folders and fail each other's cases.
    exec {lock}>"$build/$step/flake-hunt.lock"
    if ! flock -n "$lock"; then
        echo "flake-hunt: another hunt runs the tests of $build/$step" >&2
        exit 2
    fi
done

# Each busy process ends with the script, however it ends.
busy=()
trap '((${#busy[@]} == 0)) || kill "${busy[@]}" 2>/dev/null || true' EXIT
for cpu in "${cpus[@]}"; do
    taskset -c "$cpu" bash -c "while kill -0 $$ 2>/dev/null; do :; done" &
    busy+=($!)
done

run_step() {
    local step=$1 log=$2 jobs=$test_jobs
    [[ $step == asan ]] && jobs=$sanitizer_test_jobs
    local ctest=(taskset -c "$cpu_list" ctest --test-dir "$build/$step" -j "$jobs" --output-on-failure
        --no-tests=error)
    case $step in
    release) "${ctest[@]}" ;;
    asan)
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
            "${ctest[@]}" -L 'unit|integration|emulated'
        ;;
    tsan) TSAN_OPTIONS=halt_on_error=1 "${ctest[@]}" -L threads ;;
    esac >"$log" 2>&1
}

rm -rf "$logs"
mkdir -p "$logs"
declare -A failures=() rounds_of=()
for step in "${steps[@]}"; do
    for ((round = 1; round <= rounds; round++)); do
        log="$logs/$step-$round.log"
        start=$SECONDS
        status=0
        run_step "$step" "$log" || status=$?
        # ctest's closing list: "  12 - name (Failed)", one line per failed test.
        failed=$(sed -n '/^The following tests FAILED:/,$s/^\s*[0-9]* - \(.*\) (.*)$/\1/p' "$log")
        if [[ $status -ne 0 && -z $failed ]]; then
            failed="(ctest status $status)"
        fi
        while read -r name; do
            [[ -n $name ]] || continue
            key="$step $name"
            failures[$key]=$((${failures[$key]:-0} + 1))
            rounds_of[$key]+=" $log"
        done <<<"$failed"
        echo "flake-hunt: $step round $round of $rounds: $(grep -m1 'tests passed' "$log" || echo "status $status")" \
            "in $((SECONDS - start)) s"
    done
done

if ((${#failures[@]} == 0)); then
    echo "flake-hunt: no test failed in $rounds rounds of ${steps[*]} on $cores cores ($cpu_list)"
    exit 0
fi
for key in "${!failures[@]}"; do
    echo "flake-hunt: FAILED $key: ${failures[$key]} of $rounds rounds;${rounds_of[$key]}"
done | sort
exit 1
