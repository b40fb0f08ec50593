#include "drivers/unix/os_unix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/error_macros.h"
#include "core/os/dir_access.h"
#include "core/os/file_access.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/thread_posix.h"

// The origin of the tick counter: the raw monotonic clock at core set-up.
static uint64_t _clock_start = 0;

static uint64_t raw_clock_usec(bool* r_ok = nullptr) {
    struct timespec tv_now = {0, 0};
    bool ok = clock_gettime(CLOCK_MONOTONIC_RAW, &tv_now) == 0;
    if (r_ok) *r_ok = ok;
    return uint64_t(tv_now.tv_sec) * 1000000u + uint64_t(tv_now.tv_nsec) / 1000u;
}

static void _setup_clock() {
    bool ok;
    uint64_t now = raw_clock_usec(&ok);
    ERR_FAIL_COND_MSG(!ok, "OS CLOCK IS NOT WORKING!");
    _clock_start = now;
}

OS_Unix::OS_Unix() {
    Vector<Logger*> loggers;
    loggers.push_back(memnew(UnixTerminalLogger));
    _set_logger(memnew(CompositeLogger(loggers)));
}

void OS_Unix::initialize_core() {
    init_thread_posix();

    FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
    FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_USERDATA);
    FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);

    _setup_clock();
}

void OS_Unix::finalize_core() {}

Error OS_Unix::unix_initialize_audio(int p_audio_driver) {
    (void)p_audio_driver;
    return OK;
}

void OS_Unix::alert(const String& p_alert, const String& p_title) {
    fprintf(stderr, "ALERT: %s: %s\n", p_title.utf8().get_data(), p_alert.utf8().get_data());
}

// Bytes of one line read from standard input.
static constexpr int STDIN_LINE_BUFFER = 1024;

String OS_Unix::get_stdin_string(bool p_block) {
    if (!p_block) return String();
    char buff[STDIN_LINE_BUFFER];
    if (fgets(buff, STDIN_LINE_BUFFER, stdin) == nullptr) return String();
    return String(buff);
}

// --- Child processes -----------------------------------------------------------

String OS_Unix::shell_quote(const String& p_text) {
    return "'" + p_text.replace("'", "'\\''") + "'";
}

// Bytes of one piece of a child's captured output.
static constexpr int PIPE_READ_BUFFER = 65535;

Error OS_Unix::execute(const String& p_path, const List<String>& p_arguments, bool p_blocking,
                       int64_t* r_child_id, String* r_pipe, int* r_exitcode, bool read_stderr,
                       Mutex* p_pipe_mutex, bool p_open_console) {
    (void)p_open_console;
    if (p_blocking && r_pipe) {
        // Every word is quoted for the shell: no text of a caller's argument
        // is ever expanded or run as a command.
        String argss = shell_quote(p_path);
        for (const List<String>::Element* E = p_arguments.front(); E; E = E->next())
            argss += " " + shell_quote(E->get());
        argss += read_stderr ? " 2>&1" : " 2>/dev/null";

        FILE* f = popen(argss.utf8().get_data(), "r");
        ERR_FAIL_COND_V_MSG(!f, ERR_CANT_OPEN,
                            "Cannot pipe stream from process running with following arguments '" + argss +
                                "'.");

        char* buf = static_cast<char*>(Memory::alloc_static(PIPE_READ_BUFFER));
        ERR_FAIL_NULL_V(buf, ERR_OUT_OF_MEMORY);
        while (fgets(buf, PIPE_READ_BUFFER, f)) {
            String piece;
            if (piece.parse_utf8(buf)) piece = String(buf);
            if (p_pipe_mutex) p_pipe_mutex->lock();
            (*r_pipe) += piece;
            if (p_pipe_mutex) p_pipe_mutex->unlock();
        }
        Memory::free_static(buf);
        int rv = pclose(f);
        if (r_exitcode) *r_exitcode = WEXITSTATUS(rv);
        return OK;
    }

    // The argument vector is built before forking: the child only calls
    // async-signal-safe functions.
    Vector<CharString> cs;
    cs.push_back(p_path.utf8());
    for (const List<String>::Element* E = p_arguments.front(); E; E = E->next())
        cs.push_back(E->get().utf8());
    Vector<char*> args;
    for (int i = 0; i < cs.size(); i++) args.push_back(const_cast<char*>(cs.get(i).get_data()));
    args.push_back(nullptr);
    char** argv = args.ptrw();

    pid_t pid = fork();
    ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);

    if (pid == 0) {
        if (!p_blocking) setsid(); // a session of its own
        execvp(argv[0], argv);
        fprintf(stderr, "**ERROR** OS_Unix::execute - Could not create child process while executing: %s\n",
                argv[0]);
        raise(SIGKILL);
        _exit(127);
    }

    if (p_blocking) {
        int status;
        waitpid(pid, &status, 0);
        if (r_exitcode) *r_exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : status;
    } else if (r_child_id) {
        *r_child_id = pid;
    }
    return OK;
}

