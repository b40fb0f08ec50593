#include "tests/support/openbox_session.h"

#include <chrono>
#include <thread>

#include "tests/support/temp_dir.h"

namespace orvik::test {

namespace {
constexpr int OPENBOX_READY_TRIES = 300; // 10 ms apart
} // namespace

bool OpenboxSession::start() {
    if (!have_program("openbox")) return false;
    if (!process_.start({"openbox", "--sm-disable"})) return false;
    // The manager is up once the _NET_SUPPORTING_WM_CHECK property names its window.
    for (int i = 0; i < OPENBOX_READY_TRIES; ++i) {
        if (run_command("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0) return true;
        if (!process_.running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace orvik::test
