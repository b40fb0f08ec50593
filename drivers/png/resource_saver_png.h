#pragma once

// Saves image textures as PNG files, and writes images as PNG files and PNG
// streams for the Image hooks of save_png and save_png_to_buffer (installed
// when it is constructed). It has no class of its own in the class
// database: reflection sees a ResourceFormatSaver.

#include "core/image.h"
#include "core/io/resource_saver.h"

class ResourceSaverPNG : public ResourceFormatSaver {
public:
    static Error save_image(const String& p_path, const Ref<Image>& p_img);
    static PoolVector<uint8_t> save_image_to_buffer(const Ref<Image>& p_img);

    Error save(const String& p_path, const RES& p_resource, uint32_t p_flags = 0) override;
    bool recognize(const RES& p_resource) const override;
    void get_recognized_extensions(const RES& p_resource, List<String>* p_extensions) const override;

    ResourceSaverPNG();
};
