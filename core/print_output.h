#pragma once

// Where reports and printed lines end up. The OS object installs its outputs
// (its loggers) when it is created and removes them when it goes away; while
// none is installed, reports and error lines go to standard error and normal
// lines to standard output, and verbose printing is off.

#include "core/error_macros.h"

struct PrintOutput {
    // Normal and error output of one finished line (the text ends in "\n").
    void (*print)(const char* p_utf8) = nullptr;
    void (*printerr)(const char* p_utf8) = nullptr;
    // A report, handed on with all its parts so that the loggers choose the form.
    void (*print_error)(const char* p_function, const char* p_file, int p_line, const char* p_error,
                        const char* p_message, ErrorHandlerType p_type) = nullptr;
    bool (*is_stdout_verbose)() = nullptr;
};

// The record must stay alive while installed; null restores the standard streams.
void _set_print_output(const PrintOutput* p_output);
const PrintOutput* _get_print_output();
