#include "core/print_string.h"

#include "core/error_macros.h"
#include "core/os/mutex.h"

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
