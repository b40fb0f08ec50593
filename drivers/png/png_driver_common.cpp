#include "drivers/png/png_driver_common.h"

#include <png.h>

#include <cstring>

#include "core/error_macros.h"

namespace PNGDriverCommon {

// libpng's own message, as a warning; its warnings alone stay silent.
static bool check_error(const png_image& p_image) {
    const png_uint_32 failed = PNG_IMAGE_FAILED(p_image);
    if (failed) WARN_PRINT(p_image.message);
    return failed;
}

Error png_to_image(const uint8_t* p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image) {
    ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);
    png_image png_img;
    memset(&png_img, 0, sizeof(png_img));
    png_img.version = PNG_IMAGE_VERSION;

    int success = png_image_begin_read_from_memory(&png_img, p_source, p_size);
    check_error(png_img);
    ERR_FAIL_COND_V(!success, ERR_FILE_CORRUPT);

    // Read everything as 8-bit grey, grey-alpha, RGB or RGBA.
    png_img.format &= ~(PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_BGR |
                        PNG_FORMAT_FLAG_AFIRST);
    Image::Format dest_format;
    switch (png_img.format) {
        case PNG_FORMAT_GRAY: dest_format = Image::FORMAT_L8; break;
        case PNG_FORMAT_GA: dest_format = Image::FORMAT_LA8; break;
        case PNG_FORMAT_RGB: dest_format = Image::FORMAT_RGB8; break;
        case PNG_FORMAT_RGBA: dest_format = Image::FORMAT_RGBA8; break;
        default:
            png_image_free(&png_img);
            ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Unsupported png format.");
    }

    // An image the engine cannot hold is refused before anything is decoded.
    if (png_img.width > uint32_t(Image::MAX_WIDTH) || png_img.height > uint32_t(Image::MAX_HEIGHT)) {
        png_image_free(&png_img);
        ERR_FAIL_V_MSG(ERR_INVALID_DATA, "PNG image of " + itos(png_img.width) + "x" + itos(png_img.height) +
                                             " pixels exceeds the largest image of " + itos(Image::MAX_WIDTH) + "x" +
                                             itos(Image::MAX_HEIGHT) + " pixels.");
    }

    if (!p_force_linear) png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;

    const int64_t stride = int64_t(png_img.width) * (int64_t(png_img.format) + 1);
    const int64_t total = stride * png_img.height;
    if (total > Image::MAX_DATA_SIZE) {
        png_image_free(&png_img);
        ERR_FAIL_V(ERR_OUT_OF_MEMORY);
    }
    PoolVector<uint8_t> buffer;
    Error err = buffer.resize(int(total));
    if (err) {
        png_image_free(&png_img);
        return err;
    }
    {
        PoolVector<uint8_t>::Write writer = buffer.write();
        if (!writer.ptr()) {
            png_image_free(&png_img);
            ERR_FAIL_V(ERR_OUT_OF_MEMORY);
        }
        success = png_image_finish_read(&png_img, nullptr, writer.ptr(), png_int_32(stride), nullptr);
        check_error(png_img);
    }
    if (!success) {
        png_image_free(&png_img);
        ERR_FAIL_V(ERR_FILE_CORRUPT);
    }

    // A create that refuses must not pass for a loaded image.
    p_image->create(int(png_img.width), int(png_img.height), false, dest_format, buffer);
    const bool created = p_image->get_width() == int(png_img.width) && p_image->get_height() == int(png_img.height) &&
                         p_image->get_format() == dest_format && p_image->get_data().is_same(buffer);
    png_image_free(&png_img);
    ERR_FAIL_COND_V(!created, ERR_INVALID_DATA);
    return OK;
}

Error image_to_png(const Ref<Image>& p_image, PoolVector<uint8_t>& p_buffer) {
    ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "It's not a reference to a valid Image object.");
    Ref<Image> source_image = p_image->duplicate();
    if (source_image->is_compressed()) source_image->decompress();
    ERR_FAIL_COND_V(source_image->is_compressed(), FAILED);
    ERR_FAIL_COND_V(source_image->empty(), ERR_INVALID_PARAMETER);

    png_image png_img;
    memset(&png_img, 0, sizeof(png_img));
    png_img.version = PNG_IMAGE_VERSION;
    png_img.width = uint32_t(source_image->get_width());
    png_img.height = uint32_t(source_image->get_height());

    switch (source_image->get_format()) {
        case Image::FORMAT_L8: png_img.format = PNG_FORMAT_GRAY; break;
        case Image::FORMAT_LA8: png_img.format = PNG_FORMAT_GA; break;
        case Image::FORMAT_RGB8: png_img.format = PNG_FORMAT_RGB; break;
        case Image::FORMAT_RGBA8: png_img.format = PNG_FORMAT_RGBA; break;
        default:
            if (source_image->detect_alpha()) {
                source_image->convert(Image::FORMAT_RGBA8);
                png_img.format = PNG_FORMAT_RGBA;
            } else {
                source_image->convert(Image::FORMAT_RGB8);
                png_img.format = PNG_FORMAT_RGB;
            }
    }
    ERR_FAIL_COND_V(source_image->get_format() != Image::FORMAT_RGB8 && source_image->get_format() != Image::FORMAT_RGBA8 &&
                        source_image->get_format() != Image::FORMAT_L8 &&
                        source_image->get_format() != Image::FORMAT_LA8,
                    FAILED);

    const PoolVector<uint8_t> image_data = source_image->get_data();
    PoolVector<uint8_t>::Read reader = image_data.read();

    const int buffer_offset = p_buffer.size();
    png_alloc_size_t compressed_size = PNG_IMAGE_PNG_SIZE_MAX(png_img);
    ERR_FAIL_COND_V(int64_t(buffer_offset) + int64_t(compressed_size) > Image::MAX_DATA_SIZE, ERR_OUT_OF_MEMORY);
    Error err = p_buffer.resize(buffer_offset + int(compressed_size));
    ERR_FAIL_COND_V(err, err);
    int success;
    {
        PoolVector<uint8_t>::Write writer = p_buffer.write();
        ERR_FAIL_NULL_V(writer.ptr(), ERR_OUT_OF_MEMORY);
        success = png_image_write_to_memory(&png_img, &writer[buffer_offset], &compressed_size, 0, reader.ptr(), 0,
                                            nullptr);
        check_error(png_img);
    }
    if (!success) {
        // libpng asks for more room than its own estimate: one more try.
        ERR_FAIL_COND_V(compressed_size <= PNG_IMAGE_PNG_SIZE_MAX(png_img), FAILED);
        ERR_FAIL_COND_V(int64_t(buffer_offset) + int64_t(compressed_size) > Image::MAX_DATA_SIZE, ERR_OUT_OF_MEMORY);
        err = p_buffer.resize(buffer_offset + int(compressed_size));
        ERR_FAIL_COND_V(err, err);
        PoolVector<uint8_t>::Write writer = p_buffer.write();
        ERR_FAIL_NULL_V(writer.ptr(), ERR_OUT_OF_MEMORY);
        success = png_image_write_to_memory(&png_img, &writer[buffer_offset], &compressed_size, 0, reader.ptr(), 0,
                                            nullptr);
        check_error(png_img);
        ERR_FAIL_COND_V(!success, FAILED);
    }
    err = p_buffer.resize(buffer_offset + int(compressed_size));
    ERR_FAIL_COND_V(err, err);
    return OK;
}

} // namespace PNGDriverCommon
