# One step of the installed-SDK tests (tests/install/CMakeLists.txt gives the variables):
#   STEP=tree           installs the build under PREFIX and checks the tree: files, library names, SONAME,
#                       RPATH;
#   STEP=cmake_package  configures and builds the example with find_package(Kestravion CONFIG) and runs it;
#   STEP=pkg_config     compiles and links the example with the flags of `pkg-config kestravion` and runs it,
#                       and once more without the line that switches its depth map on;
#   STEP=headers        compiles each installed header alone, in a unit of one #include line, with HEADER_COMPILER
#                       (syntax only).
# The example and the headers build under a strict user's warnings, as errors, with the installed include
# folder given by -I (not -isystem, which would hide the headers' own warnings). The example runs in the sandbox
# with PREFIX at the fixed root, under the camera rig: through the server and standalone, and once until an
# unplug ends its loop.
cmake_minimum_required(VERSION 3.25)

# Runs a command; on failure ends the test with what it printed.
function(run_checked what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${output}")
    endif()
endfunction()

# Reads a command's standard output into a variable; on failure or after a minute ends the test.
function(read_output variable what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors
        OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT 60)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${output}${errors}")
    endif()
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

function(expect_contains text expected what)
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${what}: \"${expected}\" not found in:\n${text}")
    endif()
endfunction()

set(example_source "${EXAMPLE_DIR}/DepthCentre.cpp")
set(warnings -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
# The emulated KV150's scene puts a box 0.90 m away in the middle of the picture, with up to 4 mm of noise.
set(centre_mm 900)
set(centre_tolerance_mm 15)
set(samples 30)

# Runs the example under the rig in the sandbox, with the installed tree at the fixed root; its standard
# output into the variable.
function(run_example variable program)
    list(JOIN ARGN " " arguments)
    read_output(output "${program} ${arguments}" "${SANDBOX}" --stage "${PREFIX}" -- "${RIG}" -- "${program}" ${ARGN})
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

# The example's output: the camera, then one line a sample, numbered from 1, each the box's depth.
function(expect_samples output count what)
    expect_contains("${output}" "KV150, serial number KV1507090001\n" "${what}")
    string(REGEX MATCHALL "sample [0-9]+: -?[0-9]+ mm" lines "${output}")
    list(LENGTH lines got)
    if(NOT got EQUAL count)
        message(FATAL_ERROR "${what}: ${got} samples, not ${count}:\n${output}")
    endif()
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX MATCH "^sample ([0-9]+): (-?[0-9]+) mm" line "${line}")
        math(EXPR off "${CMAKE_MATCH_2} - ${centre_mm}")
        if(NOT CMAKE_MATCH_1 EQUAL number OR off GREATER centre_tolerance_mm OR off LESS -${centre_tolerance_mm})
            message(FATAL_ERROR "${what}: \"${line}\" is not sample ${number} at ${centre_mm} mm:\n${output}")
        endif()
    endforeach()
endfunction()

# Through the server and standalone, then an unplug after three samples ends the loop: the status is 0.
function(run_example_modes program unplug_mode)
    run_example(output "${program}" ${samples})
    expect_samples("${output}" ${samples} "${program}, client")
    run_example(output "${program}" --standalone ${samples})
    expect_samples("${output}" ${samples} "${program}, standalone")
    set(log "${program}.unplugged")
    run_example(ignored "${UNPLUG_SCRIPT}" "${log}" "${program}" ${unplug_mode} 0)
    file(READ "${log}" output)
    expect_contains("${output}" "sample 3: " "${program} ${unplug_mode}, unplugged")
    string(REGEX MATCH "\n[^\n]*\n$" last "${output}")
    if(NOT last STREQUAL "\nthe depth node was removed\n")
        message(FATAL_ERROR "${program} ${unplug_mode} did not end on the unplug:\n${output}")
    endif()
endfunction()

