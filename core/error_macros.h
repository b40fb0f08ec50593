#pragma once

// The engine's checks. Each check that fails reports the enclosing function's
// plain name, the source file (relative to the source root), the line, a
// fixed text built from the check's own source text and an optional message,
// then returns, continues, breaks or stops the process as its name says.
// Nothing here throws.

#include <cstdint>

#include "core/typedefs.h"

class String;

// The kind of a report; the same numbers as the loggers' error types.
enum ErrorHandlerType {
    ERR_HANDLER_ERROR = 0,
    ERR_HANDLER_WARNING = 1,
    ERR_HANDLER_SCRIPT = 2,
    ERR_HANDLER_SHADER = 3,
};

typedef void (*ErrorHandlerFunc)(void* p_user_data, const char* p_function, const char* p_file, int p_line,
                                 const char* p_error, const char* p_message, ErrorHandlerType p_type);

// One registration of an error handler. The registrant owns it and keeps it
// alive until it is removed again.
struct ErrorHandlerList {
    ErrorHandlerFunc callback = nullptr;
    void* user_data = nullptr;
    ErrorHandlerList* next = nullptr;
};

// Both take the global lock; adding puts the registration at the front, so
// the most recent handler hears a report first. Removing an unregistered
// record does nothing.
void add_error_handler(ErrorHandlerList* p_handler);
void remove_error_handler(ErrorHandlerList* p_handler);

void _err_print_error(const char* p_function, const char* p_file, int p_line, const char* p_error,
                      ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char* p_function, const char* p_file, int p_line, const String& p_error,
                      ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char* p_function, const char* p_file, int p_line, const char* p_error,
                      const char* p_message, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char* p_function, const char* p_file, int p_line, const String& p_error,
                      const char* p_message, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char* p_function, const char* p_file, int p_line, const char* p_error,
                      const String& p_message, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
void _err_print_error(const char* p_function, const char* p_file, int p_line, const String& p_error,
                      const String& p_message, ErrorHandlerType p_type = ERR_HANDLER_ERROR);

void _err_print_index_error(const char* p_function, const char* p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char* p_index_str, const char* p_size_str,
                            const char* p_message = "", bool p_fatal = false);
void _err_print_index_error(const char* p_function, const char* p_file, int p_line, int64_t p_index,
                            int64_t p_size, const char* p_index_str, const char* p_size_str,
                            const String& p_message, bool p_fatal = false);

void _err_flush_stdout();

// Where a reporting process that can no longer go on stops.
#define GENERATE_TRAP() __builtin_trap()

// Ends a statement-like macro so that it needs its semicolon and nests safely
// under an unbraced if/else.
#define _ERR_END else ((void)0)

// --- Index checks -------------------------------------------------------

#define ERR_FAIL_INDEX(m_index, m_size)                                                                   \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                        \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), \
                               m_msg);                                                                    \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                       \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                            \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), \
                               m_msg);                                                                    \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

// The unsigned forms test only the upper bound.
#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size)                                                          \
    if (unlikely((m_index) >= (m_size))) {                                                                \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)                                              \
    if (unlikely((m_index) >= (m_size))) {                                                                \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_UNSIGNED_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                   \
    if (unlikely((m_index) >= (m_size))) {                                                                \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), \
                               m_msg);                                                                    \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

#define CRASH_BAD_INDEX(m_index, m_size)                                                                  \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), \
                               "", true);                                                                 \
        _err_flush_stdout();                                                                              \
        GENERATE_TRAP();                                                                                  \
    }                                                                                                     \
    _ERR_END

#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                       \
    if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), \
                               m_msg, true);                                                              \
        _err_flush_stdout();                                                                              \
        GENERATE_TRAP();                                                                                  \
    }                                                                                                     \
    _ERR_END

#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size)                                                         \
    if (unlikely((m_index) >= (m_size))) {                                                                \
        _err_print_index_error(__FUNCTION__, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), \
                               "", true);                                                                 \
        _err_flush_stdout();                                                                              \
        GENERATE_TRAP();                                                                                  \
    }                                                                                                     \
    _ERR_END

// --- Null parameters ----------------------------------------------------

