#pragma once

// Where printed lines and error reports end: the standard streams, a rotated
// log file, or a list of other loggers.

#include <cstdarg>

#include "core/typedefs.h"
#include "core/ustring.h"
#include "core/vector.h"

class FileAccess;

class Logger {
protected:
    static bool should_log(bool p_err);
    static bool _flush_stdout_on_print;

public:
    enum ErrorType {
        ERR_ERROR,
        ERR_WARNING,
        ERR_SCRIPT,
        ERR_SHADER,
    };

    static void set_flush_stdout_on_print(bool value);

    virtual void logv(const char* p_format, va_list p_list, bool p_err) = 0;
    virtual void log_error(const char* p_function, const char* p_file, int p_line, const char* p_code,
                           const char* p_rationale, ErrorType p_type = ERR_ERROR);

    void logf(const char* p_format, ...) __attribute__((format(printf, 2, 3)));
    void logf_error(const char* p_format, ...) __attribute__((format(printf, 2, 3)));

    virtual ~Logger() = default;
};

// Normal lines to standard output, error lines to standard error.
class StdLogger : public Logger {
public:
    void logv(const char* p_format, va_list p_list, bool p_err) override;
};

// Writes to one log file, rotated once when the logger is made: the previous
// log is kept as a timestamped backup beside it, and only the newest
// backups up to the maximum stay.
class RotatedFileLogger : public Logger {
    String base_path;
    int max_files;
    FileAccess* file = nullptr;

    void rotate_file();
    void close_file();
    void clear_old_backups();

public:
    // Whether a file name is one that rotation itself makes for this log:
    // the log's name without its extension, a timestamp
    // "YYYY-MM-DDTHH.MM.SS", then the log's extension.
    bool is_backup_name(const String& p_file) const;

    RotatedFileLogger(const String& p_base_path, int p_max_files = 10);
    ~RotatedFileLogger() override;

    void logv(const char* p_format, va_list p_list, bool p_err) override;
};

// Forwards to every held logger in order; owns them.
class CompositeLogger : public Logger {
    Vector<Logger*> loggers;

public:
    explicit CompositeLogger(Vector<Logger*> p_loggers);
    ~CompositeLogger() override;

    void logv(const char* p_format, va_list p_list, bool p_err) override;
    void log_error(const char* p_function, const char* p_file, int p_line, const char* p_code,
                   const char* p_rationale, ErrorType p_type = ERR_ERROR) override;

    void add_logger(Logger* p_logger);
};
