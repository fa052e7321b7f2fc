# Helpers that declare test suites, benchmarks and fuzz targets the same way everywhere.
include_guard(GLOBAL)
include(GoogleTest)

set(KESTRAVION_SANDBOX "${PROJECT_SOURCE_DIR}/tools/sandbox")
set(KESTRAVION_TEST_SCRATCH "${CMAKE_BINARY_DIR}/test-scratch")

# kestravion_add_test(<name> LABELS <label>... SOURCES <file>... [LIBRARIES <lib>...] [SANDBOX])
# A GoogleTest executable. Without SANDBOX every test case is its own CTest test; with SANDBOX the whole
# executable runs as one CTest test inside the test sandbox (private mount, network and process namespaces,
# private /dev/shm, the staged installation at the fixed root).
function(kestravion_add_test name)
    cmake_parse_arguments(ARG "SANDBOX" "TIMEOUT" "LABELS;SOURCES;LIBRARIES" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main ${ARG_LIBRARIES})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE KESTRAVION_TEST_SCRATCH="${KESTRAVION_TEST_SCRATCH}")
    if(ARG_SANDBOX)
        add_test(NAME ${name} COMMAND "${KESTRAVION_SANDBOX}" -- $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
    else()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
    endif()
endfunction()

# kestravion_add_benchmark(<name> SOURCES <file>... [LIBRARIES <lib>...])
function(kestravion_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main ${ARG_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# kestravion_add_fuzzer(<name> SOURCES <file>... [LIBRARIES <lib>...])
function(kestravion_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endfunction()
