#include "tests/support/pulse_server.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace orvik::test {

namespace {
constexpr int PULSE_READY_TRIES = 200; // 10 ms apart: two seconds in all
constexpr int CAPTURE_START_TRIES = 500; // 10 ms apart: five seconds in all
} // namespace

bool PulseServer::start() {
    stop();
    if (!have_program("pulseaudio") || !have_program("pactl")) {
        error_ = "pulseaudio is not installed";
        return false;
    }
    dir_.emplace();
    std::string root = dir_->path().string();
    std::filesystem::create_directories(dir_->path() / "runtime");
    std::filesystem::create_directories(dir_->path() / "home");
    std::string socket = root + "/native";
    server_ = "unix:" + socket;
    std::vector<std::pair<std::string, std::string>> env = {
        {"HOME", root + "/home"},
        {"XDG_RUNTIME_DIR", root + "/runtime"},
        {"PULSE_RUNTIME_PATH", root + "/runtime"},
        {"PULSE_STATE_PATH", root + "/runtime"},
    };
    bool started = process_.start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                   "--use-pid-file=no", "--system=no", "--realtime=no", "--high-priority=no",
                                   "--log-target=stderr", "-L",
                                   "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                                   std::string("module-null-sink sink_name=") + SINK + " rate=44100 channels=2"},
                                  env);
    if (!started) {
        error_ = "could not start pulseaudio";
        return false;
    }
    if (const char* old = std::getenv("PULSE_SERVER")) old_server_ = old;
    setenv("PULSE_SERVER", server_.c_str(), 1);
    for (int i = 0; i < PULSE_READY_TRIES; ++i) {
        if (std::filesystem::exists(socket) && run_tool("pactl info") == 0) {
            run_tool(std::string("pactl set-default-sink ") + SINK);
            return true;
        }
        if (!process_.running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = "pulseaudio did not come up";
    stop();
    return false;
}

void PulseServer::stop() {
    recorder_.stop();
    if (!dir_) return;
    process_.stop();
    if (old_server_)
        setenv("PULSE_SERVER", old_server_->c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    old_server_.reset();
    dir_.reset();
    server_.clear();
}

int PulseServer::run_tool(const std::string& command) const {
    return run_command("PULSE_SERVER='" + server_ + "' " + command + " >/dev/null 2>&1");
}

bool PulseServer::start_capture(int rate) {
    if (!dir_) return false;
    captured_.clear();
    std::filesystem::path file = dir_->path() / "capture.raw";
    bool started = recorder_.start({"parec", "--raw", "--format=s16le", "--channels=2", "--rate=" + std::to_string(rate),
                            "--latency-msec=20", "-d", std::string(SINK) + ".monitor"},
                           {{"PULSE_SERVER", server_}}, -1, file.string());
    if (!started) return false;
    // parec takes a moment to connect and resume the monitor; the capture
    // counts from its first bytes.
    for (int i = 0; i < CAPTURE_START_TRIES; ++i) {
        std::error_code ec;
        auto size = std::filesystem::file_size(file, ec);
        if (!ec && size > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void PulseServer::stop_capture() {
    if (!dir_) return;
    recorder_.stop();
    std::string bytes = read_file(dir_->path() / "capture.raw");
    captured_.resize(bytes.size() / 2);
    for (size_t i = 0; i < captured_.size(); ++i) {
        uint16_t lo = static_cast<uint8_t>(bytes[2 * i]);
        uint16_t hi = static_cast<uint8_t>(bytes[2 * i + 1]);
        captured_[i] = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    }
}

double tone_strength(const std::vector<float>& samples, double frequency, double rate) {
    if (samples.empty()) return 0.0;
    double w = 2.0 * M_PI * frequency / rate;
    double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float x : samples) {
        double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

} // namespace orvik::test