Error OS_Unix::kill(const int64_t& p_pid) {
    int ret = ::kill(pid_t(p_pid), SIGKILL);
    if (ret != 0) return ERR_INVALID_PARAMETER;
    int st;
    ::waitpid(pid_t(p_pid), &st, 0);
    return OK;
}

int OS_Unix::get_process_id() const {
    return getpid();
}

bool OS_Unix::is_process_running(const int64_t& p_pid) const {
    int status = 0;
    return waitpid(pid_t(p_pid), &status, WNOHANG) == 0;
}

// --- Environment and paths ---------------------------------------------------------

Error OS_Unix::set_cwd(const String& p_cwd) {
    if (chdir(p_cwd.utf8().get_data()) != 0) return ERR_CANT_OPEN;
    return OK;
}

bool OS_Unix::has_environment(const String& p_var) const {
    return getenv(p_var.utf8().get_data()) != nullptr;
}

namespace {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool os_unix_is_utf8(const char* p_text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(p_text);
    while (*s) {
        unsigned char c = *s;
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++s;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            if ((s[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i] & 0x3F);
        }
        static const uint32_t min_for_length[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < min_for_length[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        s += extra + 1;
    }
    return true;
}

} // namespace

String OS_Unix::get_environment(const String& p_var) const {
    const char* value = getenv(p_var.utf8().get_data());
    if (!value) return String();
    // Paths in HOME and the XDG variables are UTF-8 on any current system;
    // only a value that is not valid UTF-8 is taken one character per byte.
    return os_unix_is_utf8(value) ? String::utf8(value) : String(value);
}

bool OS_Unix::set_environment(const String& p_var, const String& p_value) const {
    return setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), 1) == 0;
}

String OS_Unix::get_name() const {
    return "Unix";
}

String OS_Unix::get_locale() const {
    if (!has_environment("LANG")) return "en";
    String locale = get_environment("LANG");
    int tp = locale.find(".");
    if (tp != -1) locale = locale.substr(0, tp);
    return locale;
}

String OS_Unix::user_data_dir_for(const String& p_app_name, bool p_use_custom_dir,
                                  const String& p_custom_dir) const {
    String appname = get_safe_dir_name(p_app_name);
    if (!appname.empty()) {
        if (p_use_custom_dir) {
            String custom_dir = get_safe_dir_name(p_custom_dir, true);
            if (custom_dir.empty()) custom_dir = appname;
            return get_data_path().plus_file(custom_dir);
        }
        return get_data_path().plus_file(get_orvik_dir_name()).plus_file("app_userdata").plus_file(appname);
    }
    return get_data_path()
        .plus_file(get_orvik_dir_name())
        .plus_file("app_userdata")
        .plus_file("[unnamed project]");
}

String OS_Unix::get_user_data_dir() const {
    return user_data_dir_for(String(), false, String());
}

// Bytes of the executable's path that /proc/self/exe gives.
static constexpr size_t EXE_PATH_BUFFER = 256;

String OS_Unix::get_executable_path() const {
    char buf[EXE_PATH_BUFFER + 1] = {};
    ssize_t len = readlink("/proc/self/exe", buf, EXE_PATH_BUFFER);
    String b;
    if (len > 0) b.parse_utf8(buf, int(len));
    if (b.empty()) {
        WARN_PRINT("Couldn't get executable path from /proc/self/exe, using argv[0]");
        return OS::get_executable_path();
    }
    return b;
}

int OS_Unix::get_processor_count() const {
    return int(sysconf(_SC_NPROCESSORS_CONF));
}

// --- Dynamic libraries ------------------------------------------------------------------

Error OS_Unix::open_dynamic_library(const String p_path, void*& p_library_handle,
                                    bool p_also_set_library_path) {
    (void)p_also_set_library_path;
    String path = p_path;
    if (FileAccess::exists(path) && path.is_rel_path()) path = "./" + path;
    if (!FileAccess::exists(path)) path = get_executable_path().get_base_dir().plus_file(p_path.get_file());
    if (!FileAccess::exists(path)) {
        path = get_executable_path().get_base_dir().plus_file("../lib").plus_file(p_path.get_file());
    }
    p_library_handle = dlopen(path.utf8().get_data(), RTLD_NOW);
    ERR_FAIL_COND_V_MSG(!p_library_handle, ERR_CANT_OPEN,
                        "Can't open dynamic library: " + p_path + ". Error: " + String(dlerror()));
    return OK;
}

Error OS_Unix::close_dynamic_library(void* p_library_handle) {
    if (dlclose(p_library_handle)) return FAILED;
    return OK;
}

Error OS_Unix::get_dynamic_library_symbol_handle(void* p_library_handle, const String p_name,
                                                 void*& p_symbol_handle, bool p_optional) {
    dlerror(); // clear the loader's error state
    p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
    const char* error = dlerror();
    if (error != nullptr) {
        ERR_FAIL_COND_V_MSG(!p_optional, ERR_CANT_RESOLVE,
                            "Can't resolve symbol " + p_name + ". Error: " + String(error) + ".");
        return ERR_CANT_RESOLVE;
    }
    return OK;
}

// --- Time -------------------------------------------------------------------------------

