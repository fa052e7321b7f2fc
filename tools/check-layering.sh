#!/usr/bin/env bash
# Fails when a source file includes a header of another folder along an edge tools/layering.txt does not list.
#
# Every #include of every tracked .h and .cpp file is resolved as the compiler would find it (quoted includes
# next to the file first, then the include roots of the build); system and third-party headers resolve to
# nothing and are not checked. A file belongs to the layer of its top folder unless an "as" line of the list
# names another; an include is allowed within one top folder, or when an edge of the list matches.
# With --edges, prints the include edges between layers and their counts instead of checking them.
set -euo pipefail
cd "$(dirname "$0")/.."

list=tools/layering.txt
mode=check
[ "${1:-}" = "--edges" ] && mode=edges

# "as <file glob> <layer> <reason>" and "<layer> <path glob> <reason>" lines; a glob without "*" or a file
# suffix names a folder and everything under it.
as_globs=()
as_layers=()
edge_from=()
edge_from_glob=()
edge_to=()
folder_glob() {
    case "$1" in
    *'*'* | *.h | *.cpp) printf '%s' "$1" ;;
    *) printf '%s/*' "$1" ;;
    esac
}
while read -r first second third _; do
    case "$first" in '' | '#'*) continue ;; esac
    if [ "$first" = as ]; then
        as_globs+=("$(folder_glob "$second")")
        as_layers+=("$third")
    else
        edge_from+=("$first")
        edge_from_glob+=("$(folder_glob "$first")")
        edge_to+=("$(folder_glob "$second")")
    fi
done <"$list"

# Sets $layer to the layer of file $1.
layer_of() {
    local i
    for i in "${!as_globs[@]}"; do
        # shellcheck disable=SC2053 # the right-hand side is a glob on purpose
        if [[ $1 == ${as_globs[$i]} ]]; then
            layer=${as_layers[$i]}
            return
        fi
    done
    layer=${1%%/*}
}

# Whether file $1 of layer $2 may include $3: an edge from its layer, or from a subfolder or file it is in.
allowed() {
    local i
    [ "$2" = "${3%%/*}" ] && return 0
    for i in "${!edge_from[@]}"; do
        # shellcheck disable=SC2053
        if { [ "${edge_from[$i]}" = "$2" ] || { [[ ${edge_from[$i]} == */* ]] && [[ $1 == ${edge_from_glob[$i]} ]]; }; } &&
            [[ $3 == ${edge_to[$i]} ]]; then
            return 0
        fi
    done
    return 1
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||')
fi
declare -A known=()
for file in "${files[@]}"; do
    [ -f "$file" ] && known[$file]=1
done

# The include roots in the order the targets search them: tests, benchmarks and fuzz targets put tests/
# first; every target sees the project root (libKestravionPlugins), the public headers (libKestravion), the
# filter library's headers and the camera model (tools/).
library_roots=("" include/ ZQFilter/include/ tools/)
test_roots=(tests/ "" include/ ZQFilter/include/ tools/ bench/)

# Sets $target to the file that include $3 of file $1 finds ($2 is its opening quote), or to nothing.
resolve() {
    local root candidate part
    local -a roots=("${library_roots[@]}") parts
    case "$1" in tests/* | bench/* | fuzz/*) roots=("${test_roots[@]}") ;; esac
    [ "$2" = '"' ] && roots=("${1%/*}/" "${roots[@]}")
    target=
    for root in "${roots[@]}"; do
        candidate=$root$3
        if [[ $candidate == *..* ]]; then
            IFS=/ read -ra parts <<<"$candidate"
            local -a kept=()
            for part in "${parts[@]}"; do
                case "$part" in
                . | '') ;;
                ..) ((${#kept[@]} > 0)) && unset 'kept[-1]' ;;
                *) kept+=("$part") ;;
                esac
            done
            candidate=$(
                IFS=/
                echo "${kept[*]}"
            )
        fi
        if [ -n "${known[$candidate]:-}" ]; then
            target=$candidate
            return
        fi
    done
}

failures=0
declare -A edges=()
while IFS= read -r entry; do
    file=${entry%%:*}
    rest=${entry#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [ -n "${known[$file]:-}" ] || continue
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    resolve "$file" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    [ -n "$target" ] || continue
    layer_of "$file"
    [ "$layer" = "${target%%/*}" ] && continue
    if [ "$mode" = edges ]; then
        key="$layer -> ${target%%/*}"
        edges[$key]=$((${edges[$key]:-0} + 1))
    elif ! allowed "$file" "$layer" "$target"; then
        echo "$file:$line: $layer may not include $target (no edge in $list)" >&2
        failures=$((failures + 1))
    fi
done < <(printf '%s\0' "${!known[@]}" | xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include' || true)

if [ "$mode" = edges ]; then
    for key in "${!edges[@]}"; do
        printf '%s %d\n' "$key" "${edges[$key]}"
    done | sort
    exit 0
fi
if ((failures > 0)); then
    echo "layering: $failures include(s) outside the allowed edges" >&2
    exit 1
fi
echo "layering: ${#known[@]} files follow $list"
