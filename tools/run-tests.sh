#!/usr/bin/env bash
# Builds everything and runs every check: formatting, a g++ build with warnings as errors and all its tests and
# benchmarks, a clang build with AddressSanitizer and UndefinedBehaviorSanitizer that runs the tests again and
# the fuzz targets briefly, and the tests labelled "threads" under ThreadSanitizer. Prints each step's duration
# and writes them to build/ci-times.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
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

step "formatting"
tools/check-format.sh
tools/check-layering.sh

step "release build"
cmake -S . -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVION_WERROR=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags"
cmake --build "$build/release" -j "$jobs"

step "all tests"
ctest --test-dir "$build/release" -j "$jobs" --output-on-failure --no-tests=error

step "benchmark smoke runs"
for benchmark in "$build/release/bench"/*; do
    [ -f "$benchmark" ] && [ -x "$benchmark" ] || continue
    "$benchmark" --benchmark_min_time=0.001
done

# One clang tree for the sanitizers and the fuzz targets: -O1 keeps the fuzzers fast enough and costs little
# more compile time than -O0.
step "sanitizer and fuzz build"
CC=clang CXX=clang++ cmake -S . -B "$build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DKESTRAVION_WERROR=ON -DKESTRAVION_SANITIZE=address,undefined -DKESTRAVION_FUZZ=ON \
    -DKESTRAVION_BUILD_BENCHMARKS=OFF
cmake --build "$build/asan" -j "$jobs"

step "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build/asan" -L 'unit|integration|emulated' -j "$jobs" --output-on-failure --no-tests=error

step "fuzz smoke runs"
# Each target fuzzes for the same time, as many at once as there are cores; a crash or a finding fails the
# step once every target has had its time, with each target's closing lines printed in order.
fuzz_target() {
    local fuzzer=$1 name corpus seeds status
    name=$(basename "$fuzzer")
    corpus="$build/asan/corpus/$name"
    mkdir -p "$corpus"
    seeds="$root/fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds=
    "$fuzzer" -max_total_time="${KESTRAVION_FUZZ_SECONDS:-15}" -malloc_limit_mb=512 -print_final_stats=1 \
        "$corpus" ${seeds:+"$seeds"} >"$build/asan/fuzz-logs/$name.log" 2>&1 && status=0 || status=$?
    echo "$status" >"$build/asan/fuzz-logs/$name.status"
}
rm -rf "$build/asan/fuzz-logs"
mkdir -p "$build/asan/fuzz-logs"
fuzzers=()
for fuzzer in "$build/asan/fuzz"/*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    while (($(jobs -rp | wc -l) >= jobs)); do
        sleep 0.2
    done
    fuzz_target "$fuzzer" &
    fuzzers+=("$(basename "$fuzzer")")
done
wait
fuzz_failed=0
for name in "${fuzzers[@]}"; do
    printf -- '--- %s\n' "$name"
    tail -n 12 "$build/asan/fuzz-logs/$name.log"
    status=$(cat "$build/asan/fuzz-logs/$name.status" 2>/dev/null || echo missing)
    if [ "$status" != 0 ]; then
        echo "fuzz: $name ended with status $status" >&2
        fuzz_failed=1
    fi
done
((${#fuzzers[@]} > 0)) || { echo "fuzz: no fuzz targets were built" >&2; exit 1; }
((fuzz_failed == 0))

step "thread sanitizer build (tests labelled threads)"
cmake -S . -B "$build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DKESTRAVION_WERROR=ON -DKESTRAVION_SANITIZE=thread -DKESTRAVION_BUILD_BENCHMARKS=OFF
cmake --build "$build/tsan" -j "$jobs" --target kestravion_threads_tests

step "tests labelled threads under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build/tsan" -L threads -j "$jobs" --output-on-failure --no-tests=error
finish_step
