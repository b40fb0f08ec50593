#pragma once
// Times a Python statement over a generated source in an outside python3
// process that measures itself (start-up excluded), as the manual time of
// the running benchmark: the peer figure beside the parser's own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

// `p_imports` are the modules the statement needs; `p_statement` reads the
// text from `src`.
inline void ovscript_time_python_peer(benchmark::State& state, const std::string& p_source, const char* p_imports,
                                      const char* p_statement) {
    char path[] = "/tmp/ovscript_peer_XXXXXX.py";
    const int fd = mkstemps(path, 3);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    if (write(fd, p_source.data(), p_source.size()) != ssize_t(p_source.size())) state.SkipWithError("short write");
    close(fd);
    const std::string cmd = std::string("python3 -c \"import ") + p_imports +
                            "\nsrc = open(sys.argv[1]).read()\nt = time.perf_counter()\n" + p_statement +
                            "\nprint(time.perf_counter() - t)\" " + path;
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        double seconds = -1;
        if (!p || fscanf(p, "%lf", &seconds) != 1) seconds = -1;
        if (p) pclose(p);
        if (seconds <= 0) {
            state.SkipWithError("python3 did not report a time");
            break;
        }
        state.SetIterationTime(seconds);
    }
    unlink(path);
}