if(STEP STREQUAL "tree")
    file(REMOVE_RECURSE "${PREFIX}")
    run_checked("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
    foreach(library IN ITEMS Kestravion KestravionPlugins)
        set(real "lib${library}.so.${SDK_VERSION}")
        foreach(name IN ITEMS "lib${library}.so.${SOVERSION}" "lib${library}.so")
            if(NOT IS_SYMLINK "${PREFIX}/lib/${name}")
                message(FATAL_ERROR "lib/${name} is not a link")
            endif()
            file(REAL_PATH "${PREFIX}/lib/${name}" target)
            if(NOT target STREQUAL "${PREFIX}/lib/${real}")
                message(FATAL_ERROR "lib/${name} leads to ${target}, not to lib/${real}")
            endif()
        endforeach()
        read_output(dynamic "readelf" "${READELF}" -d "${PREFIX}/lib/${real}")
        expect_contains("${dynamic}" "Library soname: [lib${library}.so.${SOVERSION}]" "lib/${real}")
        expect_contains("${dynamic}" "[$ORIGIN/../lib]" "lib/${real}")
    endforeach()
    foreach(file IN ITEMS bin/KestravionServer bin/KestravionPluginScanner bin/libKestravionPluginScannerCheck.so
            include/Kestravion/Context.h
            lib/pkgconfig/kestravion.pc
            lib/cmake/Kestravion/KestravionConfig.cmake lib/cmake/Kestravion/KestravionConfigVersion.cmake
            lib/cmake/Kestravion/KestravionTargets.cmake)
        if(NOT EXISTS "${PREFIX}/${file}")
            message(FATAL_ERROR "${file} is not installed")
        endif()
    endforeach()
    foreach(program IN ITEMS KestravionServer KestravionPluginScanner)
        read_output(dynamic "readelf" "${READELF}" -d "${PREFIX}/bin/${program}")
        expect_contains("${dynamic}" "[$ORIGIN/../lib]" "bin/${program}")
    endforeach()

elseif(STEP STREQUAL "cmake_package")
    set(build "${WORK_DIR}/cmake-client")
    file(REMOVE_RECURSE "${build}")
    list(JOIN warnings " " flags)
    run_checked("configuring the example" "${CMAKE_COMMAND}" -S "${EXAMPLE_DIR}" -B "${build}" -G "${GENERATOR}"
        "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${PREFIX}"
        "-DCMAKE_CXX_FLAGS=${flags}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
    # The package of the staged tree, not one installed elsewhere on the machine.
    file(STRINGS "${build}/CMakeCache.txt" found REGEX "^Kestravion_DIR:")
    if(NOT found STREQUAL "Kestravion_DIR:PATH=${PREFIX}/lib/cmake/Kestravion")
        message(FATAL_ERROR "the example found the package elsewhere: ${found}")
    endif()
    # The example sets no language level of its own: the package's target asks for what the headers need.
    file(READ "${build}/compile_commands.json" commands)
    if(NOT commands MATCHES "-std=(c|gnu)\\+\\+20")
        message(FATAL_ERROR "the package asks for no C++20 level:\n${commands}")
    endif()
    run_checked("building the example" "${CMAKE_COMMAND}" --build "${build}")
    run_example_modes("${build}/depth-centre" "")

elseif(STEP STREQUAL "pkg_config")
    # Only the staged tree's files: no package of the machine answers instead.
    set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/lib/pkgconfig")
    unset(ENV{PKG_CONFIG_PATH})
    read_output(version "pkg-config --modversion" "${PKG_CONFIG}" --modversion kestravion)
    if(NOT version STREQUAL SDK_VERSION)
        message(FATAL_ERROR "pkg-config gives version ${version}, not ${SDK_VERSION}")
    endif()
    read_output(flags "pkg-config --cflags --libs" "${PKG_CONFIG}" --cflags --libs kestravion)
    expect_contains("${flags}" "-std=c++20" "pkg-config --cflags")
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(program "${WORK_DIR}/pkg-config-depth-centre")
    file(REMOVE "${program}")
    # The installation's lib/ is not on the loader's path: the program names it, as a user's would.
    run_checked("compiling the example" "${CXX_COMPILER}" ${warnings} "${example_source}" ${flags} -o "${program}"
        "-Wl,-rpath,${PREFIX}/lib")
    run_example_modes("${program}" --standalone)

    # The example trimmed of the line that switches the depth map on, as its users trim it: it says so after the
    # camera's line, which must not be lost or come after it, and ends with 1.
    file(READ "${example_source}" source)
    set(switch_on "        depthNode.setEnableDepthMap(true);\n")
    string(FIND "${source}" "${switch_on}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the example has no line \"${switch_on}\" to leave out")
    endif()
    string(REPLACE "${switch_on}" "" source "${source}")
    file(WRITE "${WORK_DIR}/DepthCentreWithoutMap.cpp" "${source}")
    set(trimmed "${WORK_DIR}/pkg-config-depth-centre-without-map")
    file(REMOVE "${trimmed}")
    run_checked("compiling the example without its depth map" "${CXX_COMPILER}" ${warnings}
        "${WORK_DIR}/DepthCentreWithoutMap.cpp" ${flags} -o "${trimmed}" "-Wl,-rpath,${PREFIX}/lib")
    # Both streams through one pipe, so that their order is the order written.
    execute_process(
        COMMAND "${SANDBOX}" --stage "${PREFIX}" -- "${RIG}" -- /bin/sh -c "exec \"$0\" 2>&1" "${trimmed}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output TIMEOUT 60)
    string(CONCAT expected "KV150, serial number KV1507090001\n"
        "depth-centre: the samples have no depth map: setEnableDepthMap(true) switches it on\n")
    if(NOT status EQUAL 1 OR NOT output STREQUAL expected)
        message(FATAL_ERROR "the example without its depth map ended with ${status} (1 expected) and printed:\n"
            "${output}instead of:\n${expected}")
    endif()

elseif(STEP STREQUAL "headers")
    get_filename_component(compiler_name "${HEADER_COMPILER}" NAME)
    set(units "${WORK_DIR}/headers-${compiler_name}")
    file(REMOVE_RECURSE "${units}")
    file(GLOB_RECURSE headers RELATIVE "${PREFIX}/include" "${PREFIX}/include/*.h")
    if(NOT headers)
        message(FATAL_ERROR "no header is installed under ${PREFIX}/include")
    endif()
    set(sources "")
    foreach(header IN LISTS headers)
        string(REPLACE "/" "_" unit "${header}")
        file(WRITE "${units}/${unit}.cpp" "#include <${header}>\n")
        list(APPEND sources "${units}/${unit}.cpp")
    endforeach()
    # One compiler run for all units, each a translation unit of its own.
    run_checked("compiling each installed header alone with ${compiler_name}" "${HEADER_COMPILER}" -std=c++20
        ${warnings} -fsyntax-only "-I${PREFIX}/include" ${sources})

else()
    message(FATAL_ERROR "unknown STEP \"${STEP}\"")
endif()
