# Writes the checksum that ccache hashes in place of the test programs' precompiled header.
# cmake -DOUTPUT=<file> -DHEADER=<header> -P KestravionPchChecksum.cmake -- <compiler> <option>...
# ccache (pch_external_checksum) reads <precompiled header>.sum instead of hashing the large header file for
# every compile, and that file names this clone's paths, so another clone would never hit. The checksum is
# the header's preprocessed text with its macros under the options the header is compiled with: it changes
# with every header and option that shapes the precompiled header, and names no path. The file is rewritten
# only when the checksum changes.
cmake_minimum_required(VERSION 3.25)
set(command "")
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
    if(seen_separator)
        # Options grouped for CMake's de-duplication ("SHELL:-Xclang -x") are separate words to the compiler.
        set(argument "${CMAKE_ARGV${index}}")
        if(argument MATCHES "^SHELL:(.*)$")
            separate_arguments(argument UNIX_COMMAND "${CMAKE_MATCH_1}")
        endif()
        list(APPEND command ${argument})
    elseif(CMAKE_ARGV${index} STREQUAL "--")
        set(seen_separator TRUE)
    endif()
endforeach()
if(NOT OUTPUT OR NOT HEADER OR NOT command)
    message(FATAL_ERROR "usage: cmake -DOUTPUT=<file> -DHEADER=<header> -P ${CMAKE_CURRENT_LIST_FILE} -- <compiler> <option>...")
endif()
# Read as an included file, as the compiles that use it read it; it includes only installed headers, so its
# own path (the build tree's) stays out of the text.
execute_process(COMMAND ${command} -E -P -dD -x c++ -include "${HEADER}" /dev/null
    OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "preprocessing ${HEADER} failed (${status}):\n${errors}")
endif()
list(GET command 0 compiler)
execute_process(COMMAND "${compiler}" --version OUTPUT_VARIABLE version)
string(SHA256 checksum "${version}${text}")
set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL "${checksum}\n")
    file(WRITE "${OUTPUT}" "${checksum}\n")
endif()
