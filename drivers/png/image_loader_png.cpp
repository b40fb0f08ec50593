#include "drivers/png/image_loader_png.h"

#include <cstring>

#include "core/error_macros.h"
#include "drivers/png/png_driver_common.h"

Error ImageLoaderPNG::load_image(Ref<Image> p_image, FileAccess* f, bool p_force_linear, float) {
    const uint64_t length = f->get_len() - f->get_position();
    // Buffer sizes are signed 32-bit: a longer file would be cut short.
    ERR_FAIL_COND_V_MSG(length > uint64_t(Image::MAX_DATA_SIZE), ERR_OUT_OF_MEMORY, "PNG file is too large.");
    PoolVector<uint8_t> file_buffer;
    Error err = file_buffer.resize(int(length));
    if (err) {
        f->close();
        return err;
    }
    {
        PoolVector<uint8_t>::Write writer = file_buffer.write();
        if (length) f->get_buffer(writer.ptr(), length);
        f->close();
    }
    PoolVector<uint8_t>::Read reader = file_buffer.read();
    return PNGDriverCommon::png_to_image(reader.ptr(), size_t(length), p_force_linear, p_image);
}

void ImageLoaderPNG::get_recognized_extensions(List<String>* p_extensions) const { p_extensions->push_back("png"); }

Ref<Image> ImageLoaderPNG::load_mem_png(const uint8_t* p_png, int p_size) {
    ERR_FAIL_COND_V(p_size < 0, Ref<Image>());
    Ref<Image> img;
    img.instance();
    // A failure still leaves an empty image, which must not pass for a decoded one.
    Error err = PNGDriverCommon::png_to_image(p_png, size_t(p_size), false, img);
    ERR_FAIL_COND_V(err, Ref<Image>());
    return img;
}

Ref<Image> ImageLoaderPNG::lossless_unpack_png(const PoolVector<uint8_t>& p_data) {
    const int len = p_data.size();
    ERR_FAIL_COND_V(len < 4, Ref<Image>());
    PoolVector<uint8_t>::Read r = p_data.read();
    ERR_FAIL_COND_V(r[0] != 'P' || r[1] != 'N' || r[2] != 'G' || r[3] != ' ', Ref<Image>());
    return load_mem_png(&r[4], len - 4);
}

PoolVector<uint8_t> ImageLoaderPNG::lossless_pack_png(const Ref<Image>& p_image) {
    PoolVector<uint8_t> out_buffer;
    ERR_FAIL_COND_V(out_buffer.resize(4), PoolVector<uint8_t>());
    {
        PoolVector<uint8_t>::Write w = out_buffer.write();
        ERR_FAIL_NULL_V(w.ptr(), PoolVector<uint8_t>());
        memcpy(w.ptr(), "PNG ", 4);
    }
    Error err = PNGDriverCommon::image_to_png(p_image, out_buffer);
    ERR_FAIL_COND_V(err, PoolVector<uint8_t>());
    return out_buffer;
}

ImageLoaderPNG::ImageLoaderPNG() {
    Image::_png_mem_loader_func = load_mem_png;
    Image::png_unpacker = lossless_unpack_png;
    Image::png_packer = lossless_pack_png;
}
