#!/usr/bin/env bash
# Builds everything and runs every check: formatting, a g++ build with warnings as errors and all its tests
# (those that read folders once more with every folder listed in two other orders) and benchmarks, a clang
# build with AddressSanitizer and UndefinedBehaviorSanitizer that runs the tests again and the fuzz targets
# briefly, and the tests labelled "threads" under ThreadSanitizer. Prints each step's duration and writes
# them to build/ci-times.txt. The builds run CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, as many as there
# are cores otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# shellcheck source=tools/lib/arguments.bash
source tools/lib/arguments.bash
usage="[KESTRAVION_TEST_JOBS=N] [KESTRAVION_FUZZ_SECONDS=N] [KESTRAVION_BUILD_ROOT=DIR] tools/run-tests.sh"
(($# == 0)) || usage_error "$usage" "run-tests: takes no arguments (its choices are the variables)"
[[ -z ${KESTRAVION_TEST_JOBS:-} ]] ||
    need_whole_number "$usage" "run-tests: KESTRAVION_TEST_JOBS" "$KESTRAVION_TEST_JOBS" 1 4096
[[ -z ${KESTRAVION_FUZZ_SECONDS:-} ]] ||
    need_whole_number "$usage" "run-tests: KESTRAVION_FUZZ_SECONDS" "$KESTRAVION_FUZZ_SECONDS" 1 86400
jobs=$(nproc)
build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
# Test processes at once: twice the cores and four more. Most cases spend most of their time waiting (on
# deadlines the system fixes, on servers and cameras starting in their sandboxes): the release tests' times
# add up to about the same on 2 cores at 4 at once as on 6 cores at 12, so a small machine's cores sit idle
# at twice: on 2 cores the release tests took 294 s at 4 at once and 171 s at 8.
test_jobs=${KESTRAVION_TEST_JOBS:-$((2 * jobs + 4))}
# Under the sanitizers, twice the cores: the end-to-end cases run several times slower there, and with more
# of them at once a 2-core machine leaves the camera without a queued buffer at a stream's start more often
# than those cases allow (a start in four, for the frames such a driver drops).
sanitizer_test_jobs=${KESTRAVION_TEST_JOBS:-$((2 * jobs))}
build=${KESTRAVION_BUILD_ROOT:-$root/build}
mkdir -p "$build"
times="$build/ci-times.txt"
# Line tables only: enough for sanitizer and crash reports, and much cheaper to compile than full debug
# information.
release_flags="-O2 -g1 -DNDEBUG"

# Compiler-cache hits and misses so far; the difference over the run tells whether the cache was warm.
cache_counts() {
    command -v ccache >/dev/null || { echo "0 0"; return; }
    ccache --print-stats 2>/dev/null | awk '
        $1 ~ /^(direct|preprocessed)_cache_hit$/ { hits += $2 }
        $1 == "cache_miss" { misses += $2 }
        END { print hits + 0, misses + 0 }'
}

read -r hits_before misses_before < <(cache_counts)
started=$SECONDS
current=
current_started=$SECONDS
step_lines=()

finish_step() {
    [ -n "$current" ] || return 0
    local took=$((SECONDS - current_started))
    step_lines+=("$(printf '%5ds  %s' "$took" "$current")")
    printf '=== %s took %ds\n' "$current" "$took"
    current=
}

step() {
    finish_step
    current=$1
    current_started=$SECONDS
    printf '\n=== %s (at %ds)\n' "$1" $((SECONDS - started))
}

report_times() {
    local status=$?
    finish_step
    local hits_after misses_after
    read -r hits_after misses_after < <(cache_counts)
    local hits=$((hits_after - hits_before)) misses=$((misses_after - misses_before))
    local warmth=cold
    if ((hits + misses == 0)); then
        warmth="no compiles"
    elif ((hits * 2 > hits + misses)); then
        warmth=warm
    fi
    {
        echo "commit  $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
        echo "cores   $jobs"
        echo "cache   $warmth ($hits hits, $misses misses)"
        echo "status  $([ "$status" -eq 0 ] && echo passed || echo "failed ($status)")"
        printf '%s\n' "${step_lines[@]}"
        printf '%5ds  total\n' $((SECONDS - started))
    } >"$times"
    printf '\n'
    cat "$times"
}
trap report_times EXIT

# run_all <log directory> <function> <path>...
# Runs `<function> <program>` for every executable file among the paths, as many at once as there are cores,
# each with its output in <log directory>/<name>.log. Once all have ended it prints, in order, the closing
# lines of each (all of a failed one's) and fails if any failed or none was found. The benchmark and fuzz
# smoke runs only check that every program runs through, so running them side by side changes nothing they
# check.
run_all() {
    local logs=$1 run=$2 program name status failed=0
    shift 2
    local programs=()
    for program in "$@"; do
        [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
    done
    rm -rf "$logs"
    mkdir -p "$logs"
    for program in "${programs[@]}"; do
        while (($(jobs -rp | wc -l) >= jobs)); do
            sleep 0.2
        done
        name=$(basename "$program")
        ("$run" "$program" >"$logs/$name.log" 2>&1 && echo 0 || echo $?) >"$logs/$name.status" &
    done
    wait
    for program in "${programs[@]}"; do
        name=$(basename "$program")
        status=$(cat "$logs/$name.status" 2>/dev/null || echo missing)
        printf -- '--- %s\n' "$name"
        if [ "$status" = 0 ]; then
            tail -n 12 "$logs/$name.log"
        else
            cat "$logs/$name.log"
            echo "$name ended with status $status" >&2
            failed=1
        fi
    done
    ((${#programs[@]} > 0)) || { echo "no programs found for $logs" >&2; return 1; }
    ((failed == 0))
}

step "formatting"
tools/check-format.sh
tools/check-layering.sh
tools/check-camera-models.sh

step "release build"
cmake -S . -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVION_WERROR=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags"
cmake --build "$build/release" -j "$build_jobs"

step "all tests"
ctest --test-dir "$build/release" -j "$test_jobs" --output-on-failure --no-tests=error

# Each filesystem lists a folder in an order of its own (by creation, newest first or last, by a hash of the
# names salted per filesystem), and the suites labelled directory-order read folders: the plug-in directory
# above all, which the product scans in the order it is listed. They run again with every folder listed
# reversed and in the order of a fixed seed, so that a machine of any kind meets more orders than its own.
step "suites that read folders, with the folders listed in two other orders"
directory_order="$build/release/tools/libKestravionDirectoryOrder.so"
for order in reversed seed:20261231; do
    printf -- '--- every folder listed %s\n' "$order"
    if ! LD_PRELOAD="$directory_order${LD_PRELOAD:+:$LD_PRELOAD}" KESTRAVION_TEST_DIRECTORY_ORDER="$order" \
        ctest --test-dir "$build/release" -L directory-order -j "$test_jobs" --output-on-failure --no-tests=error; then
        echo "run-tests: the suites labelled directory-order failed with every folder listed in the order" \
            "\"$order\" (run again: LD_PRELOAD=$directory_order KESTRAVION_TEST_DIRECTORY_ORDER=$order ctest ...)" >&2
        exit 1
    fi
done

step "benchmark smoke runs"
run_benchmark() {
    "$1" --benchmark_min_time=0.001
}
run_all "$build/release/bench-logs" run_benchmark "$build/release/bench"/*

# One clang tree for the sanitizers and the fuzz targets: -O1 keeps the fuzzers fast enough and costs little
# more compile time than -O0. The benchmarks' files are compiled there too, only for clang's warnings and lock
# analysis: neither instrumented nor linked. The emulation's plain libraries, which no tree instruments, come
# from the release tree in both clang trees (their own files only compiled for clang's warnings).
plain_emulation="$build/release/tools"
step "sanitizer and fuzz build"
CC=clang CXX=clang++ cmake -S . -B "$build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DKESTRAVION_WERROR=ON -DKESTRAVION_SANITIZE=address,undefined -DKESTRAVION_FUZZ=ON \
    -DKESTRAVION_BUILD_BENCHMARKS=ON -DKESTRAVION_CHECK_BENCHMARKS=ON \
    -DKESTRAVION_PLAIN_EMULATION_FROM="$plain_emulation"
cmake --build "$build/asan" -j "$build_jobs"

step "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build/asan" -L 'unit|integration|emulated' -j "$sanitizer_test_jobs" --output-on-failure --no-tests=error

step "fuzz smoke runs"
# Each target fuzzes for the same time, on its own corpus beside the build and its seeds from the tree.
fuzz_target() {
    local fuzzer=$1 name corpus seeds
    name=$(basename "$fuzzer")
    corpus="$build/asan/corpus/$name"
    mkdir -p "$corpus"
    seeds="$root/fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds=
    "$fuzzer" -max_total_time="${KESTRAVION_FUZZ_SECONDS:-3}" -malloc_limit_mb=512 -print_final_stats=1 \
        "$corpus" ${seeds:+"$seeds"}
}
run_all "$build/asan/fuzz-logs" fuzz_target "$build/asan/fuzz"/*

# Clang here too: with the same sanitizer it built this tree in 12% less CPU time than g++ (its test files, at
# -O0, a quarter faster).
step "thread sanitizer build (tests labelled threads)"
CC=clang CXX=clang++ cmake -S . -B "$build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DKESTRAVION_WERROR=ON -DKESTRAVION_SANITIZE=thread -DKESTRAVION_BUILD_BENCHMARKS=OFF \
    -DKESTRAVION_PLAIN_EMULATION_FROM="$plain_emulation"
cmake --build "$build/tsan" -j "$build_jobs" --target kestravion_threads_tests

step "tests labelled threads under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build/tsan" -L threads -j "$test_jobs" --output-on-failure --no-tests=error
finish_step
