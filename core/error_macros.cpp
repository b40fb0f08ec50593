#include "core/error_macros.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/os/mutex.h"
#include "core/print_output.h"
#include "core/ustring.h"

static ErrorHandlerList* error_handler_list = nullptr;
static std::atomic<const PrintOutput*> print_output{nullptr};

void _set_print_output(const PrintOutput* p_output) { print_output.store(p_output); }
const PrintOutput* _get_print_output() { return print_output.load(); }

void add_error_handler(ErrorHandlerList* p_handler) {
    _global_lock();
    p_handler->next = error_handler_list;
    error_handler_list = p_handler;
    _global_unlock();
}

void remove_error_handler(ErrorHandlerList* p_handler) {
    _global_lock();
    ErrorHandlerList* prev = nullptr;
    ErrorHandlerList* l = error_handler_list;
    while (l && l != p_handler) {
        prev = l;
        l = l->next;
    }
    if (l) {
        if (prev) {
            prev->next = l->next;
        } else {
            error_handler_list = l->next;
        }
    }
    _global_unlock();
}

// Reports name files relative to the source root. The build maps absolute
// paths there already; a compiler cache may instead hand the compiler paths
// relative to the build directory, whose leading "../" steps are dropped here.
static const char* source_relative(const char* p_file) {
    if (!p_file) return "";
    while (p_file[0] == '.' && p_file[1] == '.' && p_file[2] == '/') p_file += 3;
    while (p_file[0] == '.' && p_file[1] == '/') p_file += 2;
    return p_file;
}

void _err_print_error(const char* p_function, const char* p_file, int p_line, const char* p_error,
                      const char* p_message, ErrorHandlerType p_type) {
    p_file = source_relative(p_file);
    const PrintOutput* out = print_output.load();
    if (out && out->print_error) {
        out->print_error(p_function, p_file, p_line, p_error, p_message, p_type);
    } else {
        // The message, when there is one, says more to a reader than the check's source text.
        const char* first = (p_message && p_message[0]) ? p_message : p_error;
        fprintf(stderr, "ERROR: %s\n   at: %s (%s:%i)\n", first, p_function, p_file, p_line);
    }

    _global_lock();
    for (ErrorHandlerList* l = error_handler_list; l; l = l->next) {
        l->callback(l->user_data, p_function, p_file, p_line, p_error, p_message, p_type);
    }
    _global_unlock();
}

void _err_print_error(const char* p_function, const char* p_file, int p_line, const char* p_error,
                      ErrorHandlerType p_type) {
    _err_print_error(p_function, p_file, p_line, p_error, "", p_type);
}

void _err_print_index_error(const char* p_function, const char* p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char* p_index_str, const char* p_size_str,
                            const char* p_message, bool p_fatal) {
    char numbers[2][24];
    snprintf(numbers[0], sizeof(numbers[0]), "%" PRId64, p_index);
    snprintf(numbers[1], sizeof(numbers[1]), "%" PRId64, p_size);
    std::string text = p_fatal ? "FATAL: " : "";
    text += "Index ";
    text += p_index_str;
    text += " = ";
    text += numbers[0];
    text += " is out of bounds (";
    text += p_size_str;
    text += " = ";
    text += numbers[1];
    text += ").";
    _err_print_error(p_function, p_file, p_line, text.c_str(), p_message, ERR_HANDLER_ERROR);
}

void _err_print_error(const char* p_function, const char* p_file, int p_line, const String& p_error,
                      ErrorHandlerType p_type) {
    _err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), "", p_type);
}

void _err_print_error(const char* p_function, const char* p_file, int p_line, const String& p_error,
                      const char* p_message, ErrorHandlerType p_type) {
    _err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), p_message, p_type);
}

void _err_print_error(const char* p_function, const char* p_file, int p_line, const char* p_error,
                      const String& p_message, ErrorHandlerType p_type) {
    _err_print_error(p_function, p_file, p_line, p_error, p_message.utf8().get_data(), p_type);
}

void _err_print_error(const char* p_function, const char* p_file, int p_line, const String& p_error,
                      const String& p_message, ErrorHandlerType p_type) {
    _err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), p_message.utf8().get_data(), p_type);
}

void _err_print_index_error(const char* p_function, const char* p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char* p_index_str, const char* p_size_str,
                            const String& p_message, bool p_fatal) {
    _err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str,
                           p_message.utf8().get_data(), p_fatal);
}

void _err_flush_stdout() { fflush(stdout); }
