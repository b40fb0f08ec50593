#!/bin/sh
# Compiler launcher: every compile goes through ccache except the building of
# a precompiled header. GCC writes a different .gch on every run, and a
# cached one handed to a later build was seen to crash the compiler when the
# objects that use it were compiled; a .gch is therefore always built afresh,
# and the objects that include it are still cached (ccache hashes the .gch).
# Usage: compile_launcher.sh CCACHE COMPILER ARGS...
ccache="$1"
shift
for arg in "$@"; do
    case "$arg" in
        *.gch) exec "$@" ;;
    esac
done
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime \
    exec "$ccache" "$@"
