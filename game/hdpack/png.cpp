#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

#include "game/hdpack/codec.h"

namespace hdpack {

namespace {

// No entry of a manifest is larger; a header claiming more is refused
// before any pixel memory is taken.
constexpr int64_t kPngMaxWidth = 1024;
constexpr int64_t kPngMaxHeight = 768;

struct PngInput {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
    char message[160] = {};
};

void read_bytes(png_structp png, png_bytep out, size_t n) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (n > in->bytes.size() - in->pos) png_error(png, "unexpected EOF");
    std::memcpy(out, in->bytes.data() + in->pos, n);
    in->pos += n;
}

void on_error(png_structp png, png_const_charp message) {
    auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(in->message, sizeof in->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Everything after the header: transforms to 8-bit RGBA and reads the rows
// into `rgba` (width × height × 4 bytes). Interlaced images are read pass by
// pass into the same rows, which libpng merges.
void read_pixels(png_structp png, png_infop info, uint8_t* rgba) {
    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const int color = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (!(color & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!(color & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unsupported pixel layout");
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y) png_read_row(png, rgba + size_t(y) * width * 4, nullptr);
    png_read_end(png, nullptr);
}

// Reads the header and, when `image` is given, the pixels. No C++ object
// with a destructor lives in this frame, so libpng's longjmp is safe here.
bool decode(PngInput& in, ImageSize& size, Image* image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(in.message, sizeof in.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, read_bytes);
    png_read_info(png, info);
    size = ImageSize{png_get_image_width(png, info), png_get_image_height(png, info)};
    if (image) {
        if (size.Width > kPngMaxWidth || size.Height > kPngMaxHeight) png_error(png, "image too large");
        image->RGBA.resize(size_t(size.Width) * size_t(size.Height) * 4);
        image->Width = size.Width;
        image->Height = size.Height;
        read_pixels(png, info, image->RGBA.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

vk::Result<ImageSize> png_size(std::span<const uint8_t> bytes) {
    PngInput in{bytes};
    ImageSize size;
    if (!decode(in, size, nullptr)) return {{}, vk::Errorf("png: %s", in.message)};
    return {size, {}};
}

vk::Result<Image> png_decode(std::span<const uint8_t> bytes) {
    PngInput in{bytes};
    ImageSize size;
    Image image;
    if (!decode(in, size, &image)) return {{}, vk::Errorf("png: %s", in.message)};
    return {std::move(image), {}};
}

} // namespace hdpack
