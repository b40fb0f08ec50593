#include "drivers/png/resource_saver_png.h"

#include "core/error_macros.h"
#include "core/os/file_access.h"
#include "drivers/png/png_driver_common.h"

Error ResourceSaverPNG::save_image(const String& p_path, const Ref<Image>& p_img) {
    PoolVector<uint8_t> buffer;
    Error err = PNGDriverCommon::image_to_png(p_img, buffer);
    ERR_FAIL_COND_V_MSG(err, err, "Can't convert image to PNG.");
    FileAccess* file = FileAccess::open(p_path, FileAccess::WRITE, &err);
    ERR_FAIL_COND_V_MSG(err, err, vformat("Can't save PNG at path: '%s'.", p_path));
    {
        PoolVector<uint8_t>::Read reader = buffer.read();
        file->store_buffer(reader.ptr(), uint64_t(buffer.size()));
    }
    if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
        memdelete(file);
        return ERR_CANT_CREATE;
    }
    file->close();
    memdelete(file);
    return OK;
}

PoolVector<uint8_t> ResourceSaverPNG::save_image_to_buffer(const Ref<Image>& p_img) {
    PoolVector<uint8_t> buffer;
    Error err = PNGDriverCommon::image_to_png(p_img, buffer);
    ERR_FAIL_COND_V_MSG(err, PoolVector<uint8_t>(), "Can't convert image to PNG.");
    return buffer;
}

ResourceSaverPNG::ResourceSaverPNG() {
    Image::save_png_func = &save_image;
    Image::save_png_buffer_func = &save_image_to_buffer;
}
