# Build options shared by every target: language level, warnings, sanitizers, output and installation layout.
include_guard(GLOBAL)

option(KESTRAVION_WERROR "Treat compiler warnings as errors" OFF)
option(KESTRAVION_BUILD_TESTS "Build the GoogleTest suites" ON)
option(KESTRAVION_BUILD_BENCHMARKS "Build the Google Benchmark programs" ON)
# A sanitizer tree has no use for benchmark programs, only for what the compiler says about their files.
option(KESTRAVION_CHECK_BENCHMARKS "Compile the benchmarks' files for warnings and lock analysis only, unlinked" OFF)
option(KESTRAVION_FUZZ "Build the libFuzzer targets too (clang only); adds coverage hooks to every target" OFF)
set(KESTRAVION_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
option(KESTRAVION_UNITY "Compile the sources of each target in batches (unity build)" ON)
# Each batch parses the headers its sources share once and generates their common inline code once. Test
# programs take larger batches: a folder's test files share GoogleTest, GoogleMock and the kit, and two
# batches of 8 of them compiled as one took 20% less CPU time (g++, and clang with the sanitizers alike).
set(KESTRAVION_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
set(KESTRAVION_TEST_UNITY_BATCH_SIZE 24 CACHE STRING "Sources per batch of a test program's unity build")
# One precompiled header for all test programs of a tree (kestravion_test_headers). ccache caches the compiles
# that use it by a checksum of its preprocessed text instead of the header itself, so hashing it costs nothing
# and a clone in another folder still hits. On by default for clang only, measured on cold trees
# (docs/building.md): clang's test files compile a quarter faster with it, while g++ reads its 117 MB header
# about as fast as it parses the headers themselves (the release tree took the same CPU time with it and without).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(_kestravion_pch_default ON)
else()
    set(_kestravion_pch_default OFF)
endif()
option(KESTRAVION_PRECOMPILED_HEADERS "Precompile the GoogleTest headers once for all test programs"
       ${_kestravion_pch_default})
option(KESTRAVION_LIGHT_TEST_FILES "Compile the test programs' own files at the compiler's cheapest level" ON)
set(KESTRAVION_CCACHE_MAXSIZE 5G CACHE STRING "Size bound of the compiler cache")

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Whole-target batches cut the time spent parsing the same standard headers again for every file; a
# developer rebuilding one file at a time may be faster with KESTRAVION_UNITY=OFF.
if(KESTRAVION_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KESTRAVION_UNITY_BATCH_SIZE})
endif()

# The compiler cache lives outside the clone (ccache's own default directory) and is set up here rather than
# in a configuration file, which a CI machine may not have: paths relative to the source root and the working
# directory left out of the hash, so a clone in another folder hits what an earlier one compiled; the
# sloppiness lets compiles that use precompiled headers be cached, and CCACHE_PCH_EXTSUM has ccache hash a
# precompiled header's checksum file (<header>.gch.sum or .pch.sum) in its place.
find_program(KESTRAVION_CCACHE ccache)
if(KESTRAVION_CCACHE)
    set(_kestravion_launcher env
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_PCH_EXTSUM=1
        "CCACHE_MAXSIZE=${KESTRAVION_CCACHE_MAXSIZE}"
        "${KESTRAVION_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${_kestravion_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_kestravion_launcher})
endif()
# A unity batch includes its sources by absolute path, so __FILE__ (in every test assertion) and the debug
# information would name this clone: paths under the source root are written relative to it instead. The
# cache then finds another clone's objects through the preprocessed text, which no longer differs; nothing
# in the project reads __FILE__ to find a file at run time.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")

add_compile_options(-Wall -Wextra)
# Clang checks the lock annotations of foundation/threads/ThreadSafety.h; other compilers ignore them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-Wthread-safety)
endif()
if(KESTRAVION_WERROR)
    add_compile_options(-Werror)
endif()

if(KESTRAVION_FUZZ AND NOT KESTRAVION_SANITIZE)
    set(KESTRAVION_SANITIZE address,undefined)
endif()
if(KESTRAVION_SANITIZE)
    add_compile_options(-fsanitize=${KESTRAVION_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KESTRAVION_SANITIZE})
    # GCC's flow analysis misfires on instrumented code (for example inside <regex>); the uninstrumented
    # build keeps the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

# lld links the sanitizer build's instrumented programs in less than half the time of the default linker
# (measured: 56 s instead of 130 s of a cold AddressSanitizer build); tools/setup.sh installs it.
option(KESTRAVION_USE_LLD "Link with lld where it is installed" ON)
find_program(KESTRAVION_LLD ld.lld)
if(KESTRAVION_USE_LLD AND KESTRAVION_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Every shared library and plug-in resolves all its symbols against what it links, so the base library or a
# plug-in can never hold a reference into libKestravion that only a host program happens to satisfy. Left out
# for clang, whose sanitizer runtimes live in the executables and leave shared objects with references
# only the program resolves.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-z,defs")
    string(APPEND CMAKE_MODULE_LINKER_FLAGS " -Wl,-z,defs")
endif()

# The fuzz targets are made in the sanitizer build itself: the code gets the coverage hooks (test programs'
# own files leave them out, kestravion_add_test), and only the fuzz programs link libFuzzer
# (kestravion_add_fuzzer); the tests of that build run with the hooks idle.
if(KESTRAVION_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KESTRAVION_FUZZ needs clang (configure with CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Build tree: programs in bin/, libraries in lib/, as in the installation.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

# Installation tree: the fixed root; every file finds its libraries in the lib directory next to its own
# directory.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "/opt/quillomatic/KestravionSDK" CACHE PATH "Installation root" FORCE)
endif()
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
set(CMAKE_INSTALL_RPATH_USE_LINK_PATH OFF)
