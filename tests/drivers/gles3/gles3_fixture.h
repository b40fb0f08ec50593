#pragma once

// The GL 3.3 renderer on a real window: one Xvfb display and one 640 x 480
// window with a 3.3 core context (Mesa's software rasteriser) for the whole
// test program, and a fresh, initialised renderer for every test. The
// window's size is the test OS's, so the renderer's window-sized steps
// (projection, blits) land on it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/image.h"
#include "drivers/gles3/rasterizer_gles3.h"
#include "tests/core/os/test_os.h"
#include "tests/core/variant_setup.h"
#include "tests/support/gl_window.h"
#include "tests/support/rgba_region.h"
#include "tests/support/source_paths.h"
#include "tests/support/xvfb_server.h"

namespace orvik::test {

struct GLES3Display {
    XvfbServer xvfb;
    GLWindow window;
    bool ok = false;
    std::string error;

    GLES3Display() {
        if (!xvfb.start()) {
            error = "Xvfb: " + xvfb.error();
            return;
        }
        if (!window.open(640, 480)) {
            error = "GL window: " + window.error();
            return;
        }
        ok = true;
    }
    ~GLES3Display() {
        window.close();
        xvfb.stop();
    }
};

inline GLES3Display& gles3_display() {
    static GLES3Display display;
    return display;
}

class GLES3Test : public VariantTestBase {
protected:
    std::unique_ptr<RasterizerGLES3> rasterizer;
    RasterizerStorageGLES3* storage = nullptr;
    RasterizerCanvasGLES3* canvas = nullptr;

    static constexpr int WINDOW_WIDTH = 640;
    static constexpr int WINDOW_HEIGHT = 480;

    void SetUp() override {
        VariantTestBase::SetUp();
        test_os();
        GLES3Display& display = gles3_display();
        ASSERT_TRUE(display.ok) << display.error;
        rasterizer = std::make_unique<RasterizerGLES3>();
        rasterizer->initialize();
        storage = rasterizer->get_gles3_storage();
        canvas = rasterizer->get_gles3_canvas();
    }
    void TearDown() override {
        if (!rasterizer) return;
        rasterizer->finalize();
        rasterizer.reset();
    }

    // The top-left p_width x p_height pixels of the window's back buffer.
    static RgbaImage window_pixels(int p_width, int p_height) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        return read_top_left(p_width, p_height, WINDOW_HEIGHT);
    }

    static std::string golden_path(const std::string& p_name) {
        return test_data_dir() + "/drivers/gles3/" + p_name;
    }

    // An image of the given format whose bytes count up from p_seed.
    static Ref<Image> counting_image(int p_width, int p_height, Image::Format p_format, bool p_mipmaps = false,
                                     uint8_t p_seed = 1) {
        int64_t size = Image::get_image_data_size(p_width, p_height, p_format, p_mipmaps);
        PoolVector<uint8_t> data;
        data.resize(int(size));
        {
            PoolVector<uint8_t>::Write w = data.write();
            for (int64_t i = 0; i < size; ++i) w[int(i)] = uint8_t(p_seed + i * 7);
        }
        return memnew(Image(p_width, p_height, p_mipmaps, p_format, data));
    }

    static std::vector<uint8_t> bytes_of(const Ref<Image>& p_image) {
        PoolVector<uint8_t> data = p_image->get_data();
        PoolVector<uint8_t>::Read r = data.read();
        return std::vector<uint8_t>(r.ptr(), r.ptr() + data.size());
    }

    static GLint texture_parameter(GLenum p_target, GLuint p_texture, GLenum p_name) {
        GLint value = 0;
        glBindTexture(p_target, p_texture);
        glGetTexParameteriv(p_target, p_name, &value);
        return value;
    }
};

} // namespace orvik::test
