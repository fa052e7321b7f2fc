#!/usr/bin/env bash
# Builds everything and runs every check: formatting, a build with warnings as errors and all its tests, the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the tests labelled "threads" under
# ThreadSanitizer, the fuzz targets briefly and the benchmarks for a few iterations.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
build=${KESTRAVION_BUILD_ROOT:-$root/build}
started=$SECONDS
# Line tables only: enough for sanitizer and crash reports, and much cheaper to compile than full debug
# information. The AddressSanitizer build compiles without optimisation, which halves its compile time.
release_flags="-O2 -g1 -DNDEBUG"

step() { printf '\n=== %s (%ds)\n' "$1" $((SECONDS - started)); }

step "formatting"
tools/check-format.sh
tools/check-layering.sh

step "release build"
cmake -S . -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVION_WERROR=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags"
cmake --build "$build/release" -j "$jobs"

step "all tests"
ctest --test-dir "$build/release" -j "$jobs" --output-on-failure --no-tests=error

step "sanitizer build"
cmake -S . -B "$build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
    -DKESTRAVION_WERROR=ON -DKESTRAVION_SANITIZE=address,undefined -DKESTRAVION_BUILD_BENCHMARKS=OFF
cmake --build "$build/asan" -j "$jobs"

step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build/asan" -L 'unit|integration|emulated' -j "$jobs" --output-on-failure --no-tests=error

step "thread sanitizer build (tests labelled threads)"
cmake -S . -B "$build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DKESTRAVION_WERROR=ON -DKESTRAVION_SANITIZE=thread -DKESTRAVION_BUILD_BENCHMARKS=OFF
cmake --build "$build/tsan" -j "$jobs" --target kestravion_threads_tests

step "tests labelled threads under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build/tsan" -L threads -j "$jobs" --output-on-failure --no-tests=error

step "fuzz build"
CC=clang CXX=clang++ cmake -S . -B "$build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags" \
    -DKESTRAVION_WERROR=ON -DKESTRAVION_FUZZ=ON -DKESTRAVION_BUILD_TESTS=OFF -DKESTRAVION_BUILD_BENCHMARKS=OFF
cmake --build "$build/fuzz" -j "$jobs"

step "fuzz smoke runs"
for fuzzer in "$build/fuzz/fuzz"/*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    corpus="$build/fuzz/corpus/$(basename "$fuzzer")"
    mkdir -p "$corpus"
    seeds="$root/fuzz/seeds/$(basename "$fuzzer")"
    [ -d "$seeds" ] || seeds=
    "$fuzzer" -max_total_time="${KESTRAVION_FUZZ_SECONDS:-15}" -malloc_limit_mb=512 -print_final_stats=1 \
        "$corpus" ${seeds:+"$seeds"} 2>&1 | tail -n 12
done

step "benchmark smoke runs"
for benchmark in "$build/release/bench"/*; do
    [ -f "$benchmark" ] && [ -x "$benchmark" ] || continue
    "$benchmark" --benchmark_min_time=0.001
done

step "done"
