#pragma once

// The part of the OS object common to Unix-like systems: core set-up, clocks
// and the calendar, sleeping, child processes, the environment, dynamic
// libraries, paths, the locale and the coloured terminal logger. Abstract:
// the desktop layer supplies the window and the main loop.

#include "core/io/logger.h"
#include "core/os/os.h"

class OS_Unix : public OS {
public:
    void initialize_core() override;
    void finalize_core() override;

    void alert(const String& p_alert, const String& p_title = "ALERT!") override;
    String get_stdin_string(bool p_block) override;

    Error open_dynamic_library(const String p_path, void*& p_library_handle,
                               bool p_also_set_library_path = false) override;
    Error close_dynamic_library(void* p_library_handle) override;
    Error get_dynamic_library_symbol_handle(void* p_library_handle, const String p_name,
                                            void*& p_symbol_handle, bool p_optional = false) override;

    String get_executable_path() const override;
    Error execute(const String& p_path, const List<String>& p_arguments, bool p_blocking,
                  int64_t* r_child_id = nullptr, String* r_pipe = nullptr, int* r_exitcode = nullptr,
                  bool read_stderr = false, Mutex* p_pipe_mutex = nullptr,
                  bool p_open_console = false) override;
    Error kill(const int64_t& p_pid) override;
    int get_process_id() const override;
    bool is_process_running(const int64_t& p_pid) const override;

    Error set_cwd(const String& p_cwd) override;
    bool has_environment(const String& p_var) const override;
    String get_environment(const String& p_var) const override;
    bool set_environment(const String& p_var, const String& p_value) const override;

    String get_name() const override;

    DateRecord get_date(bool p_utc) const override;
    TimeRecord get_time(bool p_utc) const override;
    ZoneRecord get_time_zone_info() const override;
    uint64_t get_unix_time() const override;
    uint64_t get_system_time_secs() const override;
    uint64_t get_system_time_msecs() const override;
    double get_subsecond_unix_time() const override;

    void delay_usec(uint32_t p_usec) const override;
    uint64_t get_ticks_usec() const override;

    String get_locale() const override;
    String get_user_data_dir() const override;
    void debug_break() override {}
    int get_processor_count() const override;

    virtual Error unix_initialize_audio(int p_audio_driver);

    // The user data directory for a project name and its custom-directory
    // settings, under a data path.
    String user_data_dir_for(const String& p_app_name, bool p_use_custom_dir,
                             const String& p_custom_dir) const;
    // The bias in minutes east of UTC of a "%z" offset text such as "+0545".
    static int zone_bias_from_offset(const char* p_offset);
    // One word of the POSIX shell that hands the text to the program unchanged.
    static String shell_quote(const String& p_text);

    OS_Unix();
};

class UnixTerminalLogger : public StdLogger {
public:
    void log_error(const char* p_function, const char* p_file, int p_line, const char* p_code,
                   const char* p_rationale, ErrorType p_type = ERR_ERROR) override;
};