// The current moment broken into calendar fields, in UTC or local time.
static struct tm calendar_now(bool p_utc) {
    time_t t = time(nullptr);
    struct tm lt;
    if (p_utc) {
        gmtime_r(&t, &lt);
    } else {
        localtime_r(&t, &lt);
    }
    return lt;
}

OS::DateRecord OS_Unix::get_date(bool p_utc) const {
    const struct tm lt = calendar_now(p_utc);
    DateRecord ret;
    ret.year = 1900 + lt.tm_year;
    ret.month = lt.tm_mon + 1;
    ret.day = lt.tm_mday;
    ret.weekday = lt.tm_wday;
    ret.dst = lt.tm_isdst != 0;
    return ret;
}

OS::TimeRecord OS_Unix::get_time(bool p_utc) const {
    const struct tm lt = calendar_now(p_utc);
    TimeRecord ret;
    ret.hour = lt.tm_hour;
    ret.minute = lt.tm_min;
    ret.second = lt.tm_sec;
    return ret;
}

int OS_Unix::zone_bias_from_offset(const char* p_offset) {
    int bias = 0;
    // No number (no zone information): UTC.
    if (sscanf(p_offset, "%d", &bias) != 1) return 0;
    int hour = bias / 100;
    int minutes = bias % 100;
    int sign = bias < 0 ? -1 : 1;
    return sign * ((hour < 0 ? -hour : hour) * 60 + (minutes < 0 ? -minutes : minutes));
}

OS::ZoneRecord OS_Unix::get_time_zone_info() const {
    time_t t = time(nullptr);
    struct tm lt;
    localtime_r(&t, &lt);
    char name[16];
    strftime(name, 16, "%Z", &lt);
    name[15] = 0;
    ZoneRecord ret;
    ret.name = name;

    char bias_buf[16];
    strftime(bias_buf, 16, "%z", &lt);
    bias_buf[15] = 0;
    ret.bias = zone_bias_from_offset(bias_buf);
    return ret;
}

uint64_t OS_Unix::get_unix_time() const {
    return uint64_t(time(nullptr));
}

uint64_t OS_Unix::get_system_time_secs() const {
    struct timeval tv_now;
    gettimeofday(&tv_now, nullptr);
    return uint64_t(tv_now.tv_sec);
}

uint64_t OS_Unix::get_system_time_msecs() const {
    struct timeval tv_now;
    gettimeofday(&tv_now, nullptr);
    return uint64_t(tv_now.tv_sec) * 1000 + uint64_t(tv_now.tv_usec) / 1000;
}

double OS_Unix::get_subsecond_unix_time() const {
    struct timeval tv_now;
    gettimeofday(&tv_now, nullptr);
    return double(tv_now.tv_sec) + double(tv_now.tv_usec) / 1000000.0;
}

void OS_Unix::delay_usec(uint32_t p_usec) const {
    struct timespec rem = {static_cast<time_t>(p_usec / 1000000),
                           static_cast<long>((p_usec % 1000000) * 1000)};
    // A signal never shortens the delay: sleep again for what is left.
    while (nanosleep(&rem, &rem) == -1 && errno == EINTR) {
    }
}

uint64_t OS_Unix::get_ticks_usec() const {
    return raw_clock_usec() - _clock_start;
}

// --- The terminal logger ---------------------------------------------------------------------

void UnixTerminalLogger::log_error(const char* p_function, const char* p_file, int p_line, const char* p_code,
                                   const char* p_rationale, ErrorType p_type) {
    if (!should_log(true)) return;

    const char* err_details = (p_rationale && p_rationale[0]) ? p_rationale : p_code;

    // Colours only on a terminal: redirected output stays plain text.
    const bool tty = isatty(fileno(stdout));
    const char* gray = tty ? "\E[0;90m" : "";
    const char* reset = tty ? "\E[0m" : "";

    switch (p_type) {
    case ERR_WARNING:
        logf_error("%sWARNING:%s %s\n", tty ? "\E[1;33m" : "", tty ? "\E[0;93m" : "", err_details);
        logf_error("%s     at: %s (%s:%i)%s\n", gray, p_function, p_file, p_line, reset);
        break;
    case ERR_SCRIPT:
        logf_error("%sSCRIPT ERROR:%s %s\n", tty ? "\E[1;35m" : "", tty ? "\E[0;95m" : "", err_details);
        logf_error("%s          at: %s (%s:%i)%s\n", gray, p_function, p_file, p_line, reset);
        break;
    case ERR_SHADER:
        logf_error("%sSHADER ERROR:%s %s\n", tty ? "\E[1;36m" : "", tty ? "\E[0;96m" : "", err_details);
        logf_error("%s          at: %s (%s:%i)%s\n", gray, p_function, p_file, p_line, reset);
        break;
    case ERR_ERROR:
    default:
        logf_error("%sERROR:%s %s\n", tty ? "\E[1;31m" : "", tty ? "\E[0;91m" : "", err_details);
        logf_error("%s   at: %s (%s:%i)%s\n", gray, p_function, p_file, p_line, reset);
        break;
    }
}
