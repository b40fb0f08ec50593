#pragma once

// Writing images as PNG files and PNG streams; installed as the Image
// hooks of save_png and save_png_to_buffer when it is constructed.

#include "core/image.h"

class ResourceSaverPNG {
public:
    static Error save_image(const String& p_path, const Ref<Image>& p_img);
    static PoolVector<uint8_t> save_image_to_buffer(const Ref<Image>& p_img);

    ResourceSaverPNG();
};
