#!/usr/bin/env bash
# Fails when an include crosses folders along an edge tools/layering.txt does not list, when a row of the list
# is used by nothing, or when folders include each other other than at a seam the list declares.
#
# Every #include of every tracked .h and .cpp file is resolved as the compiler would find it (quoted includes
# next to the file first, then the include roots of the build); system and third-party headers resolve to
# nothing and are not checked. A file belongs to the layer of its top folder unless an "as" row names another;
# an include is allowed within one top folder, or when an edge row matches.
#
# Unused rows: an edge row that no include needs (the first row that allows an include uses it), an "as" row
# that changes the layer of no file, and a seam row whose two sides no longer include each other. Rows whose
# source holds no code yet (the files of the row's layer, or under its path) are skipped.
#
# Cycles: the layers here are the top folders and the subfolders the list names (plugin-framework/nodes); a
# file is in the deepest one that holds it, and includes within one top folder do not count. A .cpp lies
# beside its header, so its includes count as the header's. Every cycle between layers fails, named with one
# include per edge, except a two-way seam that a seam row declares.
#
# With --edges, prints the include edges between layers and their counts instead of checking them.
set -euo pipefail
cd "$(dirname "$0")/.."

list=tools/layering.txt
mode=check
if (($# > 1)) || { (($# == 1)) && [ "$1" != --edges ]; }; then
    echo "usage: tools/check-layering.sh [--edges]" >&2
    exit 2
fi
[ "${1:-}" = "--edges" ] && mode=edges

# "as <file glob> <layer> <why>", "seam <layer> <layer> <why>" and "<layer> <path glob> <why>" rows; a glob
# without "*" or a file suffix names a folder and everything under it.
as_globs=()
as_layers=()
as_rows=()
as_texts=()
seam_sides=()
seam_rows=()
edge_from=()
edge_from_glob=()
edge_to=()
edge_rows=()
edge_texts=()
# The subfolder layers of the cycle check, from the folder paths the rows name.
declare -A subfolders=()
is_folder() {
    case "$1" in
    *'*'* | *.h | *.cpp) return 1 ;;
    esac
}
folder_glob() {
    if is_folder "$1"; then
        printf '%s/*' "$1"
    else
        printf '%s' "$1"
    fi
}
note_subfolder() {
    [[ $1 == */* ]] && is_folder "$1" && subfolders[$1]=1
    return 0
}
number=0
while read -r first second third _; do
    number=$((number + 1))
    case "$first" in '' | '#'*) continue ;; esac
    if [ "$first" = as ]; then
        as_globs+=("$(folder_glob "$second")")
        as_layers+=("$third")
        as_rows+=("$number")
        as_texts+=("as $second $third")
    elif [ "$first" = seam ]; then
        seam_sides+=("$second $third")
        seam_rows+=("$number")
        note_subfolder "$second"
        note_subfolder "$third"
    else
        edge_from+=("$first")
        edge_from_glob+=("$(folder_glob "$first")")
        edge_to+=("$(folder_glob "$second")")
        edge_rows+=("$number")
        edge_texts+=("$first $second")
        note_subfolder "$first"
        note_subfolder "$second"
    fi
done <"$list"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||')
fi

# Each file's layer (the first "as" row that matches it, or its top folder) and its layer of the cycle check;
# which "as" rows decide a layer that the file would not have without them; which layers hold code.
declare -A known=() layer_of=() node_of=() as_used=() has_code=()
present=()
for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    known[$file]=1
    present+=("$file")
    top=${file%%/*}
    chosen=
    fallback=$top
    for i in "${!as_globs[@]}"; do
        # shellcheck disable=SC2053 # the right-hand side is a glob on purpose
        [[ $file == ${as_globs[$i]} ]] || continue
        if [ -z "$chosen" ]; then
            chosen=$i
        else
            fallback=${as_layers[$i]}
            break
        fi
    done
    layer=$top
    if [ -n "$chosen" ]; then
        layer=${as_layers[$chosen]}
        [ "$layer" = "$fallback" ] || as_used[$chosen]=1
    fi
    layer_of[$file]=$layer
    has_code[$layer]=1
    node=$top
    for folder in "${!subfolders[@]}"; do
        [[ $file == "$folder"/* && ${#folder} -gt ${#node} ]] && node=$folder
    done
    node_of[$file]=$node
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

# Sets $row to the first edge row that lets file $1 of layer $2 include $3: an edge from its layer, or from
# a subfolder or file it is in. Fails when none does.
allowed() {
    local i
    for i in "${!edge_from[@]}"; do
        # shellcheck disable=SC2053
        if { [ "${edge_from[$i]}" = "$2" ] || { [[ ${edge_from[$i]} == */* ]] && [[ $1 == ${edge_from_glob[$i]} ]]; }; } &&
            [[ $3 == ${edge_to[$i]} ]]; then
            row=$i
            return 0
        fi
    done
    return 1
}

