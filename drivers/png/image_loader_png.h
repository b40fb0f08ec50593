#pragma once

// The PNG image loader: files with the extension png through the image
// loader registry, in-memory PNG streams and the "PNG " lossless packing
// through the Image hooks it installs when it is constructed.

#include "core/io/image_loader.h"

class ImageLoaderPNG : public ImageFormatLoader {
public:
    Error load_image(Ref<Image> p_image, FileAccess* f, bool p_force_linear, float p_scale) override;
    void get_recognized_extensions(List<String>* p_extensions) const override;

    static Ref<Image> load_mem_png(const uint8_t* p_png, int p_size);
    static PoolVector<uint8_t> lossless_pack_png(const Ref<Image>& p_image);
    static Ref<Image> lossless_unpack_png(const PoolVector<uint8_t>& p_data);

    ImageLoaderPNG();
};
