#!/usr/bin/env bash
# Soak of the emulated end-to-end suite: the default emulated camera (the KV150 with its depth, colour and
# audio nodes) unplugged and replugged mid-stream 100 times in each mode, standalone and through the server
# the library starts, each run in the test sandbox under the camera rig. The suite's own checks judge every
# run: each node and the device removed and back, streaming after every plug, the process that owns the
# camera holding no more threads, descriptors or /dev/shm segments at the end than before the first cycle
# (and, in a sanitizer tree, AddressSanitizer clean). Prints one line a mode and ends with 0 when both passed.
#
#   tools/soak-emulated-replug.sh [BUILD-DIR] [CYCLES]      (build/release and 100 unless given)
#
# Build the tree first (its tests_e2e_emulated, emulated_stream_client, sandbox, camera-rig and staged
# plug-ins: the whole tree, as for ctest).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
cycles=${2:-100}
suite=kv150_end_to_end_tests
logs="$build/soak-logs"
mkdir -p "$logs"
for program in tools/sandbox tools/camera-rig bin/tests_e2e_emulated bin/emulated_stream_client; do
    if [[ ! -x "$build/$program" ]]; then
        echo "soak: $build/$program is missing; build the tree first" >&2
        exit 2
    fi
done

failed=0
for mode in standalone client; do
    log="$logs/$mode.log"
    start=$(date +%s)
    status=0
    KESTRAVION_E2E_CYCLES=$cycles "$build/tools/sandbox" --stage "$build/stage" \
        --plugins "$build/tests/e2e/emulated/$suite.plugins" -- \
        "$build/tools/camera-rig" --camera kv150 -- \
        "$build/bin/tests_e2e_emulated" --gtest_filter="RigsCamera/EmulatedCameraEndToEnd.*/$mode" \
        >"$log" 2>&1 </dev/null || status=$?
    seconds=$(($(date +%s) - start))
    done_cycles=$(sed -n 's/^cycles \([0-9]*\)$/\1/p' "$log" | tail -1)
    if [[ $status -eq 0 ]] && grep -q '^\[  PASSED  \] 1 test' "$log"; then
        echo "soak $mode: passed, ${done_cycles:-$cycles} of $cycles cycles in ${seconds} s"
    else
        echo "soak $mode: FAILED (status $status) after ${done_cycles:-0} of $cycles cycles in ${seconds} s; see $log"
        failed=1
    fi
done
exit $failed
