#include "tests/main/startup_process.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace orvik::test {

const std::string& orvik_program() {
    static const std::string path = [] {
        std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (std::filesystem::exists(dir / "orvik") && !std::filesystem::is_directory(dir / "orvik"))
                return (dir / "orvik").string();
        return std::string();
    }();
    return path;
}

StartupRun StartupProcess::run() const {
    TempDir dir;
    const std::string out_path = (dir / "out").string();
    const std::string err_path = (dir / "err").string();

    std::vector<std::string> argv{orvik_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw_args;
    for (const std::string& a : argv) raw_args.push_back(const_cast<char*>(a.c_str()));
    raw_args.push_back(nullptr);

    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : env) replaced = replaced || entry.rfind(name + "=", 0) == 0;
        for (const std::string& name : unset) replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced) env_strings.push_back(entry);
    }
    for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        execve(raw_args[0], raw_args.data(), envp.data());
        _exit(127);
    }

    StartupRun result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto next_poll = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (poll && std::chrono::steady_clock::now() >= next_poll) {
            poll(int(pid), poll_user);
            next_poll += std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else {
        result.exit_code = 128 + WTERMSIG(status);
    }
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

} // namespace orvik::test
