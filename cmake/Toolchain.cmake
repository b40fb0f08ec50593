# Compiler settings shared by every target.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# The "Test" configuration: light optimisation with full debug info; the
# sanitizers come from ORVIK_SANITIZE.
set(CMAKE_CXX_FLAGS_TEST "-O1 -g" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_TEST "-O1 -g" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_TEST "" CACHE STRING "" FORCE)
set(CMAKE_STATIC_LINKER_FLAGS_TEST "" CACHE STRING "" FORCE)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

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
