#include "tests/support/image_hooks.h"

#include <csetjmp>
#include <cstdio>
#include <vector>
#include <cstring>

#include <jpeglib.h>
#include <squish.h>
#include <webp/decode.h>

#include "core/image.h"

namespace orvik::test {
namespace {

Ref<Image> image_from_rgba(int p_w, int p_h, Image::Format p_format, const uint8_t* p_px, size_t p_len) {
    PoolVector<uint8_t> data;
    if (data.resize(int(p_len)) != OK) return Ref<Image>();
    {
        PoolVector<uint8_t>::Write w = data.write();
        memcpy(w.ptr(), p_px, p_len);
    }
    Ref<Image> img;
    img.instance();
    img->create(p_w, p_h, false, p_format, data);
    return img->empty() ? Ref<Image>() : img;
}

struct JpegErrorExit {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

// libjpeg's default error handler ends the process; jump back instead, as
// libjpeg's own examples do. Nothing with a destructor lives across the jump.
Ref<Image> hook_jpeg_mem_loader(const uint8_t* p_data, int p_size) {
    static thread_local std::vector<uint8_t> rgb;
    jpeg_decompress_struct cinfo;
    JpegErrorExit err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = [](j_common_ptr p_info) { longjmp(reinterpret_cast<JpegErrorExit*>(p_info->err)->back, 1); };
    err.mgr.output_message = [](j_common_ptr) {};
    int w = 0, h = 0;
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&cinfo);
        return Ref<Image>();
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, p_data, static_cast<unsigned long>(p_size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    rgb.resize(size_t(w) * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * w * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image_from_rgba(w, h, Image::FORMAT_RGB8, rgb.data(), rgb.size());
}

Ref<Image> hook_webp_mem_loader(const uint8_t* p_data, int p_size) {
    int w = 0, h = 0;
    uint8_t* px = WebPDecodeRGBA(p_data, size_t(p_size), &w, &h);
    if (!px) return Ref<Image>();
    Ref<Image> img = image_from_rgba(w, h, Image::FORMAT_RGBA8, px, size_t(w) * h * 4);
    WebPFree(px);
    return img;
}

void hook_compress_bc(Image* p_image, float, Image::CompressSource) {
    if (p_image->is_compressed()) return;
    p_image->clear_mipmaps();
    p_image->convert(Image::FORMAT_RGBA8);
    const bool alpha = p_image->detect_alpha() != Image::ALPHA_NONE;
    const Image::Format target = alpha ? Image::FORMAT_DXT5 : Image::FORMAT_DXT1;
    const int w = p_image->get_width(), h = p_image->get_height();
    PoolVector<uint8_t> blocks;
    blocks.resize(int(Image::get_image_data_size(w, h, target)));
    {
        PoolVector<uint8_t> src = p_image->get_data();
        PoolVector<uint8_t>::Read r = src.read();
        PoolVector<uint8_t>::Write out = blocks.write();
        squish::CompressImage(r.ptr(), w, h, out.ptr(), alpha ? squish::kDxt5 : squish::kDxt1);
    }
    p_image->create(w, h, false, target, blocks);
}

void hook_decompress_bc(Image* p_image) {
    const Image::Format f = p_image->get_format();
    if (f != Image::FORMAT_DXT1 && f != Image::FORMAT_DXT3 && f != Image::FORMAT_DXT5) return;
    const int flags = f == Image::FORMAT_DXT1 ? squish::kDxt1 : f == Image::FORMAT_DXT3 ? squish::kDxt3 : squish::kDxt5;
    const int w = p_image->get_width(), h = p_image->get_height();
    PoolVector<uint8_t> rgba;
    rgba.resize(w * h * 4);
    {
        PoolVector<uint8_t> src = p_image->get_data();
        PoolVector<uint8_t>::Read r = src.read();
        PoolVector<uint8_t>::Write out = rgba.write();
        squish::DecompressImage(out.ptr(), w, h, r.ptr(), flags);
    }
    p_image->create(w, h, false, Image::FORMAT_RGBA8, rgba);
}

struct SavedHooks {
    ImageMemLoadFunc jpg, webp;
    void (*compress_bc)(Image*, float, Image::CompressSource);
    void (*decompress_bc)(Image*);
} saved_hooks;

} // namespace

void install_image_hooks() {
    saved_hooks = {Image::_jpg_mem_loader_func, Image::_webp_mem_loader_func, Image::_image_compress_bc_func,
                   Image::_image_decompress_bc};
    Image::_jpg_mem_loader_func = hook_jpeg_mem_loader;
    Image::_webp_mem_loader_func = hook_webp_mem_loader;
    Image::set_compress_bc_func(hook_compress_bc);
    Image::_image_decompress_bc = hook_decompress_bc;
}

void remove_image_hooks() {
    Image::_jpg_mem_loader_func = saved_hooks.jpg;
    Image::_webp_mem_loader_func = saved_hooks.webp;
    Image::set_compress_bc_func(saved_hooks.compress_bc);
    Image::_image_decompress_bc = saved_hooks.decompress_bc;
}

} // namespace orvik::test