#define ERR_FAIL_NULL(m_param)                                                                            \
    if (unlikely(!(m_param))) {                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.");   \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                 \
    if (unlikely(!(m_param))) {                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                                \
    if (unlikely(!(m_param))) {                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.");   \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                     \
    if (unlikely(!(m_param))) {                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

// --- Conditions ---------------------------------------------------------

#define ERR_FAIL_COND(m_cond)                                                                             \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.");    \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                  \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                 \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__,                                                \
                         "Condition \"" _STR(m_cond) "\" is true. Returned: " _STR(m_retval));            \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                      \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__,                                                \
                         "Condition \"" _STR(m_cond) "\" is true. Returned: " _STR(m_retval), m_msg);     \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

#define ERR_CONTINUE(m_cond)                                                                              \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
        continue;                                                                                         \
    }                                                                                                     \
    _ERR_END

#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                   \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", \
                         m_msg);                                                                          \
        continue;                                                                                         \
    }                                                                                                     \
    _ERR_END

#define ERR_BREAK(m_cond)                                                                                 \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking."); \
        break;                                                                                            \
    }                                                                                                     \
    _ERR_END

#define ERR_BREAK_MSG(m_cond, m_msg)                                                                      \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", \
                         m_msg);                                                                          \
        break;                                                                                            \
    }                                                                                                     \
    _ERR_END

#define CRASH_COND(m_cond)                                                                                \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true."); \
        _err_flush_stdout();                                                                              \
        GENERATE_TRAP();                                                                                  \
    }                                                                                                     \
    _ERR_END

#define CRASH_COND_MSG(m_cond, m_msg)                                                                     \
    if (unlikely(m_cond)) {                                                                               \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", \
                         m_msg);                                                                          \
        _err_flush_stdout();                                                                              \
        GENERATE_TRAP();                                                                                  \
    }                                                                                                     \
    _ERR_END

// --- Failures -----------------------------------------------------------

#define ERR_FAIL()                                                                                        \
    if (true) {                                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Method failed.");                             \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_MSG(m_msg)                                                                               \
    if (true) {                                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Method failed.", m_msg);                      \
        return;                                                                                           \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_V(m_retval)                                                                              \
    if (true) {                                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Method failed. Returning: " _STR(m_retval));  \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                   \
    if (true) {                                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Method failed. Returning: " _STR(m_retval), m_msg); \
        return m_retval;                                                                                  \
    }                                                                                                     \
    _ERR_END

#define CRASH_NOW()                                                                                       \
    if (true) {                                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "FATAL: Method failed.");                      \
        _err_flush_stdout();                                                                              \
        GENERATE_TRAP();                                                                                  \
    }                                                                                                     \
    _ERR_END

#define CRASH_NOW_MSG(m_msg)                                                                              \
    if (true) {                                                                                           \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "FATAL: Method failed.", m_msg);               \
        _err_flush_stdout();                                                                              \
        GENERATE_TRAP();                                                                                  \
    }                                                                                                     \
    _ERR_END

// --- Plain reports --------------------------------------------------------

#define ERR_PRINT(m_msg) _err_print_error(__FUNCTION__, __FILE__, __LINE__, m_msg)

#define ERR_PRINT_ONCE(m_msg)                                                                             \
    if (true) {                                                                                           \
        static bool first_print = true;                                                                   \
        if (first_print) {                                                                                \
            _err_print_error(__FUNCTION__, __FILE__, __LINE__, m_msg);                                    \
            first_print = false;                                                                          \
        }                                                                                                 \
    }                                                                                                     \
    _ERR_END

#define WARN_PRINT(m_msg) _err_print_error(__FUNCTION__, __FILE__, __LINE__, m_msg, ERR_HANDLER_WARNING)

#define WARN_PRINT_ONCE(m_msg)                                                                            \
    if (true) {                                                                                           \
        static bool first_print = true;                                                                   \
        if (first_print) {                                                                                \
            _err_print_error(__FUNCTION__, __FILE__, __LINE__, m_msg, ERR_HANDLER_WARNING);               \
            first_print = false;                                                                          \
        }                                                                                                 \
    }                                                                                                     \
    _ERR_END

#define WARN_DEPRECATED_MSG(m_msg)                                                                        \
    if (true) {                                                                                           \
        static bool warning_shown = false;                                                                \
        if (!warning_shown) {                                                                             \
            _err_print_error(__FUNCTION__, __FILE__, __LINE__,                                            \
                             "This method has been deprecated and will be removed in the future.", m_msg, \
                             ERR_HANDLER_WARNING);                                                        \
            warning_shown = true;                                                                         \
        }                                                                                                 \
    }                                                                                                     \
    _ERR_END

#define WARN_DEPRECATED WARN_DEPRECATED_MSG("")
