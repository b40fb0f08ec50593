#pragma once
// A program started by a test fixture (a display server, a sound server, a
// window manager, a recorder): started with extra environment variables,
// stopped with SIGTERM (then SIGKILL after a grace period) when the object
// goes out of scope.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace orvik::test {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] found on PATH. `keep_fd`, when not -1, stays open in the
    // child under the same number; every other descriptor above 2 is closed.
    // Standard output goes to `stdout_path` when given, else to /dev/null;
    // standard error always goes to /dev/null unless `quiet` is false.
    bool start(const std::vector<std::string>& argv,
               const std::vector<std::pair<std::string, std::string>>& env = {}, int keep_fd = -1,
               const std::string& stdout_path = "", bool quiet = true);
    // Stops the child and reaps it; nothing when it is not running.
    void stop();
    // True while the child has not exited.
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Waits up to `timeout_ms` for a line on `fd` and returns it without the
// line end; empty when nothing came in time.
std::string read_line_with_timeout(int fd, int timeout_ms);

// True when `program` is found on PATH.
bool have_program(const std::string& program);

} // namespace orvik::test
