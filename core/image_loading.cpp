// Filling an image from a file or encoded bytes, and writing it as PNG or
// EXR: every decoder and encoder is a hook or a registered image loader.

#include "core/error_macros.h"
#include "core/image.h"
#include "core/io/image_loader.h"

// The hooks and loaders take counted references. A reference made from this
// image would free an image that nothing counts (one on the stack), so they
// get a duplicate, which shares the pixels and copies none; a load fills a
// fresh image that this one takes over only when the load succeeded.

Error Image::load(const String& p_path) {
    Ref<Image> loaded;
    loaded.instance();
    const Error err = ImageLoader::load_image(p_path, loaded, nullptr, false, 1.0f);
    if (err == OK) copy_internals_from(loaded);
    return err;
}

Error Image::save_png(const String& p_path) const {
    if (save_png_func == nullptr) return ERR_UNAVAILABLE;
    return save_png_func(p_path, duplicate());
}

PoolVector<uint8_t> Image::save_png_to_buffer() const {
    if (save_png_buffer_func == nullptr) return PoolVector<uint8_t>();
    return save_png_buffer_func(duplicate());
}

Error Image::save_exr(const String& p_path, bool p_grayscale) const {
    if (save_exr_func == nullptr) return ERR_UNAVAILABLE;
    return save_exr_func(p_path, duplicate(), p_grayscale);
}

Error Image::_load_from_buffer(const PoolVector<uint8_t>& p_array, ImageMemLoadFunc p_loader) {
    const int buffer_size = p_array.size();
    ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(!p_loader, ERR_INVALID_PARAMETER);
    Ref<Image> image;
    {
        PoolVector<uint8_t>::Read r = p_array.read();
        image = p_loader(r.ptr(), buffer_size);
    }
    ERR_FAIL_COND_V(!image.is_valid(), ERR_PARSE_ERROR);
    copy_internals_from(image);
    return OK;
}

Error Image::load_png_from_buffer(const PoolVector<uint8_t>& p_array) {
    return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const PoolVector<uint8_t>& p_array) {
    return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const PoolVector<uint8_t>& p_array) {
    return _load_from_buffer(p_array, _webp_mem_loader_func);
}

Error Image::load_tga_from_buffer(const PoolVector<uint8_t>& p_array) {
    ERR_FAIL_NULL_V_MSG(_tga_mem_loader_func, ERR_UNAVAILABLE, "TGA module was not installed.");
    return _load_from_buffer(p_array, _tga_mem_loader_func);
}

Error Image::load_bmp_from_buffer(const PoolVector<uint8_t>& p_array) {
    ERR_FAIL_NULL_V_MSG(_bmp_mem_loader_func, ERR_UNAVAILABLE,
                        "The BMP module isn't enabled. Recompile the program with the BMP module enabled.");
    return _load_from_buffer(p_array, _bmp_mem_loader_func);
}

Image::Image(const uint8_t* p_mem_png_jpg, int p_len) {
    if (_png_mem_loader_func) copy_internals_from(_png_mem_loader_func(p_mem_png_jpg, p_len));
    if (empty() && _jpg_mem_loader_func) copy_internals_from(_jpg_mem_loader_func(p_mem_png_jpg, p_len));
}
