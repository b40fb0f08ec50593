#include "core/io/logger.h"

#include <cstdio>

#include "core/error_macros.h"
#include "core/os/dir_access.h"
#include "core/os/file_access.h"
#include "core/os/memory.h"
#include "core/os/time.h"
#include "core/print_string.h"
#include "core/set.h"

bool Logger::_flush_stdout_on_print = true;

bool Logger::should_log(bool p_err) {
    return p_err ? _print_error_enabled : _print_line_enabled;
}

void Logger::set_flush_stdout_on_print(bool value) {
    _flush_stdout_on_print = value;
}

void Logger::log_error(const char* p_function, const char* p_file, int p_line, const char* p_code,
                       const char* p_rationale, ErrorType p_type) {
    if (!should_log(true)) return;

    const char* err_type = "ERROR";
    switch (p_type) {
    case ERR_ERROR:
        err_type = "ERROR";
        break;
    case ERR_WARNING:
        err_type = "WARNING";
        break;
    case ERR_SCRIPT:
        err_type = "SCRIPT ERROR";
        break;
    case ERR_SHADER:
        err_type = "SHADER ERROR";
        break;
    default:
        ERR_PRINT("Unknown error type");
        break;
    }

    const char* err_details = (p_rationale && p_rationale[0]) ? p_rationale : p_code;
    logf_error("%s: %s\n", err_type, err_details);
    logf_error("   at: %s (%s:%i) - %s\n", p_function, p_file, p_line, p_code);
}

void Logger::logf(const char* p_format, ...) {
    if (!should_log(false)) return;
    va_list argp;
    va_start(argp, p_format);
    logv(p_format, argp, false);
    va_end(argp);
}

void Logger::logf_error(const char* p_format, ...) {
    if (!should_log(true)) return;
    va_list argp;
    va_start(argp, p_format);
    logv(p_format, argp, true);
    va_end(argp);
}

// --- StdLogger -------------------------------------------------------------

void StdLogger::logv(const char* p_format, va_list p_list, bool p_err) {
    if (!should_log(p_err)) return;
    if (p_err) {
        vfprintf(stderr, p_format, p_list);
    } else {
        vprintf(p_format, p_list);
        if (_flush_stdout_on_print) fflush(stdout);
    }
}

// --- RotatedFileLogger -----------------------------------------------------

// Bytes of the stack buffer that most lines fit in; longer ones allocate.
static constexpr int LOG_STACK_BUFFER = 512;
// "YYYY-MM-DDTHH.MM.SS": the timestamp that rotation puts in a backup's name.
static constexpr int BACKUP_STAMP_LENGTH = 19;

RotatedFileLogger::RotatedFileLogger(const String& p_base_path, int p_max_files)
    : base_path(p_base_path.simplify_path()), max_files(p_max_files > 0 ? p_max_files : 1) {
    rotate_file();
}

RotatedFileLogger::~RotatedFileLogger() {
    close_file();
}

void RotatedFileLogger::close_file() {
    if (file) {
        memdelete(file);
        file = nullptr;
    }
}

static bool is_name_digit(CharType c) {
    return c >= '0' && c <= '9';
}

bool RotatedFileLogger::is_backup_name(const String& p_file) const {
    const String log_name = base_path.get_file();
    const String prefix = log_name.get_basename();
    const String extension = base_path.get_extension();
    const String suffix = extension.empty() ? String() : "." + extension;

    if (p_file == log_name) return false;
    if (p_file.length() != prefix.length() + BACKUP_STAMP_LENGTH + suffix.length()) return false;
    if (!p_file.begins_with(prefix) || !p_file.ends_with(suffix)) return false;

    static const char pattern[] = "0000-00-00T00.00.00";
    const String stamp = p_file.substr(prefix.length(), BACKUP_STAMP_LENGTH);
    for (int i = 0; i < BACKUP_STAMP_LENGTH; i++) {
        const CharType c = stamp[i];
        if (pattern[i] == '0' ? !is_name_digit(c) : c != CharType(pattern[i])) return false;
    }
    return true;
}

