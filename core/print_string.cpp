#include "core/print_string.h"

#include "core/error_macros.h"
#include "core/os/mutex.h"
#include "core/print_output.h"
#include "core/ustring.h"

#include <cstdio>

bool _print_line_enabled = true;
bool _print_error_enabled = true;

static PrintHandlerList* print_handler_list = nullptr;

void add_print_handler(PrintHandlerList* p_handler) {
    _global_lock();
    p_handler->next = print_handler_list;
    print_handler_list = p_handler;
    _global_unlock();
}

void remove_print_handler(PrintHandlerList* p_handler) {
    _global_lock();
    PrintHandlerList* prev = nullptr;
    PrintHandlerList* l = print_handler_list;
    while (l && l != p_handler) {
        prev = l;
        l = l->next;
    }
    if (l == nullptr) {
        // Report outside the lock's scope of the list walk; the report takes it again.
        _global_unlock();
        ERR_FAIL_COND(l == nullptr);
    }
    if (prev) {
        prev->next = l->next;
    } else {
        print_handler_list = l->next;
    }
    _global_unlock();
}

// Calls every print handler, newest first, under the global lock.
static void call_print_handlers(const String& p_string, bool p_error) {
    _global_lock();
    for (PrintHandlerList* l = print_handler_list; l; l = l->next) l->callback(l->user_data, p_string, p_error);
    _global_unlock();
}

void print_line(const String& p_string) {
    if (!_print_line_enabled) return;
    const PrintOutput* out = _get_print_output();
    if (out && out->print) {
        String line = p_string + "\n";
        out->print(line.utf8().get_data());
    } else {
        fprintf(stdout, "%s\n", p_string.utf8().get_data());
    }
    call_print_handlers(p_string, false);
}

void print_error(const String& p_string) {
    if (!_print_error_enabled) return;
    const PrintOutput* out = _get_print_output();
    if (out && out->printerr) {
        String line = p_string + "\n";
        out->printerr(line.utf8().get_data());
    } else {
        fprintf(stderr, "%s\n", p_string.utf8().get_data());
    }
    call_print_handlers(p_string, true);
}

void print_verbose(const String& p_string) {
    const PrintOutput* out = _get_print_output();
    if (out && out->is_stdout_verbose && out->is_stdout_verbose()) print_line(p_string);
}
