#!/bin/sh
# Inside the camera rig: runs PROGRAM ARGUMENT... with its output in OUTPUT, unplugs the camera once the
# program has printed its third sample (or has ended before it), and ends with the program's status. When
# that is not 0, the program's output goes to standard error as well, so that the failure says why.
#
#   unplug-mid-stream.sh OUTPUT PROGRAM [ARGUMENT...]
output=$1
shift
# Emptied before the program starts: its own redirection is made in the child, which a busy machine may run
# only after the first look below, and that look must not find a third sample in an earlier run's output
# (the unplug would then come before the program has looked for the camera).
: >"$output"
"$@" >"$output" 2>&1 &
program=$!
unplugged="after its third sample"
until grep -q '^sample 3:' "$output"; do
    if ! kill -0 "$program" 2>/dev/null; then
        unplugged="after it ended"
        break
    fi
    sleep 0.1
done
camera-rig --send unplug >/dev/null
wait "$program"
status=$?
if [ "$status" -ne 0 ]; then
    echo "unplug-mid-stream.sh: $1 ended with status $status (the camera unplugged $unplugged); it printed:" >&2
    cat "$output" >&2
fi
exit "$status"
