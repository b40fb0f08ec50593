#pragma once
// An Xvfb display server for tests that open windows: started on a free
// display that Xvfb picks itself (-displayfd), one 1280x1024x24 screen with
// GLX through Mesa's software rasteriser; DISPLAY is set for the test
// process while the server runs and restored when it stops.
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace orvik::test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it accepts connections; false (with
    // the reason in error()) when Xvfb is missing or does not come up.
    bool start();
    void stop();
    // ":N" once started.
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    ChildProcess process_;
    std::string display_;
    std::string error_;
    std::optional<std::string> old_display_;
};

// Sets an environment variable for a scope and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::string* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace orvik::test
