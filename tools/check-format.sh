#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format makes of it, or when a tracked file refers to an
# outside document by number (tools/check-references.sh).
set -euo pipefail
if (($# > 0)); then
    echo "usage: tools/check-format.sh" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
tools/check-references.sh

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
fi
existing=()
for file in "${files[@]}"; do
    [ -f "$file" ] && existing+=("$file")
done
((${#existing[@]} == 0)) && exit 0
clang-format --dry-run --Werror "${existing[@]}"
echo "format: ${#existing[@]} files clean"
