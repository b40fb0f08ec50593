#pragma once
// A private PulseAudio server for tests that play sound: runs in its own
// runtime folder with one null sink ("orvik_null") as the default sink, and
// can record that sink's monitor with parec. PULSE_SERVER points the test
// process at it while it runs.
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

class PulseServer {
public:
    PulseServer() = default;
    ~PulseServer() { stop(); }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the server and waits until a client can reach it.
    bool start();
    void stop();
    const std::string& error() const { return error_; }
    // "unix:<socket path>".
    const std::string& server() const { return server_; }
    static constexpr const char* SINK = "orvik_null";

    // Runs a command line of the PulseAudio tools (pactl, pacmd...) against
    // this server; returns its exit status.
    int run_tool(const std::string& command) const;

    // Records the null sink's monitor as 16-bit stereo at `rate` until
    // stop_capture; the samples are then in captured().
    bool start_capture(int rate = 44100);
    void stop_capture();
    // Interleaved stereo samples of the last capture.
    const std::vector<int16_t>& captured() const { return captured_; }

private:
    std::optional<TempDir> dir_;
    ChildProcess process_;
    ChildProcess recorder_;
    std::string server_;
    std::string error_;
    std::vector<int16_t> captured_;
    std::optional<std::string> old_server_;
};

// Strength of a frequency in a block of samples (Goertzel), normalised so a
// full-scale sine at that frequency gives about 0.5.
double tone_strength(const std::vector<float>& samples, double frequency, double rate);

} // namespace orvik::test
