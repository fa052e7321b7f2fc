#!/usr/bin/env bash
# Fails when a tracked file refers to a section, a decision or a ruling of an outside document by its number:
# code, comments, tests and build files say what the code does and why, not where it was written down.
# Ordinary words ("part of", a decision without a number) pass. Takes no arguments.
set -euo pipefail
if (($# > 0)); then
    echo "usage: tools/check-references.sh" >&2
    exit 2
fi
cd "$(dirname "$0")/.."

# Built from pieces, so that this file does not match itself.
section='Par''ts? [0-9]+\.[0-9]+'
decision='[Dd]eci''sions? [0-9]+'
ruling='[Rr]ul''ings? [0-9]+'
piece='pie''ce-[0-9]{2}'
pattern="\\b(${section}|${decision}|${ruling}|${piece})\\b"

status=0
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    count=$(git ls-files | wc -l)
    found=$(git grep -nE "$pattern" -- .) || status=$?
else
    count=$(find . -path ./.git -prune -o -path ./build -prune -o -type f -print | wc -l)
    found=$(grep -rnE --exclude-dir=.git --exclude-dir=build "$pattern" .) || status=$?
fi
# grep's status 1 is "nothing found"; above that, the search itself failed.
if ((status > 1)); then
    echo "references: the search failed" >&2
    exit "$status"
fi
if [ -n "$found" ]; then
    printf '%s\n' "$found"
    echo "references: $(wc -l <<<"$found") line(s) above refer to an outside document by number" >&2
    exit 1
fi
echo "references: $count files clean"
