#!/usr/bin/env bash
# Fails when a camera model or the emulation (tools/camera-model, tools/emulation) includes a header of the
# product other than the public ones (include/Kestravion), links a library of the product or takes its
# objects, or compiles one of its sources, except where a row below allows it. An emulated camera decodes
# what the product wrote, and encodes what it reports, with its own tables: with the product's, a fault in
# them would agree with itself.
#
# An include is resolved as the compiler finds it (next to the file, then tools/, the project root and the
# include directories the two folders' CMakeLists.txt files add); what resolves to no file of the tree is a
# system or third-party header. A library is the product's when a CMake file outside the two folders
# defines it: with add_library, or with one of the project's own functions (cmake/KestravionPlugin.cmake's
# and the like) that defines a library named by its first argument. A row that allows nothing any more
# fails too.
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
    */CMakeLists.txt | CMakeLists.txt | *.cmake) cmake_files+=("$file") ;;
    esac
    if is_model_path "$file"; then
        case "$file" in *.h | *.cpp) models+=("$file") ;; esac
    fi
done

# The commands of CMake files, one a line, each read whole with its comments dropped.
commands_of() {
    awk '
        FNR == 1 { text = "" }
        {
            sub(/#.*/, "")
            text = text " " $0
            while (match(text, /[A-Za-z_]+\([^()]*\)/)) {
                print substr(text, RSTART, RLENGTH)
                text = substr(text, RSTART + RLENGTH)
            }
        }' "$@"
}

# The product's libraries, from the CMake files outside the two folders. A function defines a library when
# it passes its first parameter on to a command that does; a call of such a command with a name defines one.
declare -A product_libraries=()
model_cmake=()
product_cmake=()
for file in "${cmake_files[@]}"; do
    if is_model_path "$file"; then
        model_cmake+=("$file")
    else
        product_cmake+=("$file")
    fi
done
if ((${#product_cmake[@]} > 0)); then
    while IFS= read -r library; do
        product_libraries[$library]=1
    done < <(commands_of "${product_cmake[@]}" | awk '
        {
            gsub(/[()"]/, " ")
            name = tolower($1)
            if (name == "function" || name == "macro") {
                inside = tolower($2)
                parameter = $3
            } else if (name == "endfunction" || name == "endmacro") {
                inside = ""
            } else {
                if ($2 != "" && $2 !~ /\$/)
                    named[name] = named[name] " " $2
                if (inside != "" && parameter != "" && $2 == "${" parameter "}")
                    passes[inside SUBSEP name] = 1
            }
        }
        END {
            defines["add_library"] = 1
            do {
                changed = 0
                for (pair in passes) {
                    split(pair, both, SUBSEP)
                    if ((both[2] in defines) && !(both[1] in defines)) {
                        defines[both[1]] = 1
                        changed = 1
                    }
                }
            } while (changed)
            for (name in defines) {
                count = split(named[name], libraries, " ")
                for (i = 1; i <= count; i++)
                    print libraries[i]
            }
        }')
fi

# A product library the model target $1 uses as $3 ("links", "takes the objects of") in file $2.
uses_library() {
    if allows "$1" "$4"; then
        used[$row]=1
    else
        fail "$2: $1 $3 $4, a library of the product"
    fi
}

# Sets $root to the folder of the tree, with its slash, that the include directory $1 of a command in
# folder $2 names, or fails for one outside the tree or named by another variable.
include_root() {
    local directory=$1
    [[ $directory =~ ^\$\<BUILD_INTERFACE:(.*)\>$ ]] && directory=${BASH_REMATCH[1]}
    case "$directory" in
    '${PROJECT_SOURCE_DIR}'* | '${CMAKE_SOURCE_DIR}'*) directory=./${directory#*\}} ;;
    '${CMAKE_CURRENT_SOURCE_DIR}'* | '${CMAKE_CURRENT_LIST_DIR}'*) directory=$2/${directory#*\}} ;;
    *'$'*) return 1 ;;
    /*) ;;
    *) directory=$2/$directory ;;
    esac
    root=$(realpath -m --relative-to=. "$directory")
    [[ $root == .. || $root == ../* ]] && return 1
    if [ "$root" = . ]; then root=; else root=$root/; fi
}

# Libraries, objects, include directories and sources of the two folders' CMakeLists.txt files.
objects_pattern='TARGET_OBJECTS:([A-Za-z0-9_]+)>'
include_roots=()
declare -A added_root=([tools/]=1)
for file in "${model_cmake[@]}"; do
    folder=${file%/*}
    while IFS= read -r command; do
        read -ra words <<<"${command//[()\"]/ }"
        directories=()
        case "${words[0],,}" in
        target_link_libraries)
            for word in "${words[@]:2}"; do
                [ -z "${product_libraries[$word]:-}" ] || uses_library "${words[1]}" "$file" links "$word"
            done
            ;;
        target_include_directories) directories=("${words[@]:2}") ;;
        include_directories) directories=("${words[@]:1}") ;;
        esac
        for word in "${directories[@]}"; do
            case "$word" in PUBLIC | PRIVATE | INTERFACE | SYSTEM | BEFORE | AFTER) continue ;; esac
            include_root "$word" "$folder" || continue
            [ -n "$root" ] && [ -z "${added_root[$root]:-}" ] || continue
            added_root[$root]=1
            include_roots+=("$root")
        done
        for word in "${words[@]:1}"; do
            rest=$word
            while [[ $rest =~ $objects_pattern ]]; do
                rest=${rest#*"${BASH_REMATCH[0]}"}
                library=${BASH_REMATCH[1]}
                [ -z "${product_libraries[$library]:-}" ] ||
                    uses_library "${words[1]}" "$file" "takes the objects of" "$library"
            done
        done
        for word in "${words[@]:1}"; do
            [[ $word == *.cpp ]] || continue
            source=${word/\$\{PROJECT_SOURCE_DIR\}\//}
            [ "$source" = "$word" ] && source=$folder/$word
            source=$(realpath -m --relative-to=. "$source")
            is_model_path "$source" || fail "$file: ${words[0]} compiles $source, a source of the product"
        done
    done < <(commands_of "$file")
done

# Includes.
while IFS= read -r entry; do
    file=${entry%%:*}
    rest=${entry#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    name=${BASH_REMATCH[2]}
    roots=(tools/ "" "${include_roots[@]}")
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
