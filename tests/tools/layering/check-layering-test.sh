#!/usr/bin/env bash
# The include-edge checker of tools/ on small trees made here, one case a row of the table: edges outside the
# list, unused rows of each kind, rows of folders without code, seams, and cycles through headers and sources.
# Usage: check-layering-test.sh <tools/check-layering.sh>
set -euo pipefail
checker=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The trees are no git work trees: the checker then lists their files itself.
export GIT_DIR=/nonexistent

# A tree of its own for each case: "layering" holds the rows, every other argument is "<file> [<include>...]".
make_tree() {
    local tree=$1 rows=$2 spec file include
    shift 2
    mkdir -p "$tree/tools"
    cp "$checker" "$tree/tools/check-layering.sh"
    printf '%b\n' "$rows" >"$tree/tools/layering.txt"
    for spec in "$@"; do
        read -r file include <<<"$spec"
        mkdir -p "$tree/$(dirname "$file")"
        : >"$tree/$file"
        for include in $include; do
            printf '#include "%s"\n' "$include" >>"$tree/$file"
        done
    done
}

# shellcheck source=SCRIPTDIR/../support/checker-cases.sh
source "$(dirname "$0")/../support/checker-cases.sh"
# expect <case> <status> <rows> <files (one a line)> <expected lines of the output (one a line)>
expect() {
    local name=$1 status=$2 rows=$3 files=$4 wanted=$5 tree="$work/$1" output actual
    local -a specs
    mapfile -t specs <<<"$files"
    make_tree "$tree" "$rows" "${specs[@]}"
    actual=0
    output=$(bash "$tree/tools/check-layering.sh" 2>&1) || actual=$?
    judge "$name" "$status" "$actual" "$output" "$wanted"
}

expect clean-tree 0 'b a' \
    'a/A.h
b/B.cpp a/A.h' \
    'layering: 2 files follow tools/layering.txt, with 0 seam(s) and no other cycle'

expect include-without-edge 1 '' \
    'a/A.h
b/B.cpp a/A.h' \
    'b/B.cpp:1: b may not include a/A.h (no edge in tools/layering.txt)'

expect unused-edge-row 1 'b a\nb c\tno include of b reaches c' \
    'a/A.h
c/C.h
b/B.cpp a/A.h' \
    'tools/layering.txt:2: no include uses the row "b c"; delete it'

# A later row that an earlier one covers is used by nothing either.
expect shadowed-edge-row 1 'b a\nb a/A.h' \
    'a/A.h
b/B.cpp a/A.h' \
    'tools/layering.txt:2: no include uses the row "b a/A.h"; delete it'

expect rows-of-folders-without-code 0 'b a\nlater a\nb/later a\nas later/* test-plugin' \
    'a/A.h
b/B.cpp a/A.h' \
    'layering: 2 files follow tools/layering.txt, with 0 seam(s) and no other cycle'

# test-plugin is no folder: its rows are judged by the files that "as" rows give it.
expect unused-test-plugin-row 1 'as tests/plugins/* test-plugin\ntest-plugin a\ntest-plugin c\ntests *' \
    'a/A.h
c/C.h
tests/plugins/P.cpp a/A.h
tests/T.cpp c/C.h' \
    'tools/layering.txt:3: no include uses the row "test-plugin c"; delete it'

expect as-row-changing-nothing 1 'as a/x/* a\nas a/y/* test-plugin\ntest-plugin b\nb a' \
    'a/x/X.h
a/y/Y.cpp b/B.h
b/B.h a/x/X.h' \
    'tools/layering.txt:1: the row "as a/x/* a" changes the layer of no file; delete it'

# The include that closes the cycle is in a source: it counts as its header's.
expect cycle-through-a-source 1 'a b\nb a' \
    'a/A.h b/B.h
b/B.h
b/B.cpp b/B.h a/A.h' \
    'layering: cycle a -> b -> a (no seam row of tools/layering.txt declares it):
    a/A.h:1 includes b/B.h
    b/B.cpp:2 includes a/A.h'

expect declared-seam 0 'a b\nb a\nseam a b\tthe two on purpose' \
    'a/A.h b/B.h
b/B.h
b/B.cpp a/A.h' \
    'layering: 3 files follow tools/layering.txt, with 1 seam(s) and no other cycle'

expect seam-that-is-no-cycle 1 'b a\nseam a b\tno longer' \
    'a/A.h
b/B.cpp a/A.h' \
    'tools/layering.txt:2: the seam "a b" is no cycle: the two do not include each other; delete it'

# A seam accepts its own two edges only, never a longer cycle through one of them.
expect longer-cycle-through-a-seam 1 'a b\nb a\nb c\nc a\nseam a b\twhy' \
    'a/A.h b/B.h
b/B.h a/A.h c/C.h
c/C.h a/A.h' \
    'layering: cycle a -> b -> c -> a (no seam row of tools/layering.txt declares it):
    a/A.h:1 includes b/B.h
    b/B.h:2 includes c/C.h
    c/C.h:1 includes a/A.h'

# A subfolder the rows name is a layer of its own: the seam is a/sub's, and a's other files stay out of it.
expect seam-of-a-subfolder 0 'a/sub b\nb a\nseam a/sub b\twhy' \
    'a/sub/S.h b/B.h
a/A.h
b/B.h a/sub/S.h a/A.h' \
    'layering: 3 files follow tools/layering.txt, with 1 seam(s) and no other cycle'

expect cycle-outside-the-subfolder-seam 1 'a b\nb a\nseam a/sub b\twhy' \
    'a/sub/S.h b/B.h
a/A.h b/B.h
b/B.h a/sub/S.h a/A.h' \
    'layering: cycle a -> b -> a (no seam row of tools/layering.txt declares it):
    a/A.h:1 includes b/B.h
    b/B.h:2 includes a/A.h'

echo "check-layering: $passed passed, $failed failed"
((failed == 0))
