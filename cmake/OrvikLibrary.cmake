# orvik_library(NAME name [DEPS targets...] [EXCLUDE files...]
#               [TEST_DEPS targets...] [BENCH_DEPS targets...]
#               [UNITY_BATCH n] [TEST_UNITY_BATCH n] [NO_UNITY files...]
#               [PCH headers...])
#
# One static library per folder of the source tree, made of every .cpp/.c
# below the calling folder. Its tests live in the mirrored folder under
# tests/ and become one executable, test_<name> (a large test folder gives
# each of its subfolders an executable of its own, test_<name>_<subfolder>);
# its benchmarks live in the mirrored folder under bench/ and become
# bench_<name>.
#
# Build speed (see cmake/OrvikBuildSpeed.cmake): the library, its tests and
# its benchmarks are compiled UNITY_BATCH / TEST_UNITY_BATCH files at a time;
# NO_UNITY names files (relative to the calling folder or to the mirrored test
# folder) that must be compiled on their own. PCH lists the headers to
# precompile for the library and its tests, as include names
# (core/ustring.h or <vector>); a library that uses the core precompiles the
# core's most included headers unless it gives PCH.
function(orvik_library)
    cmake_parse_arguments(A "" "NAME;UNITY_BATCH;TEST_UNITY_BATCH"
        "DEPS;EXCLUDE;TEST_DEPS;BENCH_DEPS;NO_UNITY;PCH" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(ex IN LISTS A_EXCLUDE)
        list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()

    if(NOT DEFINED A_UNITY_BATCH)
        set(A_UNITY_BATCH ${ORVIK_UNITY_BATCH})
    endif()
    if(NOT DEFINED A_TEST_UNITY_BATCH)
        set(A_TEST_UNITY_BATCH ${ORVIK_TEST_UNITY_BATCH})
    endif()
    if(NOT A_PCH AND (A_NAME STREQUAL "core" OR "core" IN_LIST A_DEPS))
        set(A_PCH ${ORVIK_CORE_PCH})
    endif()
    set(no_unity "")
    foreach(f IN LISTS A_NO_UNITY)
        list(APPEND no_unity ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()

    if(srcs)
        add_library(${A_NAME} STATIC ${srcs})
        target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
        target_compile_options(${A_NAME} PRIVATE ${ORVIK_WARNINGS})
        orvik_build_fast(${A_NAME} BATCH ${A_UNITY_BATCH} PCH ${A_PCH} NO_UNITY ${no_unity})
    else()
        add_library(${A_NAME} INTERFACE)
        target_include_directories(${A_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVIK_LIBRARIES ${A_NAME})

    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(ORVIK_TESTS)
        set(test_no_unity "")
        foreach(f IN LISTS A_NO_UNITY)
            list(APPEND test_no_unity ${PROJECT_SOURCE_DIR}/tests/${rel}/${f})
        endforeach()
        orvik_tests_for(${A_NAME} ${rel} "${A_TEST_DEPS}" ${A_TEST_UNITY_BATCH}
            "${A_PCH}" "${test_no_unity}")
        orvik_bench_for(${A_NAME} ${rel} "${A_BENCH_DEPS}" ${A_TEST_UNITY_BATCH} "${A_PCH}")
    endif()
endfunction()

# The tests of one library. Up to ORVIK_TEST_SPLIT files make one executable;
# above it, each subfolder of the test folder becomes its own executable, so a
# change to one folder's tests relinks only that program.
function(orvik_tests_for name rel test_deps batch pch no_unity)
    set(dir ${PROJECT_SOURCE_DIR}/tests/${rel})
    file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT tsrcs)
        return()
    endif()
    list(LENGTH tsrcs count)
    if(count LESS_EQUAL ORVIK_TEST_SPLIT)
        orvik_test_executable(test_${name} ${name} "${tsrcs}" "${test_deps}" ${batch}
            "${pch}" "${no_unity}")
        return()
    endif()
    file(GLOB top CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB subs LIST_DIRECTORIES true ${dir}/*)
    # Files every program of the library needs (for example the sanitizer
    # options of its test binary) are named *_options.cpp at the top.
    file(GLOB shared CONFIGURE_DEPENDS ${dir}/*_options.cpp)
    if(top)
        orvik_test_executable(test_${name} ${name} "${top}" "${test_deps}" ${batch}
            "${pch}" "${no_unity}")
    endif()
    foreach(sub IN LISTS subs)
        if(NOT IS_DIRECTORY ${sub})
            continue()
        endif()
        file(GLOB_RECURSE ssrcs CONFIGURE_DEPENDS ${sub}/*.cpp)
        if(NOT ssrcs)
            continue()
        endif()
        get_filename_component(leaf ${sub} NAME)
        orvik_test_executable(test_${name}_${leaf} ${name} "${ssrcs};${shared}" "${test_deps}"
            ${batch} "${pch}" "${no_unity}")
    endforeach()
endfunction()

function(orvik_test_executable target name srcs test_deps batch pch no_unity)
    add_executable(${target} ${srcs})
    target_link_libraries(${target} PRIVATE ${name} orvik_test_support ${test_deps}
        GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_options(${target} PRIVATE ${ORVIK_WARNINGS} $<$<CONFIG:Test>:${ORVIK_TEST_PROGRAM_OPT}>)
    orvik_build_fast(${target} BATCH ${batch} PCH ${ORVIK_TEST_PCH} ${pch} NO_UNITY ${no_unity})
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES LABELS "unit;${name}")
endfunction()

# Benchmarks are built with the tests and run once, very briefly, by ctest so
# that they cannot rot; real measurements come from scripts/bench (release).
function(orvik_bench_for name rel bench_deps batch pch)
    file(GLOB_RECURSE bsrcs CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/bench/${rel}/*.cpp)
    if(NOT bsrcs)
        return()
    endif()
    add_executable(bench_${name} ${bsrcs})
    target_link_libraries(bench_${name} PRIVATE ${name} ${bench_deps} benchmark::benchmark benchmark::benchmark_main)
    target_compile_options(bench_${name} PRIVATE $<$<CONFIG:Test>:${ORVIK_TEST_PROGRAM_OPT}>)
    orvik_build_fast(bench_${name} BATCH ${batch} PCH <benchmark/benchmark.h> ${pch})
    # All benchmark programs side by side at the build root, where scripts/bench runs them.
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    # One smoke run per benchmark source file, filtered to the benchmarks it
    # defines: the runs share the test jobs and each stays well inside the
    # per-test time limit on a small or busy machine.
    foreach(bsrc ${bsrcs})
        file(STRINGS ${bsrc} defs REGEX "^BENCHMARK(_TEMPLATE)?\\([A-Za-z0-9_]+")
        if(NOT defs)
            continue()
        endif()
        set(names "")
        foreach(def ${defs})
            # A ';' in a line splits it into list items: keep only the heads.
            if(def MATCHES "^BENCHMARK(_TEMPLATE)?\\(([A-Za-z0-9_]+)")
                list(APPEND names ${CMAKE_MATCH_2})
            endif()
        endforeach()
        list(REMOVE_DUPLICATES names)
        list(JOIN names "|" alternatives)
        file(RELATIVE_PATH brel ${PROJECT_SOURCE_DIR}/bench/${rel} ${bsrc})
        string(REGEX REPLACE "\\.cpp$" "" brel "${brel}")
        string(REPLACE "/" "." brel "${brel}")
        add_test(NAME bench.${name}.${brel}
            COMMAND bench_${name} --benchmark_min_time=0.001 "--benchmark_filter=^(${alternatives})([/<]|$)"
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
        set_tests_properties(bench.${name}.${brel} PROPERTIES LABELS "bench")
    endforeach()
endfunction()
