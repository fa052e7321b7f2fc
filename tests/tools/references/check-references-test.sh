#!/usr/bin/env bash
# The numbered-reference check of tools/ on small git trees made here, one case a row: a reference by number
# in a tracked file fails and is named, ordinary words and untracked files pass, and the check's own file
# passes the check. The planted texts are put together from pieces, so that this file passes it too.
# Usage: check-references-test.sh <tools/check-references.sh>
set -euo pipefail
checker=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
# expect <status> <case> <tracked text> [<untracked text>]: the text goes into a tracked file notes.txt (and
# an untracked one), and a status of 1 must name the tracked line.
expect() {
    local status=$1 name=$2 text=$3 untracked=${4:-} tree="$work/$2" output actual=0
    mkdir -p "$tree/tools"
    cp "$checker" "$tree/tools/check-references.sh"
    printf '%s\n' "$text" >"$tree/notes.txt"
    git -C "$tree" init -q
    git -C "$tree" add tools/check-references.sh notes.txt
    [ -z "$untracked" ] || printf '%s\n' "$untracked" >"$tree/untracked.txt"
    output=$(bash "$tree/tools/check-references.sh" 2>&1) || actual=$?
    local ok=1
    [ "$actual" = "$status" ] || ok=
    if [ "$status" = 1 ]; then
        grep -qxF -- "notes.txt:1:$text" <<<"$output" || ok=
    else
        grep -qxF -- "references: 2 files clean" <<<"$output" || ok=
    fi
    if [ -n "$ok" ]; then
        passed=$((passed + 1))
        echo "ok     $name"
    else
        failed=$((failed + 1))
        printf 'FAILED %s: status %s (wanted %s), output:\n%s\n' "$name" "$actual" "$status" "$output"
    fi
}

# Made-up numbers and words of each form, none of them a number or a text the project refers to.
part='Par''t'
expect 1 section "// as $part 97.901 says"
expect 1 sections "the ${part}s 97.902 and 97.903"
expect 1 decision "// Deci""sion 901: the lamp comes from the shelf"
expect 1 decisions "(deci""sions 902 and 903)"
expect 1 ruling "# see rul""ing 904"
expect 1 piece "read pie""ce-97 first"
expect 0 ordinary-words "part of the frame, a decision of the node, ${part}s of a fuzz input, piece-9, ${part}97.905"
expect 0 camera-warning 'compensation specification mismatch... no compensation applied'
expect 0 untracked-file 'nothing here' "$part 97.906 in a file git does not track"

# Arguments are refused.
actual=0
bash "$checker" --all >/dev/null 2>&1 || actual=$?
if [ "$actual" = 2 ]; then
    passed=$((passed + 1))
    echo "ok     arguments-refused"
else
    failed=$((failed + 1))
    echo "FAILED arguments-refused: status $actual (wanted 2)"
fi

echo "$passed passed, $failed failed"
((failed == 0))
