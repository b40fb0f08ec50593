#include "drivers/png/resource_saver_png.h"

#include "core/class_db.h"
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

namespace {

// Textures live in the scene layer, above the drivers: they are known by
// their class name and asked through their bound methods.
bool png_saver_is_image_texture(const RES& p_resource) {
    return p_resource.is_valid() && ClassDB::is_parent_class(p_resource->get_class_name(), "ImageTexture");
}

} // namespace

Error ResourceSaverPNG::save(const String& p_path, const RES& p_resource, uint32_t p_flags) {
    (void)p_flags;
    ERR_FAIL_COND_V_MSG(!png_saver_is_image_texture(p_resource), ERR_INVALID_PARAMETER,
                        "Can't save invalid texture as PNG.");
    ERR_FAIL_COND_V_MSG(int(p_resource->call("get_width")) == 0, ERR_INVALID_PARAMETER,
                        "Can't save empty texture as PNG.");
    // A texture that gives no image fails here instead of in the encoder.
    Ref<Image> image = p_resource->call("get_data");
    ERR_FAIL_COND_V_MSG(image.is_null(), ERR_INVALID_PARAMETER, "Can't save invalid texture as PNG.");
    return save_image(p_path, image);
}

bool ResourceSaverPNG::recognize(const RES& p_resource) const {
    return png_saver_is_image_texture(p_resource);
}

void ResourceSaverPNG::get_recognized_extensions(const RES& p_resource, List<String>* p_extensions) const {
    if (png_saver_is_image_texture(p_resource)) p_extensions->push_back("png");
}

ResourceSaverPNG::ResourceSaverPNG() {
    Image::save_png_func = &save_image;
    Image::save_png_buffer_func = &save_image_to_buffer;
}
