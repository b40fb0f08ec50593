// Start-up to the first frame: the real program with --quit on the default
// project, from exec to exit, against a plain GLX program (open a window,
// clear it, swap, exit) that this benchmark runs from its own code in a
// child process (bench/main/startup_peer_glx.c, built beside this program).
// Both run on one private Xvfb display.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/source_paths.h"
#include "tests/support/xvfb_server.h"

namespace {

// A program built beside the benchmark programs.
std::string startup_bench_program(const char* p_name) {
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (dir / p_name).string();
}

int startup_bench_exec(const std::string& p_program, const std::vector<std::string>& p_args) {
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    std::vector<char*> argv{const_cast<char*>(p_program.c_str())};
    for (const std::string& a : p_args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(p_program.c_str(), argv.data());
    return 127;
}

// Runs one child to its end; false when it failed.
template <class F> bool startup_bench_child(F p_child) {
    const pid_t pid = fork();
    if (pid == 0) _exit(p_child());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    orvik::test::XvfbServer xvfb;
    if (!xvfb.start()) {
        state.SkipWithError(xvfb.error().c_str());
        return;
    }
    const std::string program = startup_bench_program("orvik");
    const std::vector<std::string> args{"--path", orvik::test::source_dir() + "/project", ".", "--quit"};
    for (auto _ : state) {
        const bool ok = startup_bench_child([&] { return startup_bench_exec(program, args); });
        if (!ok) {
            state.SkipWithError("orvik --quit failed");
            return;
        }
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerGlxFirstFrame(benchmark::State& state) {
    orvik::test::XvfbServer xvfb;
    if (!xvfb.start()) {
        state.SkipWithError(xvfb.error().c_str());
        return;
    }
    const std::string peer = startup_bench_program("orvik_startup_peer_glx");
    for (auto _ : state) {
        if (!startup_bench_child([&] { return startup_bench_exec(peer, {}); })) {
            state.SkipWithError("the GLX peer failed");
            return;
        }
    }
}
BENCHMARK(BM_PeerGlxFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
