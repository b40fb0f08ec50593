#pragma once

// One row of the table of global script constants. The name points at a
// static text that lives as long as the program; the table never copies it.
struct _GlobalConstant {
    const char* name = nullptr;
    int value = 0;
};

// Every row, in registration order (core/global_constants_table.cpp, written
// by scripts/gen_global_constants.py).
extern const _GlobalConstant _global_constant_rows[];
extern const int _global_constant_row_count;
