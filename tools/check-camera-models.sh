#!/usr/bin/env bash
# Fails when a camera model or the emulation (tools/camera-model, tools/emulation) includes a header of the
# product other than the public ones (include/Kestravion), links a library of the product, or compiles one
# of its sources, except where a row below allows it. An emulated camera decodes what the product wrote, and
# encodes what it reports, with its own tables: with the product's, a fault in them would agree with itself.
#
# An include is resolved as the compiler finds it (next to the file, then tools/, then the project root);
# what resolves to no file of the tree is a system or third-party header. A library is the product's when a
# CMakeLists.txt outside the two folders defines it. A row that allows nothing any more fails too.
set -euo pipefail
cd "$(dirname "$0")/.."

if (($# > 0)); then
    echo "usage: tools/check-camera-models.sh" >&2
    exit 2
fi

# "<file or target> <header or library> <why>": what the models may use of the product, and why.
allowed=(
    "tools/camera-model/frames/RawDepthFrames.h plugin-framework/configurations/FourCC.h the frames are named by the FourCC codes, the formats' public names (the header's constants alone)"
    "tools/emulation/preload/CdkCameraBoard.cpp plugin-framework/configurations/FourCC.h the CDK board's frames are named by their FourCC code"
    "tools/camera-model/CdkSensorModel.h plugin-framework/configurations/ParameterTypes.h the sensor model implements the parameter interpreters' register callbacks"
)
declare -A used=()
failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}
# Sets $row to the index of the row that allows $2 to $1, or fails.
allows() {
    local i what which
    for i in "${!allowed[@]}"; do
        read -r what which _ <<<"${allowed[$i]}"
        if [ "$what" = "$1" ] && [ "$which" = "$2" ]; then
            row=$i
            return 0
        fi
    done
    return 1
}
is_model_path() {
    case "$1" in
    tools/camera-model/* | tools/emulation/*) return 0 ;;
    esac
    return 1
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t tracked < <(git ls-files --cached --others --exclude-standard)
else
    mapfile -t tracked < <(find . -path ./build -prune -o -type f -print | sed 's|^\./||')
fi
declare -A known=()
models=()
cmake_files=()
for file in "${tracked[@]}"; do
    [ -f "$file" ] || continue
    known[$file]=1
    case "$file" in
    build/*) ;;
    */CMakeLists.txt | CMakeLists.txt) cmake_files+=("$file") ;;
    esac
    if is_model_path "$file"; then
        case "$file" in *.h | *.cpp) models+=("$file") ;; esac
    fi
done

# Includes.
while IFS= read -r entry; do
    file=${entry%%:*}
    rest=${entry#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    name=${BASH_REMATCH[2]}
    roots=(tools/ "")
    [ "${BASH_REMATCH[1]}" = '"' ] && roots=("${file%/*}/" "${roots[@]}")
    target=
    for root in "${roots[@]}"; do
        candidate=$(realpath -m --relative-to=. "$root$name")
        [ -n "${known[$candidate]:-}" ] && target=$candidate && break
    done
    [ -n "$target" ] || continue
    is_model_path "$target" && continue
    [[ $target == include/Kestravion/* ]] && continue
    if allows "$file" "$target"; then
        used[$row]=1
    else
        fail "$file:$line: includes $target, a header of the product"
    fi
done < <(printf '%s\0' "${models[@]}" | xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include' || true)

# Libraries and sources. Each command of the two folders' CMakeLists.txt files is read whole, with its
# comments dropped.
declare -A product_libraries=()
model_cmake=()
for file in "${cmake_files[@]}"; do
    if is_model_path "$file"; then
        model_cmake+=("$file")
        continue
    fi
    while read -r library; do
        product_libraries[$library]=1
    done < <(sed -n 's/^[[:space:]]*add_library(\([A-Za-z0-9_]*\).*/\1/p' "$file")
done
for file in "${model_cmake[@]}"; do
    folder=${file%/CMakeLists.txt}
    while IFS= read -r command; do
        read -ra words <<<"${command//[()\"]/ }"
        case "${words[0]}" in
        target_link_libraries)
            for word in "${words[@]:2}"; do
                [ -n "${product_libraries[$word]:-}" ] || continue
                if allows "${words[1]}" "$word"; then
                    used[$row]=1
                else
                    fail "$file: ${words[1]} links $word, a library of the product"
                fi
            done
            ;;
        esac
        for word in "${words[@]:1}"; do
            [[ $word == *.cpp ]] || continue
            source=${word/\$\{PROJECT_SOURCE_DIR\}\//}
            [ "$source" = "$word" ] && source=$folder/$word
            source=$(realpath -m --relative-to=. "$source")
            is_model_path "$source" || fail "$file: ${words[0]} compiles $source, a source of the product"
        done
    done < <(sed 's/#.*//' "$file" | awk '
        { text = text " " $0 }
        {
            while (match(text, /[A-Za-z_]+\([^()]*\)/)) {
                print substr(text, RSTART, RLENGTH)
                text = substr(text, RSTART + RLENGTH)
            }
        }')
done

for i in "${!allowed[@]}"; do
    [ -n "${used[$i]:-}" ] && continue
    read -r what which _ <<<"${allowed[$i]}"
    fail "tools/check-camera-models.sh: nothing uses the row \"$what $which\"; delete it"
done

if ((failures > 0)); then
    echo "camera models: $failures failure(s)" >&2
    exit 1
fi
echo "camera models: ${#models[@]} files use the product's public headers and the ${#allowed[@]} allowed uses alone"
