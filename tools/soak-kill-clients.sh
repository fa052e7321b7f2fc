#!/usr/bin/env bash
# Soak of the server under clients that die: KestravionServer on the default emulated camera (the KV150),
# eight e2e_client programs streaming its depth node through it, and every second one of them, chosen at
# random, killed with SIGKILL and replaced by a new one. Prints the share of frames the survivors (the eight
# that run at the end, which then quit) and the killed clients lost, and the server's descriptors, threads,
# resident memory and /dev/shm entries at the start, at half-time and at the end (each taken with eight
# clients streaming and none dying, once the last one killed has been released). Ends with 0 unless the
# server died, a client failed, or a figure at the end exceeds its half-time value by more than the ceiling
# of the pool it belongs to:
#   segments and descriptors: the depth node's output pool, 16 buffers of one /dev/shm segment and one
#     descriptor each, made on first use and kept while the node streams (DataProcessor::maxBuffers);
#   threads: none (each connection's threads end with it, and the same eight connections are served);
#   resident memory: those 16 buffers' pages, and 8 MiB of heap the allocator may keep for reuse.
# In a tree built with AddressSanitizer the server runs with the sanitizer's quarantine off: the quarantine
# keeps every freed block (up to 256 MiB) out of reuse, which alone outgrows the memory ceiling.
#
#   tools/soak-kill-clients.sh [BUILD-DIR] [SECONDS]      (build/release and 900 unless given)
#
# Build the tree first (its sandbox, camera-rig, e2e_client and the staged server and plug-ins: the whole
# tree, as for ctest). The server's log and every client's status file stay in BUILD-DIR/soak-kill-logs.
set -euo pipefail

segment_ceiling=16
descriptor_ceiling=16
thread_ceiling=0
heap_ceiling_kib=$((8 * 1024))
clients=8
port=6809

# Inside the sandbox and the rig: the soak itself.
if [[ ${1:-} == --inside ]]; then
    logs=$2
    seconds=$3
    client=$4
    server=/opt/quillomatic/KestravionSDK/bin/KestravionServer
    export KESTRAVION_KIT_DEPTH_FRAMES_PER_SECOND=60

    "$server" -n -o "$logs/server.log" -p "$port" -t 3600 &
    server_pid=$!
    # Listening once the socket table shows the port in state 0A.
    hex_port=$(printf '%04X' "$port")
    for _ in $(seq 100); do
        grep -q ":$hex_port 00000000:0000 0A" /proc/net/tcp && break
        sleep 0.1
    done

    declare -a pids names
    started=0
    start_client() { # slot
        started=$((started + 1))
        names[$1]="client-$started"
        "$client" "$logs/${names[$1]}.status" "$port" >"$logs/${names[$1]}.out" 2>&1 &
        pids[$1]=$!
    }
    # Whether a client's status file says it streams and has had a sample.
    streams() {
        local file=$logs/$1.status
        [[ -f $file ]] && grep -q '^streaming 1$' "$file" && ! grep -q '^samples 0$' "$file"
    }
    server_alive() { kill -0 "$server_pid" 2>/dev/null; }
    # Waits until every slot's client streams; fails when the server died or 30 s passed.
    wait_streaming() {
        local slot
        for _ in $(seq 300); do
            server_alive || return 1
            local all=1
            for slot in $(seq 0 $((clients - 1))); do
                streams "${names[$slot]}" || all=0
            done
            ((all)) && return 0
            sleep 0.1
        done
        return 1
    }
    # The server's figures: descriptors threads rss-kib shm-entries, once the clients killed so far have
    # been released (a connection's teardown waits up to 5 s for its context's last holders).
    figures() {
        wait_streaming || return 1
        sleep 6
        local fds threads rss shm
        fds=$(ls "/proc/$server_pid/fd" | wc -l)
        threads=$(awk '/^Threads:/ { print $2 }' "/proc/$server_pid/status")
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$server_pid/status")
        shm=$(ls /dev/shm | wc -l)
        # The size of one output buffer: every segment of the pool has it.
        segment=$(find /dev/shm -maxdepth 1 -name 'KestravionSDK_*' -printf '%s\n' | sort -n | tail -1)
        echo "$fds $threads $rss $shm ${segment:-0}"
    }

    for slot in $(seq 0 $((clients - 1))); do
        start_client "$slot"
    done
    start_figures=$(figures) || { echo "failure: the clients did not stream"; exit 1; }
    kills=0
    half_figures=
    begin=$SECONDS
    while ((SECONDS - begin < seconds)); do
        server_alive || break
        slot=$((RANDOM % clients))
        kill -KILL "${pids[$slot]}" 2>/dev/null || true
        wait "${pids[$slot]}" 2>/dev/null || true
        mv "$logs/${names[$slot]}.status" "$logs/${names[$slot]}.killed" 2>/dev/null || true
        kills=$((kills + 1))
        start_client "$slot"
        if [[ -z $half_figures ]] && ((SECONDS - begin >= seconds / 2)); then
            half_figures=$(figures) || break
        fi
        sleep 1
    done
    if ! server_alive; then
        echo "failure: the server died after $kills kills"
        exit 1
    fi
    end_figures=$(figures) || { echo "failure: the clients did not stream at the end"; exit 1; }
    for slot in $(seq 0 $((clients - 1))); do
        kill -TERM "${pids[$slot]}"
    done
    failed=0
    for slot in $(seq 0 $((clients - 1))); do
        if ! wait "${pids[$slot]}"; then
            echo "failure: ${names[$slot]} ended with a failure: $(grep '^failure' "$logs/${names[$slot]}.status" || true)"
            failed=1
        fi
    done
    kill -TERM "$server_pid"
    wait "$server_pid" || { echo "failure: the server ended with status $?"; failed=1; }
    echo "kills $kills"
    echo "start $start_figures"
    echo "half $half_figures"
    echo "end $end_figures"
    echo "leftover-segments $(find /dev/shm -maxdepth 1 -name 'KestravionSDK_*' | wc -l)"
    exit $failed
