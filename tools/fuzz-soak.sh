#!/usr/bin/env bash
# Soak of the fuzz targets: each runs for MINUTES on a core of its own, JOBS at a time, on a corpus kept
# between soaks and its seeds from the tree. Prints a row a target (executions, executions a second of the
# run and of the processor time it had, the edges and features covered, the corpus, the rate against its
# goal, findings) and ends with 1 when any target found something (a crash, a leak, a time-out, memory past
# the limit), its input kept under the soak's findings folder.
#
#   tools/fuzz-soak.sh [MINUTES] [JOBS] [TARGET...]      (1, 4 and every target unless given)
#
# The targets are those of the sanitizer tree (build/asan/fuzz, or KESTRAVION_BUILD_ROOT/asan/fuzz); build
# them first. KESTRAVION_SOAK_CORES names the cores to use (a list like "2 5 7 11"); otherwise the last
# JOBS cores this shell may run on. A target's goal is 16,700 executions a second (ten million in ten
# minutes), or 1,700 for a target whose source says in its opening comment why it cannot be faster, on a
# line starting "Slower by design:". The goal is judged on executions per second of processor time (on an idle
# core the same as of the run; on a shared one what the core would do alone), and a rate below it is shown
# in the table, not counted as a finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib/arguments.bash
source "$root/tools/lib/arguments.bash"
usage="tools/fuzz-soak.sh [MINUTES] [JOBS] [TARGET...]"
minutes=${1:-1}
jobs=${2:-4}
need_whole_number "$usage" "fuzz-soak: MINUTES" "$minutes" 1 1440
need_whole_number "$usage" "fuzz-soak: JOBS" "$jobs" 1 4096
minutes=$((10#$minutes))
jobs=$((10#$jobs))
read -r -a soak_cores <<<"${KESTRAVION_SOAK_CORES:-}"
for core in "${soak_cores[@]}"; do
    need_whole_number "$usage" "fuzz-soak: each core of KESTRAVION_SOAK_CORES" "$core" 0 4095
done
shift $(($# < 2 ? $# : 2))
build=${KESTRAVION_BUILD_ROOT:-$root/build}/asan
fuzzers="$build/fuzz"
soak="$build/soak"
fastGoal=16700
slowGoal=1700

targets=()
if (($# > 0)); then
    for name in "$@"; do
        [[ -f $fuzzers/$name && -x $fuzzers/$name ]] || usage_error "$usage" "fuzz-soak: no target $fuzzers/$name"
        targets+=("$name")
    done
else
    for program in "$fuzzers"/*; do
        [[ -f $program && -x $program ]] && targets+=("$(basename "$program")")
    done
fi
((${#targets[@]} > 0)) || { echo "fuzz-soak: no targets in $fuzzers; build the sanitizer tree" >&2; exit 2; }

if [[ -n ${KESTRAVION_SOAK_CORES:-} ]]; then
    read -r -a cores <<<"$KESTRAVION_SOAK_CORES"
else
    mapfile -t allowed < <(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ last = NF > 1 ? $2 : $1; for (c = $1; c <= last; ++c) print c }')
    cores=("${allowed[@]: -jobs}")
fi
((${#cores[@]} >= jobs)) || { echo "fuzz-soak: $jobs jobs need $jobs cores, have ${cores[*]}" >&2; exit 2; }

# The first source of a target, from its declaration in fuzz/CMakeLists.txt (on one line or more).
source_of() {
    tr '\n' ' ' <"$root/fuzz/CMakeLists.txt" |
        grep -o "kestravion_add[a-z_]*fuzzer($1 *SOURCES *[^ )]*" | awk '{ print $NF }'
}

goal_of() {
    local file
    file=$(source_of "$1")
    if [[ -n $file ]] && sed -n '/^[^/]/q;p' "$root/fuzz/$file" | grep -q '^// Slower by design:'; then
        echo $slowGoal
    else
        echo $fastGoal
    fi
}

run_target() {
    local name=$1 core=$2 seeds="$root/fuzz/seeds/$1"
    mkdir -p "$soak/corpus/$name" "$soak/findings/$name"
    [[ -d $seeds ]] || seeds=
    touch "$soak/logs/$name.start"
    # A hang is a finding after 20 s; leaks are looked for at the end of every input that allocated.
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} /usr/bin/time -f "%U %S" -o "$soak/logs/$name.time" \
        taskset -c "$core" "$fuzzers/$name" \
        -max_total_time=$((minutes * 60)) -timeout=20 -malloc_limit_mb=512 -print_final_stats=1 \
        -artifact_prefix="$soak/findings/$name/" "$soak/corpus/$name" ${seeds:+"$seeds"} \
        >"$soak/logs/$name.log" 2>&1
}

rm -rf "$soak/logs"
mkdir -p "$soak/logs"
echo "fuzz-soak: ${#targets[@]} targets, $minutes min each, $jobs at a time on cores ${cores[*]:0:jobs}"
slots=()
for name in "${targets[@]}"; do
    slot=-1
    while ((slot < 0)); do
        for ((s = 0; s < jobs; ++s)); do
            if [[ -z ${slots[s]:-} ]] || ! kill -0 "${slots[s]}" 2>/dev/null; then
                slot=$s
                break
            fi
        done
        ((slot >= 0)) || sleep 1
    done
    (run_target "$name" "${cores[slot]}" && echo 0 || echo $?) >"$soak/logs/$name.status" &
    slots[slot]=$!
done
wait

findings=0
low=0
printf '%-32s %12s %8s %8s %7s %8s %7s %8s  %s\n' target executions exec/s cpu-exec/s cov ft corpus goal \
    findings
for name in "${targets[@]}"; do
    log="$soak/logs/$name.log"
    status=$(cat "$soak/logs/$name.status" 2>/dev/null || echo missing)
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$log" | tail -1 | awk '{ print $2, $4, $6 }')
    read -r cov ft corpus <<<"${coverage:-- - -}"
    cpu=$(tail -n 1 "$soak/logs/$name.time" 2>/dev/null | awk '{ print $1 + $2 }' || true)
    cpuRate=$(awk -v n="${executions:-0}" -v t="${cpu:-0}" 'BEGIN { if (t > 0) printf "%d", n / t }')
    goal=$(goal_of "$name")
    mark="$goal"
    if [[ -z $cpuRate ]] || ((cpuRate < goal)); then
        mark="$goal LOW"
        low=$((low + 1))
    fi
    found=$(find "$soak/findings/$name" -maxdepth 1 -type f \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) -newer "$soak/logs/$name.start" \
        2>/dev/null | wc -l || true)
    summary=none
    if [[ $status != 0 || $found != 0 ]]; then
        summary="status $status, $found input(s) in $soak/findings/$name, log $log"
        findings=$((findings + 1))
    fi
    printf '%-32s %12s %8s %8s %7s %8s %7s %8s  %s\n' "$name" "${executions:--}" "${rate:--}" "${cpuRate:--}" \
        "$cov" "$ft" "$corpus" "$mark" "$summary"
done
echo "fuzz-soak: $findings target(s) with findings, $low below their rate goal"
((findings == 0))
