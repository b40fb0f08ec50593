# Writes the source revision into a header for core/version.cpp, rewriting
# it only when the revision changed so that nothing else rebuilds.
# Run as: cmake -DSOURCE_DIR=... -DOUT=... -P WriteVersionHash.cmake
execute_process(COMMAND git rev-parse HEAD
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR NOT hash MATCHES "^[0-9a-f]+$")
    set(hash "")
endif()
set(text "#pragma once\n#define ORVIK_VERSION_HASH \"${hash}\"\n")
if(EXISTS ${OUT})
    file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
    file(WRITE ${OUT} "${text}")
endif()
