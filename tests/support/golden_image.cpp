#include "tests/support/golden_image.h"

#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <png.h>

namespace orvik::test {

bool load_png(const std::string& path, RgbaImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

bool save_png(const std::string& path, const RgbaImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

std::string compare_with_golden(const RgbaImage& image, const std::string& golden_path, int tolerance) {
    RgbaImage golden;
    if (!load_png(golden_path, golden)) {
        const char* update = std::getenv("ORVIK_UPDATE_GOLDEN");
        if (update && std::strcmp(update, "1") == 0 && save_png(golden_path, image))
            return "golden file was missing and has been written: " + golden_path;
        return "cannot read golden file " + golden_path;
    }
    if (golden.width != image.width || golden.height != image.height)
        return "size " + std::to_string(image.width) + "x" + std::to_string(image.height) + " differs from golden " +
               std::to_string(golden.width) + "x" + std::to_string(golden.height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        int d = std::abs(int(image.pixels[i]) - int(golden.pixels[i]));
        if (d > tolerance) {
            size_t px = i / 4;
            return "pixel (" + std::to_string(px % image.width) + ", " + std::to_string(px / image.width) +
                   ") channel " + std::to_string(i % 4) + " is " + std::to_string(image.pixels[i]) + ", golden " +
                   std::to_string(golden.pixels[i]);
        }
    }
    return std::string();
}

RgbaImage read_framebuffer(int width, int height) {
    RgbaImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> rows(out.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL counts rows from the bottom.
    size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&out.pixels[size_t(y) * stride], &rows[size_t(height - 1 - y) * stride], stride);
    return out;
}

} // namespace orvik::test
