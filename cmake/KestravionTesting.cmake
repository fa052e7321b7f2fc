# Helpers that declare the staged installation, test suites, benchmarks and fuzz targets the same way
# everywhere.
include_guard(GLOBAL)
include(GoogleTest)

# The test sandbox (tools/sandbox.cpp) starts once for every sandboxed test case. It is built plain, with
# no sanitizer or coverage hooks: it is not under test, and it must stay quick to start.
add_executable(kestravion_sandbox tools/sandbox.cpp)
set_target_properties(kestravion_sandbox PROPERTIES
    OUTPUT_NAME sandbox
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools"
    COMPILE_OPTIONS "-Wall;-Wextra;$<$<BOOL:${KESTRAVION_WERROR}>:-Werror>"
    LINK_OPTIONS "")
set(KESTRAVION_SANDBOX "${CMAKE_BINARY_DIR}/tools/sandbox")
# The camera rig (tools/emulation), which EMULATED suites and benchmarks run under.
set(KESTRAVION_CAMERA_RIG "${CMAKE_BINARY_DIR}/tools/camera-rig")
# Test programs find it beside their bin/ directory (tests/support/ScratchDirectory.h).
set(KESTRAVION_TEST_SCRATCH "${CMAKE_BINARY_DIR}/test-scratch")

# The staged installation: the tree `cmake --install` lays down, inside the build tree, which the sandbox
# mounts at the fixed installation root. Its files are hard links to the built ones, remade whenever a target
# is rebuilt, so staging copies nothing; they keep the build's RPATH instead of the installed one.
set(KESTRAVION_STAGE "${CMAKE_BINARY_DIR}/stage")
file(MAKE_DIRECTORY "${KESTRAVION_STAGE}/bin/Plugins" "${KESTRAVION_STAGE}/lib" "${KESTRAVION_STAGE}/.stamps")
add_custom_target(kestravion_stage ALL)

# kestravion_install(TARGETS <target>... DESTINATION <dir> [EXPORT <export set>])
# Installs the targets into <dir> of the installation root and stages them there; with EXPORT, the CMake
# package offers them as imported targets (kestravion_install_package). A versioned shared library is staged
# with the links to it under its SONAME and its plain name, as installed.
function(kestravion_install)
    cmake_parse_arguments(ARG "" "DESTINATION;EXPORT" "TARGETS" ${ARGN})
    set(export "")
    if(ARG_EXPORT)
        set(export EXPORT ${ARG_EXPORT})
    endif()
    install(TARGETS ${ARG_TARGETS} ${export}
        LIBRARY DESTINATION ${ARG_DESTINATION} RUNTIME DESTINATION ${ARG_DESTINATION})
    file(MAKE_DIRECTORY "${KESTRAVION_STAGE}/${ARG_DESTINATION}")
    foreach(target IN LISTS ARG_TARGETS)
        # The stamp lives in the stage, so that removing the stage stages everything again.
        set(stamp "${KESTRAVION_STAGE}/.stamps/${target}")
        set(directory "${KESTRAVION_STAGE}/${ARG_DESTINATION}")
        set(staged "${directory}/$<TARGET_FILE_NAME:${target}>")
        set(links "")
        get_target_property(type ${target} TYPE)
        get_target_property(soversion ${target} SOVERSION)
        if(type STREQUAL "SHARED_LIBRARY" AND soversion)
            set(soname "${directory}/$<TARGET_SONAME_FILE_NAME:${target}>")
            set(plain "${directory}/$<TARGET_LINKER_FILE_NAME:${target}>")
            set(links
                COMMAND "${CMAKE_COMMAND}" -E create_symlink "$<TARGET_FILE_NAME:${target}>" "${soname}"
                COMMAND "${CMAKE_COMMAND}" -E create_symlink "$<TARGET_SONAME_FILE_NAME:${target}>" "${plain}")
        endif()
        add_custom_command(OUTPUT "${stamp}"
            COMMAND "${CMAKE_COMMAND}" -E rm -f "${staged}"
            COMMAND "${CMAKE_COMMAND}" -E create_hardlink "$<TARGET_FILE:${target}>" "${staged}"
            ${links}
            COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
            DEPENDS ${target}
            COMMENT "Staging ${target}"
            VERBATIM)
        add_custom_target(kestravion_stage_${target} DEPENDS "${stamp}")
        add_dependencies(kestravion_stage kestravion_stage_${target})
    endforeach()
