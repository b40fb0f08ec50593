#pragma once
// An openbox window manager on the test's display, for tests whose windows
// need a manager (decorations, focus, maximize, close requests). Stops with
// the object.
#include <string>

#include "tests/support/child_process.h"

namespace orvik::test {

class OpenboxSession {
public:
    OpenboxSession() = default;
    ~OpenboxSession() { process_.stop(); }
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    // Starts openbox on DISPLAY and waits until it owns the window manager
    // selection of screen 0.
    bool start();
    void stop() { process_.stop(); }

private:
    ChildProcess process_;
};

} // namespace orvik::test
