#!/usr/bin/env bash
# Soak of the emulated end-to-end suite of the default emulated camera (the KV150 with its depth, colour and
# audio nodes): the suite's cases run through ctest, selected by the suite's name, each in the test sandbox
# under the camera rig as the test command runs them, with their unplug-replug cycles raised so that the camera
# is unplugged and replugged mid-stream CYCLES times in each mode, standalone and through the server the
# library starts. The suite's time limit holds a run of the case's own 20 cycles in every tree, so the cycles
# come in runs of at most 20, each a new process, repeated until the cycles are done or a run fails (ctest
# --repeat until-fail). The suite's own checks judge every run: each node and the device removed and back,
# streaming after every plug, the process that owns the camera holding no more threads, descriptors or
# /dev/shm segments at the end than before the first cycle (and, in a sanitizer tree, AddressSanitizer
# clean); its cases without cycles (the driver's faults) run as often. Prints one line a case and ctest's
# summary, and ends with 0 when every run passed.
#
#   tools/soak-emulated-replug.sh [BUILD-DIR] [CYCLES]      (build/release and 100 unless given)
#
# Build the tree first (its tests_e2e_emulated, emulated_stream_client, sandbox, camera-rig and staged
# plug-ins: the whole tree, as for ctest). ctest's output stays in BUILD-DIR/soak-logs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib/arguments.bash
source "$root/tools/lib/arguments.bash"
folder_and_count "tools/soak-emulated-replug.sh [BUILD-DIR] [CYCLES]" soak CYCLES "$root/build/release" 100 10000 "$@"
build=$folder
cycles=$count
suite=kv150_end_to_end_tests
logs="$build/soak-logs"
for program in tools/sandbox tools/camera-rig bin/tests_e2e_emulated bin/emulated_stream_client \
    CTestTestfile.cmake; do
    if [[ ! -e "$build/$program" ]]; then
        echo "soak: $build/$program is missing; build the tree first" >&2
        exit 2
    fi
done

# As few runs as the cycles need, of as even a share of them as may be.
runs=$(((cycles + 19) / 20))
per_run=$(((cycles + runs - 1) / runs))
rm -rf "$logs"
mkdir -p "$logs"
start=$(date +%s)
status=0
KESTRAVION_E2E_CYCLES=$per_run ctest --test-dir "$build" -R "^$suite/" -j 4 --repeat "until-fail:$runs" \
    --no-tests=error --output-on-failure -V >"$logs/ctest.log" 2>&1 </dev/null || status=$?
seconds=$(($(date +%s) - start))

# Each case's runs, from GoogleTest's lines in the verbose output ("495: [       OK ] Suite.Case/name (…)").
cases=$(sed -n 's/^[0-9]*: \[ *\(OK\|FAILED\) *\] \(RigsCamera\/[^ ]*\) (.*$/\2/p' "$logs/ctest.log" | sort -u)
if [[ -z $cases ]]; then
    echo "soak: no case of $suite ran (ctest status $status); see $logs/ctest.log"
    exit 1
fi
while read -r name; do
    passed=$(grep -c "^[0-9]*: \[       OK \] $name (" "$logs/ctest.log" || true)
    failed=$(grep -c "^[0-9]*: \[  FAILED  \] $name (" "$logs/ctest.log" || true)
    echo "soak ${name##*/}: $passed of $((passed + failed)) runs passed"
done <<<"$cases"
grep -E '^[0-9]+% tests passed|^The following tests FAILED|^\s+[0-9]+ - .*\(' "$logs/ctest.log" || true
if ((status == 0)); then
    echo "soak: passed, $((runs * per_run)) unplug-replug cycles in each mode ($runs runs of $per_run) in $seconds s"
else
    echo "soak: FAILED (ctest status $status) in $seconds s; see $logs/ctest.log"
fi
exit "$status"
