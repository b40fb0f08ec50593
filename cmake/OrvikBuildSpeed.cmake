# How the tree is compiled quickly: unity batches, precompiled headers and the
# fastest linker at hand. None of it changes what is built.
#
#   -DORVIK_UNITY=OFF   compile every file on its own, exactly as written and
#                       without precompiled headers (to debug one file, or to
#                       check that every file includes what it uses)
#   -DORVIK_PCH=OFF     keep the batches but drop the precompiled headers

option(ORVIK_UNITY "Compile each library and program a batch of files at a time" ON)
option(ORVIK_PCH "Precompile the most included headers (with ORVIK_UNITY)" ON)

# Files per batch: the default for libraries, and for test and benchmark
# programs; orvik_library takes UNITY_BATCH / TEST_UNITY_BATCH per library.
set(ORVIK_UNITY_BATCH 8 CACHE STRING "Files per unity batch of a library")
set(ORVIK_TEST_UNITY_BATCH 8 CACHE STRING "Files per unity batch of a test program")
# A library's tests with more files than this get one program per subfolder.
set(ORVIK_TEST_SPLIT 40 CACHE STRING "Test files above which a library's tests split by folder")

# The core headers nearly every engine file includes.
set(ORVIK_CORE_PCH core/ustring.h core/variant.h core/object.h core/class_db.h)
set(ORVIK_TEST_PCH <gtest/gtest.h> <gmock/gmock.h>)

# orvik_build_fast(target [BATCH n] [PCH headers...] [NO_UNITY files...])
#
# Compiles the target's .cpp files from the source tree BATCH at a time
# (each file in NO_UNITY alone; BATCH 1 keeps every file apart) and
# precompiles PCH (include names:
# core/x.h or <vector>).
#
# The batch files are written here rather than by CMake's own unity build so
# that they include each source by its name from the source root
# (#include "core/array.cpp"), not by its absolute path: the batches are then
# the same in every checkout, which keeps the compiler cache shared between
# clones, and reports still name their file from the source root.
function(orvik_build_fast target)
    cmake_parse_arguments(A "" "BATCH" "PCH;NO_UNITY" ${ARGN})
    if(NOT ORVIK_UNITY)
        return()
    endif()
    if(NOT A_BATCH)
        set(A_BATCH ${ORVIK_UNITY_BATCH})
    endif()

    if(A_BATCH EQUAL 1)
        set(srcs "")
    else()
        get_target_property(srcs ${target} SOURCES)
    endif()
    get_target_property(src_dir ${target} SOURCE_DIR)
    set(batch "")
    set(batches "")
    set(index 0)
    foreach(src IN LISTS srcs)
        get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${src_dir})
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
        string(FIND ${abs} ${PROJECT_BINARY_DIR}/ generated)
        if(NOT abs MATCHES "\\.cpp$" OR rel MATCHES "^\\.\\." OR generated EQUAL 0
           OR abs IN_LIST A_NO_UNITY)
            continue()
        endif()
        list(APPEND batch ${abs})
        list(LENGTH batch count)
        if(count EQUAL A_BATCH)
            orvik_write_batch(${target} ${index} "${batch}" file)
            list(APPEND batches ${file})
            math(EXPR index "${index} + 1")
            set(batch "")
        endif()
    endforeach()
    if(batch)
        orvik_write_batch(${target} ${index} "${batch}" file)
        list(APPEND batches ${file})
    endif()
    target_sources(${target} PRIVATE ${batches})

    if(ORVIK_PCH AND A_PCH)
        # Included by name, not by path, for the same reason as the batches.
        set(headers "")
        foreach(h IN LISTS A_PCH)
            if(h MATCHES "^<")
                list(APPEND headers ${h})
            else()
                list(APPEND headers <${h}>)
            endif()
        endforeach()
        list(REMOVE_DUPLICATES headers)
        target_precompile_headers(${target} PRIVATE ${headers})
    endif()
endfunction()

# Writes batch number `index` of `target` (only when its text changes, so an
# unchanged batch is not recompiled) and takes its files out of the target's
# own compile list.
function(orvik_write_batch target index files out)
    set(text "// Generated: compiles these files of ${target} as one unit.\n")
    foreach(f IN LISTS files)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
        string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    set(path ${CMAKE_CURRENT_BINARY_DIR}/${target}.batches/batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
    set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    set(${out} ${path} PARENT_SCOPE)
endfunction()
