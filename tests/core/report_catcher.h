#pragma once

// Collects the engine's error reports during a test: registers an error
// handler for its lifetime and keeps every report it hears.

#include <string>
#include <vector>

#include "core/error_macros.h"

namespace orvik::test {

struct Report {
    std::string function;
    std::string file;
    int line = 0;
    std::string error;
    std::string message;
    ErrorHandlerType type = ERR_HANDLER_ERROR;
};

class ReportCatcher {
public:
    ReportCatcher() {
        handler.callback = &ReportCatcher::on_report;
        handler.user_data = this;
        add_error_handler(&handler);
    }
    ~ReportCatcher() { remove_error_handler(&handler); }
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    const std::vector<Report>& reports() const { return list; }
    size_t count() const { return list.size(); }
    const Report& last() const { return list.back(); }
    void clear() { list.clear(); }
    bool has_error(const std::string& p_error) const {
        for (const Report& r : list)
            if (r.error == p_error) return true;
        return false;
    }
    // In the message or, for reports made of a text alone, in the error.
    bool mentions(const std::string& p_part) const {
        for (const Report& r : list)
            if (r.message.find(p_part) != std::string::npos || r.error.find(p_part) != std::string::npos) return true;
        return false;
    }
    bool has_message_containing(const std::string& p_part) const {
        for (const Report& r : list)
            if (r.message.find(p_part) != std::string::npos) return true;
        return false;
    }

private:
    static void on_report(void* p_self, const char* p_function, const char* p_file, int p_line,
                          const char* p_error, const char* p_message, ErrorHandlerType p_type) {
        static_cast<ReportCatcher*>(p_self)->list.push_back({p_function, p_file, p_line, p_error, p_message, p_type});
    }

    ErrorHandlerList handler;
    std::vector<Report> list;
};

} // namespace orvik::test
