# orvik_library(NAME name [DEPS targets...] [EXCLUDE files...]
#               [TEST_DEPS targets...] [BENCH_DEPS targets...])
#
# One static library per folder of the source tree, made of every .cpp/.c
# below the calling folder. Its tests live in the mirrored folder under
# tests/ and become one executable, test_<name>; its benchmarks live in the
# mirrored folder under bench/ and become bench_<name>.
function(orvik_library)
    cmake_parse_arguments(A "" "NAME" "DEPS;EXCLUDE;TEST_DEPS;BENCH_DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(ex IN LISTS A_EXCLUDE)
        list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()

    if(srcs)
        add_library(${A_NAME} STATIC ${srcs})
        target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
        target_compile_options(${A_NAME} PRIVATE ${ORVIK_WARNINGS})
    else()
        add_library(${A_NAME} INTERFACE)
        target_include_directories(${A_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${A_NAME} INTERFACE ${A_DEPS})
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVIK_LIBRARIES ${A_NAME})

    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(ORVIK_TESTS)
        orvik_tests_for(${A_NAME} ${rel} "${A_TEST_DEPS}")
        orvik_bench_for(${A_NAME} ${rel} "${A_BENCH_DEPS}")
    endif()
endfunction()

function(orvik_tests_for name rel test_deps)
    file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/tests/${rel}/*.cpp)
    if(NOT tsrcs)
        return()
    endif()
    add_executable(test_${name} ${tsrcs})
    target_link_libraries(test_${name} PRIVATE ${name} orvik_test_support ${test_deps}
        GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_options(test_${name} PRIVATE ${ORVIK_WARNINGS})
    target_compile_definitions(test_${name} PRIVATE
        ORVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        ORVIK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    include(GoogleTest)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        PROPERTIES LABELS "unit;${name}")
endfunction()

# Benchmarks are built with the tests and run once, very briefly, by ctest so
# that they cannot rot; real measurements come from scripts/bench (release).
function(orvik_bench_for name rel bench_deps)
    file(GLOB_RECURSE bsrcs CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/bench/${rel}/*.cpp)
    if(NOT bsrcs)
        return()
    endif()
    add_executable(bench_${name} ${bsrcs})
    target_link_libraries(bench_${name} PRIVATE ${name} ${bench_deps} benchmark::benchmark benchmark::benchmark_main)
    # All benchmark programs side by side at the build root, where scripts/bench runs them.
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    add_test(NAME bench.${name} COMMAND bench_${name} --benchmark_min_time=0.001
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(bench.${name} PROPERTIES LABELS "bench")
endfunction()