endfunction()

# kestravion_plugin_list(<name> <variable> <plug-in target>...)
# Writes <name>.plugins, the list of plug-in files the sandbox installs for <name> (one a line, none for an
# empty list), and sets <variable> to its path.
function(kestravion_plugin_list name variable)
    set(files "")
    foreach(plugin IN LISTS ARGN)
        string(APPEND files "$<TARGET_FILE:${plugin}>\n")
    endforeach()
    set(list "${CMAKE_CURRENT_BINARY_DIR}/${name}.plugins")
    file(GENERATE OUTPUT "${list}" CONTENT "${files}")
    set(${variable} "${list}" PARENT_SCOPE)
endfunction()

# kestravion_test_options(<target>)
# The options every test program and its main compile with: GoogleTest and GoogleMock, the include roots of the
# tests and of the camera models (whose scenes the kit's cameras name), and the same options everywhere, so that
# all of them can share one precompiled header.
function(kestravion_test_options name)
    target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tools")
    # The coverage hooks serve only the fuzz programs, which never link a test file; instrumenting the test
    # files too would only slow their compile.
    get_target_property(options ${name} COMPILE_OPTIONS)
    if(options)
        list(REMOVE_ITEM options -fsanitize=fuzzer-no-link)
        set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
    # Tests assign objects to themselves on purpose, which clang warns about.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Wno-self-assign-overloaded>)
    # The code under test keeps the build's optimisation, but the test files themselves are compiled at the
    # compiler's cheapest level: optimising test bodies and matchers took more than half of every build, and
    # the tests spend their run time in the code under test. Measured on the largest test batch: clang's
    # instrumented compile is cheapest at -O0 (the AddressSanitizer build's test files fell from 1546 to 636
    # CPU seconds); g++ compiles as fast at -Og as at -O0 (17 s against 38 s at -O2) and runs the test code
    # faster.
    if(KESTRAVION_LIGHT_TEST_FILES)
        if(KESTRAVION_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${name} PRIVATE -O0)
        else()
            target_compile_options(${name} PRIVATE -Og)
        endif()
    endif()
    # g++ quietly parses the headers again when a program's options no longer match the shared precompiled
    # header; the warning (an error with KESTRAVION_WERROR) says so instead. Clang refuses such a header itself.
    # ccache caches compiles that use the precompiled header only when g++ names it in the preprocessed text
    # (-fpch-preprocess) and clang leaves its timestamp out of it. Qt makes the programs that use it -fPIC,
    # and a precompiled header must be made and used with the same kind of position-independent code: all
    # test programs take -fPIC.
    if(KESTRAVION_PRECOMPILED_HEADERS)
        target_compile_options(${name} PRIVATE -fPIC $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch -fpch-preprocess>
                               "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
    endif()
endfunction()

# kestravion_test_main()
# The main every test program links (tests/support/TestGroupMain.cpp): it runs the cases of the group that
# KESTRAVION_TEST_FILES names. Called once, where GoogleTest has been found.
function(kestravion_test_main)
    add_library(KestravionTestMain STATIC "${PROJECT_SOURCE_DIR}/tests/support/TestGroupMain.cpp")
    kestravion_test_options(KestravionTestMain)
endfunction()

# kestravion_test_program(<target>)
# What every test program compiles and links with: the options of kestravion_test_options and the group main.
function(kestravion_test_program name)
    kestravion_test_options(${name})
    target_link_libraries(${name} PRIVATE KestravionTestMain)
endfunction()

# kestravion_test_headers()
# The GoogleTest and GoogleMock headers and the standard headers under them make up a large part of the
# front-end time of every test file. Unity batches leave each test program one or two compiles, too few to
# repay a precompiled header of its own, so a single one is made here and every test program reuses it (all
# are compiled with the same options). The holder is a program of no test files of its own; called once,
# where GoogleTest has been found. Beside the header it keeps the checksum ccache hashes in its place
# (cmake/KestravionPchChecksum.cmake), brought up to date before the header is compiled.
function(kestravion_test_headers)
    if(NOT KESTRAVION_PRECOMPILED_HEADERS)
        return()
    endif()
    # CMake hands clang the header through -Xclang, whose absolute paths ccache does not make relative, so a
    # clone in another folder would miss every test file. The driver's own -include finds the header's .pch
    # beside it just as well, and ccache sees it.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER> PARENT_SCOPE)
    endif()
    set(source "${CMAKE_BINARY_DIR}/kestravion_test_headers.cpp")
    file(CONFIGURE OUTPUT "${source}"
        CONTENT "// The precompiled header of the test programs is made with this file's options.\n")
    add_executable(kestravion_test_headers "${source}")
    kestravion_test_program(kestravion_test_headers)
    target_precompile_headers(kestravion_test_headers PRIVATE
        <gmock/gmock.h> <gtest/gtest.h>
        <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstring> <functional> <map> <memory>
        <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <tuple> <unordered_map> <utility>
        <vector>)
    set(directory "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/kestravion_test_headers.dir")
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
    set(target_definitions "$<TARGET_PROPERTY:kestravion_test_headers,COMPILE_DEFINITIONS>")
    # Run on every build: the header's preprocessed text is the only complete record of what it depends on.
    add_custom_target(kestravion_test_headers_checksum
        COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${directory}/cmake_pch.hxx${CMAKE_PCH_EXTENSION}.sum"
            "-DHEADER=${directory}/cmake_pch.hxx" -P "${PROJECT_SOURCE_DIR}/cmake/KestravionPchChecksum.cmake" --
            "${CMAKE_CXX_COMPILER}" ${flags} -std=c++${CMAKE_CXX_STANDARD}
            "$<TARGET_PROPERTY:kestravion_test_headers,COMPILE_OPTIONS>"
            "$<$<BOOL:${target_definitions}>:-D$<JOIN:${target_definitions},;-D>>"
        COMMAND_EXPAND_LISTS
        VERBATIM)
    add_dependencies(kestravion_test_headers kestravion_test_headers_checksum)
endfunction()

# Test executables labelled "threads" also run in the ThreadSanitizer build, which builds only this target.
add_custom_target(kestravion_threads_tests)

# kestravion_test_executable(<target>)
# Makes the test program <target> once; suites add their sources to it.
function(kestravion_test_executable program)
    if(TARGET ${program})
        return()
    endif()
    add_executable(${program})
    set_target_properties(${program} PROPERTIES UNITY_BUILD_BATCH_SIZE ${KESTRAVION_TEST_UNITY_BATCH_SIZE})
    kestravion_test_program(${program})
    if(KESTRAVION_PRECOMPILED_HEADERS)
        target_precompile_headers(${program} REUSE_FROM kestravion_test_headers)
    endif()
endfunction()

# The generated FPGA images (tools/camera-model/FpgaImages.h): deterministic bytes under the names the
# descriptors' upload commands give, made by a small program of the camera model.
set(KESTRAVION_TEST_FIRMWARE "${CMAKE_BINARY_DIR}/test-firmware")

# Builds the generated images before target when dir is where they go.
function(kestravion_firmware_dependency target dir)
    if(dir STREQUAL KESTRAVION_TEST_FIRMWARE)
        add_dependencies(${target} kestravion_test_firmware)
    endif()
endfunction()

# kestravion_add_test(<name> LABELS <label>... SOURCES <file>... [LIBRARIES <lib>...]
#                     [SANDBOX [PLUGINS <plug-in target>...] [SHM_SIZE <MiB>]] [EMULATED [CAMERA <name>]] [XVFB]
#                     [SHARDS <count> | ISOLATED]
#                     [TIMEOUT <seconds>] [PROGRAM <target>] [DEFINITIONS <definition>...]
#                     [INCLUDE_DIRECTORIES <dir>...] [DEPENDS <target>...])
# A GoogleTest suite. Its sources are compiled into the test program of its folder, shared with the folder's
# other suites: "tests_<folder>", or "tests_<folder>_threads" for suites labelled threads (the ThreadSanitizer
# build builds only those), with the folder's path under tests/ joined by '_' ("tests_device_io_chips");
# PROGRAM names another. Each process of the suite runs only the cases of its own source files
# (tests/support/TestGroupMain.cpp), so the suite keeps its CTest tests, labels and shards whatever else its
# program holds. Its cases run in SHARDS processes (4 unless given), each a CTest test "<name>/<index>" that
# runs every SHARDS-th case: starting a process costs more than most cases, above all under the sanitizers.
# ISOLATED gives every case its own CTest test and process instead, for suites whose cases cannot share one;
# such a suite is a program of its own, named <name>. With SANDBOX each process runs inside the test sandbox:
# private mount, network and process namespaces, a private /dev/shm and the staged installation at the fixed
# root. Its bin/Plugins/ holds the staged product plug-ins, or, with PLUGINS, exactly the plug-ins named there
# (none for an empty list): plug-in tests see only their own. SHM_SIZE gives its /dev/shm that many MiB
# instead of the sandbox's 512 (a small one for the cases of a full /dev/shm). EMULATED runs each process
# under the camera rig (tools/emulation/rig/CameraRig.cpp; inside the sandbox with SANDBOX): the default
# emulated camera's udev testbed (CAMERA names another of tools/emulation/Cameras.cpp), the preloaded kernel
# emulation and the rig's control area and socket in its environment. FIRMWARE <dir> (with SANDBOX) mounts
# dir as the installation's firmware/ directory, the FPGA images the camera nodes upload
# (KESTRAVION_TEST_FIRMWARE holds generated ones, made before the suite runs). XVFB runs each process on a
# display of its own (xvfb-run -a, innermost, so inside the rig when that is given) in the test sandbox with a
# private /tmp (its --private-tmp, keeping the source and build trees; without SANDBOX nothing else of the
# sandbox's is asked for), so the X server's lock file and socket end with the process however it ends and no
# other run sees the display; the server's own output goes to the process's standard error, with the test's
# log. It runs on Qt's X11 platform with Mesa's software GL, in the C locale, without a session bus, with
# XDG_CONFIG_HOME in a scratch folder of the process, so no settings store or desktop session outside the
# build tree is touched. TIMEOUT
# bounds a case when ISOLATED, a shard otherwise. DEFINITIONS and INCLUDE_DIRECTORIES are the program's
# compile definitions and include directories (shared with the other suites of the program, so names that do
# not clash), DEPENDS targets built before it (programs the suite starts). A folder that sets
# KESTRAVION_FOLDER_LABELS gives its suites and those of the folders below it these labels besides their own.
function(kestravion_add_test name)
    cmake_parse_arguments(ARG "SANDBOX;ISOLATED;EMULATED;XVFB" "TIMEOUT;SHARDS;PROGRAM;CAMERA;FIRMWARE;SHM_SIZE"
                          "LABELS;SOURCES;LIBRARIES;PLUGINS;DEFINITIONS;INCLUDE_DIRECTORIES;DEPENDS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    list(APPEND ARG_LABELS ${KESTRAVION_FOLDER_LABELS})
    if(ARG_ISOLATED AND ARG_SHARDS)
        message(FATAL_ERROR "kestravion_add_test(${name}): SHARDS and ISOLATED exclude each other")
    elseif(NOT ARG_SHARDS)
        set(ARG_SHARDS 4)
    endif()
    if(ARG_ISOLATED)
        if(ARG_PROGRAM)
            message(FATAL_ERROR "kestravion_add_test(${name}): an ISOLATED suite is a program of its own")
        endif()
        set(program ${name})
    elseif(ARG_PROGRAM)
        set(program ${ARG_PROGRAM})
    else()
        file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
        string(REGEX REPLACE "[/-]" "_" program "tests_${folder}")
        string(TOLOWER "${program}" program)
        if("threads" IN_LIST ARG_LABELS)
            string(APPEND program "_threads")
        endif()
    endif()
    kestravion_test_executable(${program})
    target_sources(${program} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${ARG_LIBRARIES})
    if(ARG_DEFINITIONS)
        target_compile_definitions(${program} PRIVATE ${ARG_DEFINITIONS})
    endif()
    if(ARG_INCLUDE_DIRECTORIES)
        target_include_directories(${program} PRIVATE ${ARG_INCLUDE_DIRECTORIES})
    endif()
    if(ARG_DEPENDS)
        add_dependencies(${program} ${ARG_DEPENDS})
    endif()
    if("threads" IN_LIST ARG_LABELS)
        add_dependencies(kestravion_threads_tests ${program})
    endif()
    # The suite's own files, as __FILE__ names them in its cases (relative to the source root).
    set(files "")
    foreach(source IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH source NORMALIZE)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
        list(APPEND files "${source}")
    endforeach()
    list(JOIN files ":" files)
    set(private_tmp "")
    if(ARG_XVFB)
        set(private_tmp --private-tmp --keep "${PROJECT_SOURCE_DIR}" --keep "${CMAKE_BINARY_DIR}")
    endif()
    if(ARG_SANDBOX)
        set(launcher "${KESTRAVION_SANDBOX}")
        if(ARG_SHM_SIZE)
            list(APPEND launcher --shm-size ${ARG_SHM_SIZE})
        endif()
        list(APPEND launcher --stage "${KESTRAVION_STAGE}")
        if(ARG_PLUGINS OR "PLUGINS" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
            kestravion_plugin_list(${name} list ${ARG_PLUGINS})
            list(APPEND launcher --plugins "${list}")
            if(ARG_PLUGINS)
                add_dependencies(${program} ${ARG_PLUGINS})
            endif()
        endif()
        if(ARG_FIRMWARE)
            list(APPEND launcher --firmware "${ARG_FIRMWARE}")
            kestravion_firmware_dependency(${program} "${ARG_FIRMWARE}")
        endif()
        add_dependencies(${program} kestravion_stage kestravion_sandbox)
        list(APPEND launcher ${private_tmp} --)
    elseif(ARG_PLUGINS OR ARG_FIRMWARE OR ARG_SHM_SIZE)
        message(FATAL_ERROR "kestravion_add_test(${name}): PLUGINS, FIRMWARE and SHM_SIZE need SANDBOX")
    elseif(ARG_XVFB)
        set(launcher "${KESTRAVION_SANDBOX}" ${private_tmp} --)
        add_dependencies(${program} kestravion_sandbox)
    else()
        set(launcher "")
    endif()
    if(ARG_EMULATED)
        list(APPEND launcher "${KESTRAVION_CAMERA_RIG}")
        if(ARG_CAMERA)
            list(APPEND launcher --camera ${ARG_CAMERA})
        endif()
        list(APPEND launcher --)
        add_dependencies(${program} camera-rig)
    endif()
    if(ARG_XVFB)
        # No session bus either: Qt's accessibility bridge would otherwise look for the desktop's.
        set(display env LC_ALL=C QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1
            DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)
        # -noreset: a server that resets once its last client has gone refuses a client that connects during
        # the reset ("could not connect to display"), as one may just after a short-lived helper (xdotool).
        set(server xvfb-run -a -e /dev/stderr -s "-screen 0 1280x1024x24 -noreset")
        # The X server says it is ready only to a parent whose process id is above 1, so xvfb-run, which
        # waits for that, is never the sandbox's first process: without the rig, a shell is.
        if(NOT ARG_EMULATED)
            list(PREPEND server /bin/sh -c "\"$@\" || exit" sh)
        endif()
    endif()
    if(NOT ARG_ISOLATED)
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(index RANGE ${last})
            set(shell "")
            if(ARG_XVFB)
                string(REPLACE "/" "-" scratch "${name}-${index}")
                set(shell ${display} "XDG_CONFIG_HOME=${KESTRAVION_TEST_SCRATCH}/${scratch}-config" ${server})
            endif()
            add_test(NAME ${name}/${index} COMMAND ${launcher} ${shell} $<TARGET_FILE:${program}>)
            set_tests_properties(${name}/${index} PROPERTIES
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};KESTRAVION_TEST_FILES=${files}"
                LABELS "${ARG_LABELS}"
                TIMEOUT ${ARG_TIMEOUT})
        endforeach()
        return()
    endif()
    if(ARG_XVFB)
        list(APPEND launcher ${display} "XDG_CONFIG_HOME=${KESTRAVION_TEST_SCRATCH}/${name}-config" ${server})
    endif()
    if(launcher)
        # gtest_discover_tests runs the listing and every case through the launcher.
        set_target_properties(${program} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    endif()
    gtest_discover_tests(${program}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    # Labels are set once the cases are known: gtest_discover_tests would split a list of labels into
    # separate properties.
    set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${label_script}"
        "foreach(test IN LISTS ${name}_TESTS)\n"
        "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
endfunction()

# kestravion_check_only(<target>)
# Compiles <target> for the compiler's checks alone (warnings, lock analysis): no optimisation, no
# sanitizers and no coverage hooks, whatever the build tree's options.
function(kestravion_check_only name)
    get_target_property(options ${name} COMPILE_OPTIONS)
    if(options)
        list(REMOVE_ITEM options -fsanitize=fuzzer-no-link)
        set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
    target_compile_options(${name} PRIVATE -O0 $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=all>)
endfunction()

# kestravion_add_benchmark(<name> SOURCES <file>... [LIBRARIES <lib>...])
# With KESTRAVION_CHECK_BENCHMARKS the program is only compiled, as kestravion_check_only says, and not linked.
function(kestravion_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    if(KESTRAVION_CHECK_BENCHMARKS)
        add_library(${name} OBJECT ${ARG_SOURCES})
        kestravion_check_only(${name})
    else()
        add_executable(${name} ${ARG_SOURCES})
    endif()
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main ${ARG_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# kestravion_add_sandboxed_benchmark(<name> SOURCES <file>... [LIBRARIES <lib>...]
#                                    [PLUGIN <plug-in target> PLUGIN_DEFINITION <macro>]
#                                    [PLUGINS <existing plug-in target>...] [EMULATED [CAMERA <name>]]
#                                    [FIRMWARE <dir>])
# A benchmark program that runs itself in the test sandbox (bench/support/SandboxedBenchmark.h), where the
# plug-in manager finds only the benchmark's plug-ins, loaded as a real installation loads them: <plug-in
# target>, a test plug-in built from the same sources with <macro> defined, and the PLUGINS already built.
# EMULATED runs it under the camera rig there too (CAMERA names its camera), as kestravion_add_test does;
# such a benchmark may have no plug-ins. FIRMWARE mounts dir as the installation's firmware/ directory, as
# kestravion_add_test does.
function(kestravion_add_sandboxed_benchmark name)
    cmake_parse_arguments(ARG "EMULATED" "PLUGIN;PLUGIN_DEFINITION;CAMERA;FIRMWARE" "SOURCES;LIBRARIES;PLUGINS"
                          ${ARGN})
    if(NOT ARG_EMULATED AND NOT ARG_PLUGINS AND (NOT ARG_PLUGIN OR NOT ARG_PLUGIN_DEFINITION))
        message(FATAL_ERROR "kestravion_add_sandboxed_benchmark(${name}): needs PLUGIN and PLUGIN_DEFINITION, or PLUGINS")
    endif()
    kestravion_add_benchmark(${name} SOURCES ${ARG_SOURCES} LIBRARIES ${ARG_LIBRARIES})
    set(plugins ${ARG_PLUGINS})
    if(ARG_PLUGIN)
        if(KESTRAVION_CHECK_BENCHMARKS)
            add_library(${ARG_PLUGIN} OBJECT ${ARG_SOURCES})
            target_link_libraries(${ARG_PLUGIN} PRIVATE benchmark::benchmark_main ${ARG_LIBRARIES})
            kestravion_check_only(${ARG_PLUGIN})
        else()
            kestravion_add_test_plugin(${ARG_PLUGIN} SOURCES ${ARG_SOURCES})
            list(APPEND plugins ${ARG_PLUGIN})
        endif()
        target_compile_definitions(${ARG_PLUGIN} PRIVATE ${ARG_PLUGIN_DEFINITION})
        target_include_directories(${ARG_PLUGIN} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    endif()
    kestravion_plugin_list(${name} list ${plugins})
    string(TOUPPER "KESTRAVION_${name}_SANDBOXED" sandboxed)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench" "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${name} PRIVATE
        KESTRAVION_SANDBOX="${KESTRAVION_SANDBOX}"
        KESTRAVION_STAGE="${KESTRAVION_STAGE}"
        KESTRAVION_BENCHMARK_NAME="${name}"
        KESTRAVION_BENCHMARK_PLUGINS="${list}"
        KESTRAVION_BENCHMARK_SANDBOXED="${sandboxed}")
    if(ARG_EMULATED)
        target_compile_definitions(${name} PRIVATE KESTRAVION_BENCHMARK_RIG="${KESTRAVION_CAMERA_RIG}")
        if(ARG_CAMERA)
            target_compile_definitions(${name} PRIVATE KESTRAVION_BENCHMARK_CAMERA="${ARG_CAMERA}")
        endif()
    endif()
    if(ARG_FIRMWARE)
        target_compile_definitions(${name} PRIVATE KESTRAVION_BENCHMARK_FIRMWARE="${ARG_FIRMWARE}")
    endif()
    if(NOT KESTRAVION_CHECK_BENCHMARKS)
        if(ARG_FIRMWARE)
            kestravion_firmware_dependency(${name} "${ARG_FIRMWARE}")
        endif()
        add_dependencies(${name} ${plugins} kestravion_stage kestravion_sandbox)
        if(ARG_EMULATED)
            add_dependencies(${name} camera-rig)
        endif()
    endif()
endfunction()

# kestravion_add_fuzzer(<name> SOURCES <file>... [LIBRARIES <lib>...])
function(kestravion_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endfunction()

# kestravion_unity_groups(<library> <prefix> <source>...)
# Puts the sources in unity batches "<prefix>_<index>" of <library>, KESTRAVION_UNITY_BATCH_SIZE or fewer
# each and of even sizes, in their order.
function(kestravion_unity_groups library prefix)
    list(LENGTH ARGN count)
    if(count EQUAL 0)
        return()
    endif()
    math(EXPR batches "(${count} + ${KESTRAVION_UNITY_BATCH_SIZE} - 1) / ${KESTRAVION_UNITY_BATCH_SIZE}")
    set(index 0)
    foreach(source IN LISTS ARGN)
        math(EXPR batch "${index} * ${batches} / ${count}")
        set_source_files_properties("${source}" TARGET_DIRECTORY ${library} PROPERTIES UNITY_GROUP ${prefix}_${batch})
        math(EXPR index "${index} + 1")
    endforeach()
endfunction()

# kestravion_batches_apart(<library> <name> <source>...)
# Compiles these sources of <library> in unity batches of their own, apart from its other sources (which keep
# batches of KESTRAVION_UNITY_BATCH_SIZE in their order), and sets KESTRAVION_BATCHES_<name> to those batches'
# objects: a program that needs exactly these files of the library links the library's own objects of them
# instead of compiling them again. Without unity builds the variable holds the sources themselves.
function(kestravion_batches_apart library name)
    if(NOT KESTRAVION_UNITY)
        set(KESTRAVION_BATCHES_${name} ${ARGN} PARENT_SCOPE)
        return()
    endif()
    kestravion_unity_groups(${library} apart_${name} ${ARGN})
    get_target_property(apart ${library} KESTRAVION_SOURCES_APART)
    if(NOT apart)
        set(apart "")
    endif()
    list(APPEND apart ${ARGN})
    set_target_properties(${library} PROPERTIES KESTRAVION_SOURCES_APART "${apart}" UNITY_BUILD_MODE GROUP)
    get_target_property(sources ${library} SOURCES)
    set(rest "")
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$" AND NOT source IN_LIST apart)
            get_source_file_property(skip "${source}" TARGET_DIRECTORY ${library} SKIP_UNITY_BUILD_INCLUSION)
            if(NOT skip)
                list(APPEND rest "${source}")
            endif()
        endif()
    endforeach()
    kestravion_unity_groups(${library} batch ${rest})
    set(KESTRAVION_BATCHES_${name}
        "$<FILTER:$<TARGET_OBJECTS:${library}>,INCLUDE,/unity_apart_${name}_[0-9]+_cxx\\.cxx\\.o$>" PARENT_SCOPE)
endfunction()

# kestravion_add_lock_analysis_cases(<prefix> <source> REFUSED <case>... ACCEPTED <case>...)
# One CTest test <prefix>.<case> per case: clang compiles <source> with -DCASE_<case> and its lock analysis
# as errors; a refused case passes only when the analysis refuses it, not for some other error. Nothing for
# other compilers.
function(kestravion_add_lock_analysis_cases prefix source)
    cmake_parse_arguments(ARG "" "" "REFUSED;ACCEPTED" ${ARGN})
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    foreach(case IN LISTS ARG_REFUSED ARG_ACCEPTED)
        set(test ${prefix}.${case})
        add_test(NAME ${test}
            COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -Wall -Wextra -Wthread-safety -Werror
                -I${PROJECT_SOURCE_DIR} -I${PROJECT_SOURCE_DIR}/include -DCASE_${case} ${source})
        set_tests_properties(${test} PROPERTIES LABELS unit)
        if(case IN_LIST ARG_REFUSED)
            set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "\\[-Werror,-Wthread-safety")
        endif()
    endforeach()
endfunction()
