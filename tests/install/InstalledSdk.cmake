# One step of the installed-SDK tests (tests/install/CMakeLists.txt gives the variables):
#   STEP=tree           installs the build under PREFIX and checks the tree: files, library names, SONAME,
#                       RPATH;
#   STEP=cmake_package  configures, builds and runs the client with find_package(Kestravion CONFIG);
#   STEP=pkg_config     compiles, links and runs the client with the flags of `pkg-config kestravion`.
cmake_minimum_required(VERSION 3.25)

# Runs a command; on failure ends the test with what it printed.
function(run_checked what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${output}")
    endif()
endfunction()

# Reads a command's standard output into a variable; on failure ends the test.
function(read_output variable what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors
        OUTPUT_STRIP_TRAILING_WHITESPACE)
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

set(client_source "${CLIENT_DIR}/Client.cpp")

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
    foreach(file IN ITEMS bin/KestravionServer include/Kestravion/Context.h lib/pkgconfig/kestravion.pc
            lib/cmake/Kestravion/KestravionConfig.cmake lib/cmake/Kestravion/KestravionConfigVersion.cmake
            lib/cmake/Kestravion/KestravionTargets.cmake)
        if(NOT EXISTS "${PREFIX}/${file}")
            message(FATAL_ERROR "${file} is not installed")
        endif()
    endforeach()
    read_output(dynamic "readelf" "${READELF}" -d "${PREFIX}/bin/KestravionServer")
    expect_contains("${dynamic}" "[$ORIGIN/../lib]" "bin/KestravionServer")

elseif(STEP STREQUAL "cmake_package")
    set(build "${WORK_DIR}/cmake-client")
    file(REMOVE_RECURSE "${build}")
    run_checked("configuring the client" "${CMAKE_COMMAND}" -S "${CLIENT_DIR}" -B "${build}" -G "${GENERATOR}"
        "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${PREFIX}"
        "-DKESTRAVION_EXPECTED_VERSION=${SDK_VERSION}")
    # The package of the staged tree, not one installed elsewhere on the machine.
    file(STRINGS "${build}/CMakeCache.txt" found REGEX "^Kestravion_DIR:")
    if(NOT found STREQUAL "Kestravion_DIR:PATH=${PREFIX}/lib/cmake/Kestravion")
        message(FATAL_ERROR "the client found the package elsewhere: ${found}")
    endif()
    run_checked("building the client" "${CMAKE_COMMAND}" --build "${build}")
    run_checked("running the client" "${build}/kestravion_client")

elseif(STEP STREQUAL "pkg_config")
    # Only the staged tree's files: no package of the machine answers instead.
    set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/lib/pkgconfig")
    unset(ENV{PKG_CONFIG_PATH})
    read_output(version "pkg-config --modversion" "${PKG_CONFIG}" --modversion kestravion)
    if(NOT version STREQUAL SDK_VERSION)
        message(FATAL_ERROR "pkg-config gives version ${version}, not ${SDK_VERSION}")
    endif()
    read_output(flags "pkg-config --cflags --libs" "${PKG_CONFIG}" --cflags --libs kestravion)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(program "${WORK_DIR}/pkg-config-client")
    file(REMOVE "${program}")
    # The installation's lib/ is not on the loader's path: the program names it, as a user's would.
    run_checked("compiling the client" "${CXX_COMPILER}" "${client_source}" ${flags} -o "${program}"
        "-Wl,-rpath,${PREFIX}/lib")
    run_checked("running the client" "${program}")

else()
    message(FATAL_ERROR "unknown STEP \"${STEP}\"")
endif()
