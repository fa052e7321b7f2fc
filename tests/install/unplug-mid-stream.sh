#!/bin/sh
# Inside the camera rig: runs PROGRAM ARGUMENT... with its output in OUTPUT, unplugs the camera once the
# program has printed its third sample, and ends with the program's status.
#
#   unplug-mid-stream.sh OUTPUT PROGRAM [ARGUMENT...]
output=$1
shift
"$@" >"$output" 2>&1 &
program=$!
until grep -q '^sample 3:' "$output"; do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
camera-rig --send unplug >/dev/null
wait "$program"