void RotatedFileLogger::clear_old_backups() {
    const int max_backups = max_files - 1; // the current log is one of the files

    DirAccess* da = DirAccess::open(base_path.get_base_dir());
    if (!da) return;

    // Only names that rotation itself makes are backups: a user's file that
    // merely shares the log's prefix and extension is never touched.
    Set<String> backups;
    da->list_dir_begin();
    for (String f = da->get_next(); !f.empty(); f = da->get_next()) {
        if (!da->current_is_dir() && is_backup_name(f)) backups.insert(f);
    }
    da->list_dir_end();

    int to_delete = backups.size() - max_backups;
    for (Set<String>::Element* e = backups.front(); e && to_delete > 0; e = e->next(), to_delete--) {
        da->remove(e->get());
    }
    memdelete(da);
}

void RotatedFileLogger::rotate_file() {
    close_file();

    if (FileAccess::exists(base_path)) {
        if (max_files > 1) {
            String timestamp = Time::get_singleton()->get_datetime_string_from_system().replace(":", ".");
            String backup_name = base_path.get_basename() + timestamp;
            if (!base_path.get_extension().empty()) backup_name += "." + base_path.get_extension();

            DirAccess* da = DirAccess::open(base_path.get_base_dir());
            if (da) {
                da->copy(base_path, backup_name);
                memdelete(da);
            }
            clear_old_backups();
        }
    } else {
        DirAccess* da = DirAccess::create(DirAccess::ACCESS_USERDATA);
        if (da) {
            da->make_dir_recursive(base_path.get_base_dir());
            memdelete(da);
        }
    }

    file = FileAccess::open(base_path, FileAccess::WRITE);
}

void RotatedFileLogger::logv(const char* p_format, va_list p_list, bool p_err) {
    if (!should_log(p_err) || !file) return;

    char buf[LOG_STACK_BUFFER];
    va_list list_copy;
    va_copy(list_copy, p_list);
    int len = vsnprintf(buf, LOG_STACK_BUFFER, p_format, p_list);
    if (len < 0) {
        va_end(list_copy);
        return;
    }
    if (len >= LOG_STACK_BUFFER) {
        char* buf_alloc = static_cast<char*>(Memory::alloc_static(size_t(len) + 1));
        if (buf_alloc) {
            vsnprintf(buf_alloc, size_t(len) + 1, p_format, list_copy);
            file->store_buffer(reinterpret_cast<const uint8_t*>(buf_alloc), uint64_t(len));
            Memory::free_static(buf_alloc);
        }
    } else {
        file->store_buffer(reinterpret_cast<const uint8_t*>(buf), uint64_t(len));
    }
    va_end(list_copy);

    if (p_err || _flush_stdout_on_print) file->flush();
}

// --- CompositeLogger -------------------------------------------------------

CompositeLogger::CompositeLogger(Vector<Logger*> p_loggers) : loggers(p_loggers) {}

void CompositeLogger::logv(const char* p_format, va_list p_list, bool p_err) {
    if (!should_log(p_err)) return;
    for (int i = 0; i < loggers.size(); ++i) {
        va_list list_copy;
        va_copy(list_copy, p_list);
        loggers.get(i)->logv(p_format, list_copy, p_err);
        va_end(list_copy);
    }
}

void CompositeLogger::log_error(const char* p_function, const char* p_file, int p_line, const char* p_code,
                                const char* p_rationale, ErrorType p_type) {
    if (!should_log(true)) return;
    for (int i = 0; i < loggers.size(); ++i) {
        loggers.get(i)->log_error(p_function, p_file, p_line, p_code, p_rationale, p_type);
    }
}

void CompositeLogger::add_logger(Logger* p_logger) {
    loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
    for (int i = 0; i < loggers.size(); ++i) memdelete(loggers.get(i));
}
