#pragma once

// Runs the real program as a child process, as a user would: arguments,
// extra environment, a time limit; gives back its exit status and what it
// wrote on standard output and standard error.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orvik::test {

struct StartupRun {
    int exit_code = -1; // -1 when it did not end by itself within the limit
    std::string out;
    std::string err;
};

// The program built beside the test binaries.
const std::string& orvik_program();

struct StartupProcess {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    // Variables the program must not see.
    std::vector<std::string> unset;
    std::chrono::milliseconds limit{60000};
    // Called once a second while the program runs (finding its window, closing it).
    bool (*poll)(int p_pid, void* p_user) = nullptr;
    void* poll_user = nullptr;

    StartupRun run() const;
};

} // namespace orvik::test
