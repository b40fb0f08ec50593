#pragma once
// A plain X11 window with a current OpenGL 3.3 core context, for tests that
// drive a renderer without the platform layer: opened on the display named
// by DISPLAY (a test's Xvfb), closed with the object.
#include <string>

#include "tests/support/rgba_region.h"

namespace orvik::test {

class GLWindow {
public:
    GLWindow() = default;
    ~GLWindow() { close(); }
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // False (with the reason in error()) when no display, no fitting
    // framebuffer configuration or no 3.3 core context can be had.
    bool open(int p_width, int p_height);
    void close();
    void swap();
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& error() const { return error_; }

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long colormap_ = 0;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::string error_;
};

} // namespace orvik::test
