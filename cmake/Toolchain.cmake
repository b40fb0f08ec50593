# Compiler settings shared by every target.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# The "Test" configuration: light optimisation with the sanitizers from
# ORVIK_SANITIZE. -g1 keeps the line tables and inlined frames that sanitizer
# reports need (file:line of every frame) but leaves out types and locals,
# which makes objects and links several times smaller; configure with
# -DORVIK_TEST_DEBUG=-g to step through the code in a debugger.
set(ORVIK_TEST_DEBUG "-g1" CACHE STRING "Debug information of the test configuration")
set(CMAKE_CXX_FLAGS_TEST "-O1 ${ORVIK_TEST_DEBUG}" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_TEST "-O1 ${ORVIK_TEST_DEBUG}" CACHE STRING "" FORCE)
# The test, benchmark and fuzz programs' own files: -Og compiles in half the
# time of -O1 under the sanitizers; the code under test keeps -O1.
set(ORVIK_TEST_PROGRAM_OPT "-Og" CACHE STRING "Optimisation of test programs' own files (Test configuration)")
set(CMAKE_EXE_LINKER_FLAGS_TEST "" CACHE STRING "" FORCE)
set(CMAKE_STATIC_LINKER_FLAGS_TEST "" CACHE STRING "" FORCE)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # Objects that use a precompiled header are cacheable once ccache may
    # ignore time stamps (contents are still hashed); the header itself is
    # always precompiled afresh (see the launcher).
    set(launcher sh ${CMAKE_CURRENT_LIST_DIR}/compile_launcher.sh ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# The fastest linker at hand: mold, then lld, then the system's.
foreach(ld mold lld)
    find_program(ORVIK_LD_${ld} ld.${ld})
    if(ORVIK_LD_${ld})
        add_link_options(-fuse-ld=${ld})
        break()
    endif()
endforeach()

# Many results are fixed to the bit: no contraction of a*b+c into FMA, no
# fast-math, and the baseline x86-64 instruction set.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(ORVIK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ORVIK_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for the project's own code (applied per target).
set(ORVIK_WARNINGS -Wall -Wextra)