fi

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib/arguments.bash
source "$root/tools/lib/arguments.bash"
folder_and_count "tools/soak-kill-clients.sh [BUILD-DIR] [SECONDS]" soak SECONDS "$root/build/release" 900 86400 "$@"
build=$folder
seconds=$count
logs="$build/soak-kill-logs"
for program in tools/sandbox tools/camera-rig bin/e2e_client stage/bin/KestravionServer; do
    if [[ ! -x "$build/$program" ]]; then
        echo "soak: $build/$program is missing; build the tree first" >&2
        exit 2
    fi
done
rm -rf "$logs"
mkdir -p "$logs"
sanitizers=$(sed -n 's/^KESTRAVION_SANITIZE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [[ $sanitizers == *address* ]] || grep -q '^KESTRAVION_FUZZ:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0
    echo "soak: AddressSanitizer's quarantine off ($ASAN_OPTIONS)"
fi

status=0
"$build/tools/sandbox" --stage "$build/stage" --plugins "$build/tests/e2e/emulated/kv150_end_to_end_tests.plugins" \
    -- "$build/tools/camera-rig" --camera kv150 -- \
    bash "$root/tools/soak-kill-clients.sh" --inside "$logs" "$seconds" "$build/bin/e2e_client" \
    >"$logs/soak.out" 2>&1 </dev/null || status=$?

# The share of frames lost: dropped over delivered and dropped, summed over the clients' status files.
share() { # files...
    awk '/^samples / { samples += $2 } /^dropped / { dropped += $2 }
         END { total = samples + dropped
               printf "%.2f%% (%d of %d frames, %d files)", total ? 100 * dropped / total : 0, dropped, total, ARGC - 1 }' "$@"
}
shopt -s nullglob
survivors=("$logs"/*.status)
killed=("$logs"/*.killed)
grep -v '^\(kills\|start\|half\|end\|leftover-segments\) ' "$logs/soak.out" || true
kills=$(sed -n 's/^kills //p' "$logs/soak.out")
echo "soak: ${kills:-0} clients killed in $seconds s"
((${#survivors[@]} > 0)) && echo "survivors dropped $(share "${survivors[@]}")"
((${#killed[@]} > 0)) && echo "killed clients dropped $(share "${killed[@]}")"

read_figures() { sed -n "s/^$1 //p" "$logs/soak.out"; }
start=$(read_figures start)
half=$(read_figures half)
end=$(read_figures end)
if [[ -n $start && -n $half && -n $end ]]; then
    read -r start_fds start_threads start_rss start_shm _ <<<"$start"
    read -r half_fds half_threads half_rss half_shm _ <<<"$half"
    read -r end_fds end_threads end_rss end_shm segment_bytes <<<"$end"
    rss_ceiling=$((segment_ceiling * segment_bytes / 1024 + heap_ceiling_kib))
    printf '%-18s %10s %10s %10s %10s\n' "" start half end ceiling
    printf '%-18s %10s %10s %10s %10s\n' descriptors "$start_fds" "$half_fds" "$end_fds" "+$descriptor_ceiling"
    printf '%-18s %10s %10s %10s %10s\n' threads "$start_threads" "$half_threads" "$end_threads" "+$thread_ceiling"
    printf '%-18s %10s %10s %10s %10s\n' "RSS (KiB)" "$start_rss" "$half_rss" "$end_rss" "+$rss_ceiling"
    printf '%-18s %10s %10s %10s %10s\n' "/dev/shm entries" "$start_shm" "$half_shm" "$end_shm" "+$segment_ceiling"
    over() { # name end half ceiling
        if (($2 > $3 + $4)); then
            echo "soak: $1 at the end ($2) exceed the half-time value ($3) by more than $4"
            status=1
        fi
    }
    over descriptors "$end_fds" "$half_fds" "$descriptor_ceiling"
    over threads "$end_threads" "$half_threads" "$thread_ceiling"
    over "/dev/shm entries" "$end_shm" "$half_shm" "$segment_ceiling"
    over "resident KiB" "$end_rss" "$half_rss" "$rss_ceiling"
elif ((status == 0)); then
    echo "soak: no figures; see $logs/soak.out"
    status=1
fi
# The server's end (SIGTERM) releases every segment.
left=$(sed -n 's/^leftover-segments //p' "$logs/soak.out")
if [[ -n $left && $left != 0 ]]; then
    echo "soak: $left segments left in /dev/shm after the server ended"
    status=1
fi
errors=$(grep -c 'ERROR' "$logs/server.log" || true)
echo "server log: $errors ERROR lines, $(grep -c 'WARNING' "$logs/server.log" || true) WARNING lines"
if ((status == 0)); then
    echo "soak: passed"
else
    echo "soak: FAILED; see $logs"
fi
exit $status
