#!/usr/bin/env bash
# The camera models' check of tools/ on a small tree made here: a product library defined with add_library and
# one defined through the project's own functions (two of them deep), a product header inside and one outside
# the include directories, and a camera model beside them. Each row plants one use of the product, or of the
# model's own, and gives the verdict: the status and a line the output must hold.
# Usage: check-camera-models-test.sh <tools/check-camera-models.sh>
set -euo pipefail
checker=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The trees are no git work trees: the checker then lists their files itself.
export GIT_DIR=/nonexistent

# The tree's one allowed use, in place of the checker's own rows.
allowed_row='"tools/camera-model/Allowed.h product/Allowed.h the tree allows this one"'

make_tree() {
    local tree=$1
    mkdir -p "$tree/tools/camera-model" "$tree/cmake" "$tree/product/internal" "$tree/include/Kestravion"
    awk -v row="    $allowed_row" '
        $0 == "allowed=(" { print; print row; skipping = 1; next }
        skipping && $0 == ")" { skipping = 0 }
        !skipping' "$checker" >"$tree/tools/check-camera-models.sh"
    cat >"$tree/cmake/Plugins.cmake" <<'CMAKE'
function(kestravion_plugin_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
endfunction()
# (a wrapper)
function(kestravion_add_plugin name)
    kestravion_plugin_library(${name} ${ARGN})
endfunction()
function(kestravion_note name)
    message(STATUS "${name}")
endfunction()
CMAKE
    cat >"$tree/product/CMakeLists.txt" <<'CMAKE'
add_library(ProductCore STATIC Core.cpp)
kestravion_add_plugin(ProductPlugin SOURCES Plugin.cpp)
kestravion_note(m)
CMAKE
    : >"$tree/product/Core.cpp"
    : >"$tree/product/Plugin.cpp"
    : >"$tree/product/Allowed.h"
    : >"$tree/product/internal/Secret.h"
    : >"$tree/include/Kestravion/Public.h"
    cat >"$tree/tools/camera-model/CMakeLists.txt" <<'CMAKE'
add_library(Model STATIC Model.cpp)
target_include_directories(Model PUBLIC "${PROJECT_SOURCE_DIR}/tools")
add_library(ModelParts OBJECT Parts.cpp)
target_link_libraries(Model PRIVATE ModelParts)
CMAKE
    printf '#include "camera-model/Model.h"\n#include <Kestravion/Public.h>\n#include <vector>\n' \
        >"$tree/tools/camera-model/Model.cpp"
    : >"$tree/tools/camera-model/Model.h"
    : >"$tree/tools/camera-model/Parts.cpp"
    printf '#include "product/Allowed.h"\n' >"$tree/tools/camera-model/Allowed.h"
}

# shellcheck source=SCRIPTDIR/../support/checker-cases.sh
source "$(dirname "$0")/../support/checker-cases.sh"
# expect <case> <status> <plants: "<file>: <line added to it>", one a line> <a line of the output>
expect() {
    local name=$1 status=$2 plants=$3 wanted=$4 tree="$work/$1" output actual=0 plant file
    make_tree "$tree"
    if ! grep -qxF -- "    $allowed_row" "$tree/tools/check-camera-models.sh"; then
        failed=$((failed + 1))
        echo "FAILED $name: the checker has no rows \"allowed=(\" ... \")\" to replace"
        return
    fi
    while IFS= read -r plant; do
        [ -n "$plant" ] || continue
        file=${plant%%: *}
        mkdir -p "$tree/$(dirname "$file")"
        printf '%s\n' "${plant#*: }" >>"$tree/$file"
    done <<<"$plants"
    output=$(bash "$tree/tools/check-camera-models.sh" 2>&1) || actual=$?
    judge "$name" "$status" "$actual" "$output" "$wanted"
}

model=tools/camera-model/CMakeLists.txt
clean='camera models: 4 files use the product'"'"'s public headers and the 1 allowed uses alone'
expect clean 0 '' "$clean"
expect links-a-library 1 "$model: target_link_libraries(Model PRIVATE ProductCore)" \
    "$model: Model links ProductCore, a library of the product"
expect links-a-plugin 1 "$model: target_link_libraries(Model PRIVATE ProductPlugin)" \
    "$model: Model links ProductPlugin, a library of the product"
# A name a project function takes without defining a library is no library of the product's.
expect links-a-name-of-another-function 0 "$model: target_link_libraries(Model PRIVATE m)" "$clean"
expect links-its-own-plugin 0 "$model: kestravion_add_plugin(ModelPlugin SOURCES Parts.cpp)
$model: target_link_libraries(Model PRIVATE ModelPlugin)" "$clean"
expect objects-of-a-library 1 "$model: add_library(ModelAll STATIC \$<TARGET_OBJECTS:ProductCore>)" \
    "$model: ModelAll takes the objects of ProductCore, a library of the product"
expect objects-of-a-plugin-in-a-condition 1 \
    "$model: target_sources(Model PRIVATE \$<\$<CONFIG:Debug>:\$<TARGET_OBJECTS:ProductPlugin>>)" \
    "$model: Model takes the objects of ProductPlugin, a library of the product"
expect objects-of-its-own 0 "$model: add_library(ModelAll STATIC \$<TARGET_OBJECTS:ModelParts>)" "$clean"
secret='tools/camera-model/Model.cpp:4: includes product/internal/Secret.h, a header of the product'
expect header-by-its-path 1 'tools/camera-model/Model.cpp: #include "product/internal/Secret.h"' "$secret"
expect header-through-an-added-directory 1 "$model: target_include_directories(Model PRIVATE \"\${PROJECT_SOURCE_DIR}/product/internal\")
tools/camera-model/Model.cpp: #include \"Secret.h\"" "$secret"
expect header-through-a-relative-directory 1 "$model: include_directories(SYSTEM ../../product/internal)
tools/camera-model/Model.cpp: #include <Secret.h>" "$secret"
expect header-through-a-build-interface 1 "$model: target_include_directories(Model PUBLIC \$<BUILD_INTERFACE:\${CMAKE_SOURCE_DIR}/product/internal>)
tools/camera-model/Model.cpp: #include \"Secret.h\"" "$secret"
expect header-of-its-own-directory 0 "$model: target_include_directories(Model PRIVATE \"\${CMAKE_CURRENT_SOURCE_DIR}/detail\")
tools/camera-model/detail/Helper.h: // the model's own
tools/camera-model/Model.cpp: #include \"Helper.h\"" \
    'camera models: 5 files use the product'"'"'s public headers and the 1 allowed uses alone'
expect compiles-a-source 1 "$model: add_library(ModelCopy STATIC \${PROJECT_SOURCE_DIR}/product/Core.cpp)" \
    "$model: add_library compiles product/Core.cpp, a source of the product"

echo "check-camera-models: $passed passed, $failed failed"
((failed == 0))
