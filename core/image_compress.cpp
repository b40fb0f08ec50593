// Block compression and decompression, handed to the hooks that the format
// modules install.

#include "core/error_macros.h"
#include "core/image.h"

Error Image::compress(CompressMode p_mode, CompressSource p_source, float p_lossy_quality) {
    // Both come from scripts as plain integers: a negative one must not pick a hook.
    ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
    ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");

    switch (p_mode) {
        case COMPRESS_S3TC:
            ERR_FAIL_COND_V(!_image_compress_bc_func, ERR_UNAVAILABLE);
            _image_compress_bc_func(this, p_lossy_quality, p_source);
            break;
        case COMPRESS_PVRTC2:
            ERR_FAIL_COND_V(!_image_compress_pvrtc2_func, ERR_UNAVAILABLE);
            _image_compress_pvrtc2_func(this);
            break;
        case COMPRESS_PVRTC4:
            ERR_FAIL_COND_V(!_image_compress_pvrtc4_func, ERR_UNAVAILABLE);
            _image_compress_pvrtc4_func(this);
            break;
        case COMPRESS_ETC:
            ERR_FAIL_COND_V(!_image_compress_etc1_func, ERR_UNAVAILABLE);
            _image_compress_etc1_func(this, p_lossy_quality, p_source);
            break;
        case COMPRESS_ETC2:
            ERR_FAIL_COND_V(!_image_compress_etc2_func, ERR_UNAVAILABLE);
            _image_compress_etc2_func(this, p_lossy_quality, p_source);
            break;
        case COMPRESS_BPTC:
            ERR_FAIL_COND_V(!_image_compress_bptc_func, ERR_UNAVAILABLE);
            _image_compress_bptc_func(this, p_lossy_quality, p_source);
            break;
        case COMPRESS_MAX: break;
    }
    // The hooks report nothing: a hook that refused its input leaves the
    // image as it was, and that is a failure, not success.
    ERR_FAIL_COND_V_MSG(!is_compressed(), FAILED, "The image was not compressed.");
    return OK;
}

Error Image::decompress() {
    void (*hook)(Image*) = nullptr;
    if (format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG)
        hook = _image_decompress_bc;
    else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU)
        hook = _image_decompress_bptc;
    else if (format >= FORMAT_PVRTC2 && format <= FORMAT_PVRTC4A)
        hook = _image_decompress_pvrtc;
    else if (format == FORMAT_ETC)
        hook = _image_decompress_etc1;
    else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RGB8A1)
        hook = _image_decompress_etc2;
    if (!hook) return ERR_UNAVAILABLE;
    hook(this);
    ERR_FAIL_COND_V_MSG(is_compressed(), FAILED, "The image is still compressed.");
    return OK;
}