failures=0
declare -A edges=() edge_used=() evidence=() successors=()
while IFS= read -r entry; do
    file=${entry%%:*}
    rest=${entry#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [ -n "${known[$file]:-}" ] || continue
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    resolve "$file" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    [ -n "$target" ] || continue
    layer=${layer_of[$file]}
    if [ "${file%%/*}" != "${target%%/*}" ]; then
        key="${node_of[$file]} ${node_of[$target]}"
        if [ -z "${evidence[$key]:-}" ]; then
            evidence[$key]="$file:$line includes $target"
            successors[${node_of[$file]}]+=" ${node_of[$target]}"
        fi
    fi
    [ "$layer" = "${target%%/*}" ] && continue
    if [ "$mode" = edges ]; then
        key="$layer -> ${target%%/*}"
        edges[$key]=$((${edges[$key]:-0} + 1))
    elif allowed "$file" "$layer" "$target"; then
        edge_used[$row]=1
    else
        echo "$file:$line: $layer may not include $target (no edge in $list)" >&2
        failures=$((failures + 1))
    fi
done < <(printf '%s\0' "${present[@]}" | xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include' || true)

if [ "$mode" = edges ]; then
    for key in "${!edges[@]}"; do
        printf '%s %d\n' "$key" "${edges[$key]}"
    done | sort
    exit 0
fi

# Unused rows.
for i in "${!edge_from[@]}"; do
    [ -n "${edge_used[$i]:-}" ] && continue
    from=${edge_from[$i]}
    if [[ $from == */* ]]; then
        source=
        for file in "${!known[@]}"; do
            # shellcheck disable=SC2053
            [[ $file == ${edge_from_glob[$i]} ]] && source=1 && break
        done
    else
        source=${has_code[$from]:-}
    fi
    [ -n "$source" ] || continue
    echo "$list:${edge_rows[$i]}: no include uses the row \"${edge_texts[$i]}\"; delete it" >&2
    failures=$((failures + 1))
done
for i in "${!as_globs[@]}"; do
    [ -n "${as_used[$i]:-}" ] && continue
    prefix=${as_globs[$i]%%\**}
    source=
    [[ $prefix == */* ]] && source=${prefix%/*} || source=$prefix
    found=
    for file in "${!known[@]}"; do
        [[ $file == "$source"* ]] && found=1 && break
    done
    [ -n "$found" ] || continue
    echo "$list:${as_rows[$i]}: the row \"${as_texts[$i]}\" changes the layer of no file; delete it" >&2
    failures=$((failures + 1))
done
declare -A seams=()
for i in "${!seam_sides[@]}"; do
    read -r one other <<<"${seam_sides[$i]}"
    seams["$one $other"]=1
    seams["$other $one"]=1
    [ -n "${evidence["$one $other"]:-}" ] && [ -n "${evidence["$other $one"]:-}" ] && continue
    echo "$list:${seam_rows[$i]}: the seam \"$one $other\" is no cycle: the two do not include each other; delete it" >&2
    failures=$((failures + 1))
done

# Cycles: for each edge u -> v, the shortest way back from v to u; at a declared seam, not the seam's own
# edge v -> u. Each cycle is reported once, from its smallest layer.
declare -A reported=()
mapfile -t graph_edges < <(printf '%s\n' "${!evidence[@]}" | sort)
for key in "${graph_edges[@]}"; do
    read -r from to <<<"$key"
    skip=
    [ -n "${seams[$key]:-}" ] && skip="$to $from"
    declare -A parent=()
    parent[$to]=$to
    queue=("$to")
    head=0
    while ((head < ${#queue[@]})) && [ -z "${parent[$from]:-}" ]; do
        node=${queue[$head]}
        head=$((head + 1))
        for next in ${successors[$node]:-}; do
            [ "$node $next" = "$skip" ] && continue
            [ -n "${parent[$next]:-}" ] && continue
            parent[$next]=$node
            queue+=("$next")
        done
    done
    if [ -n "${parent[$from]:-}" ]; then
        cycle=("$from")
        node=$from
        back=()
        while [ "$node" != "$to" ]; do
            back=("$node" "${back[@]}")
            node=${parent[$node]}
        done
        cycle+=("$to" "${back[@]}")
        unset 'cycle[-1]'
        smallest=0
        for i in "${!cycle[@]}"; do
            [[ ${cycle[$i]} < ${cycle[$smallest]} ]] && smallest=$i
        done
        ordered=("${cycle[@]:$smallest}" "${cycle[@]:0:$smallest}")
        name=$(printf '%s -> ' "${ordered[@]}")${ordered[0]}
        if [ -z "${reported[$name]:-}" ]; then
            reported[$name]=1
            echo "layering: cycle $name (no seam row of $list declares it):" >&2
            ordered+=("${ordered[0]}")
            for ((i = 0; i + 1 < ${#ordered[@]}; i++)); do
                echo "    ${evidence["${ordered[$i]} ${ordered[$((i + 1))]}"]}" >&2
            done
            failures=$((failures + 1))
        fi
    fi
    unset parent
done

if ((failures > 0)); then
    echo "layering: $failures failure(s) against $list" >&2
    exit 1
fi
echo "layering: ${#known[@]} files follow $list, with ${#seam_sides[@]} seam(s) and no other cycle"
