#pragma once

// ImageTexture: a texture whose pixels come from an Image at run time
// (scripts, video players, the font rasteriser, image loaders, and the
// game's frames, uploaded anew every frame). It owns one rendering-server
// texture for its whole life; the pixels live only there. The object keeps
// the size, format and flags, whether pixels were uploaded, and an alpha
// cache for hit tests built on demand.

#include "scene/resources/bit_map.h"
#include "scene/resources/texture.h"

class ImageTexture : public Texture {
    ORVCLASS(ImageTexture, Texture);

public:
    enum Storage {
        STORAGE_RAW,
        STORAGE_COMPRESS_LOSSY,
        STORAGE_COMPRESS_LOSSLESS,
    };

private:
    RID texture;
    Image::Format format = Image::FORMAT_L8;
    uint32_t flags = FLAGS_DEFAULT;
    int w = 0;
    int h = 0;
    Storage storage = STORAGE_RAW;
    float lossy_storage_quality = 0.7f;
    mutable Ref<BitMap> alpha_cache;
    bool image_stored = false;

    void _set_data(const Dictionary& p_data);
    void _reload_hook(const RID& p_hook);
    // Scales a coordinate of the reported size to the cached bits.
    bool _alpha_bit(int p_x, int p_y) const;

protected:
    bool _set(const StringName& p_name, const Variant& p_value);
    bool _get(const StringName& p_name, Variant& r_ret) const;
    void _get_property_list(List<PropertyInfo>* p_list) const;
    void _resource_path_changed() override {}
    static void _bind_methods();

public:
    ImageTexture();
    ~ImageTexture() override;

    String get_base_extension() const override { return "tex"; }
    void reload_from_file() override;
    void set_path(const String& p_path, bool p_take_over = false) override;

    // Storage of a size and format without pixels.
    void create(int p_width, int p_height, Image::Format p_format, uint32_t p_flags = FLAGS_DEFAULT);
    // Storage of the image's size and format, filled with its pixels.
    void create_from_image(const Ref<Image>& p_image, uint32_t p_flags = FLAGS_DEFAULT);
    Image::Format get_format() const { return format; }
    // Deprecated: loads an image file and creates from it with the default flags.
    Error load(const String& p_path);
    // New pixels into the current storage; the image is expected to fit it.
    // The image is handed to the server as it is: no copy here.
    void set_data(const Ref<Image>& p_image);
    Ref<Image> get_data() const override;

    RID get_rid() const override { return texture; }
    int get_width() const override { return w; }
    int get_height() const override { return h; }
    bool has_alpha() const override;
    bool is_pixel_opaque(int p_x, int p_y) const override;
    void set_flags(uint32_t p_flags) override;
    uint32_t get_flags() const override { return flags; }

    void draw(RID p_canvas_item, const Point2& p_pos, const Color& p_modulate = Color(1, 1, 1),
              bool p_transpose = false, const Ref<Texture>& p_normal_map = Ref<Texture>()) const override;
    void draw_rect(RID p_canvas_item, const Rect2& p_rect, bool p_tile, const Color& p_modulate = Color(1, 1, 1),
                   bool p_transpose = false, const Ref<Texture>& p_normal_map = Ref<Texture>()) const override;
    void draw_rect_region(RID p_canvas_item, const Rect2& p_rect, const Rect2& p_src_rect,
                          const Color& p_modulate = Color(1, 1, 1), bool p_transpose = false,
                          const Ref<Texture>& p_normal_map = Ref<Texture>(), bool p_clip_uv = true) const override;

    void set_storage(Storage p_storage) { storage = p_storage; }
    Storage get_storage() const { return storage; }
    void set_lossy_storage_quality(float p_quality) { lossy_storage_quality = p_quality; }
    float get_lossy_storage_quality() const { return lossy_storage_quality; }
    // Changes the reported and drawn size; a zero component keeps its value.
    void set_size_override(const Size2& p_size);
};

VARIANT_ENUM_CAST(ImageTexture::Storage);

// Shared by the textures that answer hit tests from an alpha cache: builds
// the cache from the texture's pixels when there is none and answers the
// bit at the coordinate scaled from the reported size to the pixels. With
// no pixels, or a reported or cached size of 0, every pixel counts as
// opaque (the scaling would divide by zero).
bool texture_alpha_cache_opaque(Ref<BitMap>& r_cache, const Texture& p_texture, int p_width, int p_height, int p_x,
                                int p_y);
