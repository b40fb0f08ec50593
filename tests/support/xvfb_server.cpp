#include "tests/support/xvfb_server.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace orvik::test {

namespace {
// Xvfb writes its display number once it listens; a loaded machine may
// need a few seconds for the first start (font and GLX set-up).
constexpr int XVFB_READY_TIMEOUT_MS = 20000;
// Mesa unloads its software driver when the last context goes; the few
// allocations it keeps for the process would then be reported from an
// unknown module, which no suppression can name. Keeping the driver loaded
// lets the leak suppressions see where they come from.
void keep_gl_driver_loaded() {
    static void* driver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
    (void)driver;
}

} // namespace

bool XvfbServer::start() {
    keep_gl_driver_loaded();
    stop();
    if (!have_program("Xvfb")) {
        error_ = "Xvfb is not installed";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return false;
    }
    bool started = process_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", "-noreset", "+extension", "GLX", "+extension", "XInputExtension"},
                                  {}, fds[1]);
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        error_ = "could not start Xvfb";
        return false;
    }
    std::string number = read_line_with_timeout(fds[0], XVFB_READY_TIMEOUT_MS);
    close(fds[0]);
    if (number.empty()) {
        process_.stop();
        error_ = "Xvfb did not report a display";
        return false;
    }
    display_ = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) old_display_ = old;
    setenv("DISPLAY", display_.c_str(), 1);
    return true;
}

void XvfbServer::stop() {
    if (display_.empty()) return;
    process_.stop();
    if (old_display_)
        setenv("DISPLAY", old_display_->c_str(), 1);
    else
        unsetenv("DISPLAY");
    old_display_.reset();
    display_.clear();
}

ScopedEnv::ScopedEnv(const std::string& name, const std::string* value) : name_(name) {
    if (const char* old = std::getenv(name.c_str())) old_ = old;
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

} // namespace orvik::test
