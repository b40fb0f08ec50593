#pragma once

// Printing lines of text to the OS object's outputs and to every registered
// print handler (how the remote debugger hears what the engine prints).

#include "core/typedefs.h"

class String;

typedef void (*PrintHandlerFunc)(void* p_user_data, const String& p_string, bool p_error);

// One registration of a print handler, owned by the registrant, which keeps
// it alive until it is removed.
struct PrintHandlerList {
    PrintHandlerFunc callback = nullptr;
    void* user_data = nullptr;
    PrintHandlerList* next = nullptr;
};

// Gate normal output (print_line and the loggers' normal messages) and error
// output (print_error and the loggers' error reports). Both start true.
extern bool _print_line_enabled;
extern bool _print_error_enabled;

void add_print_handler(PrintHandlerList* p_handler);
void remove_print_handler(PrintHandlerList* p_handler);

void print_line(const String& p_string);
void print_error(const String& p_string);
// print_line, but only while the OS object runs verbose.
void print_verbose(const String& p_string);
