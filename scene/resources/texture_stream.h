#pragma once

// StreamTexture: a texture read from the engine's stream texture files
// (".stex", magic "OVST"). It owns one rendering-server texture for its
// whole life and fills it from a file: the reader turns the file into an
// Image, the texture allocates the server texture at the image's size with
// the file's flags and uploads the pixels. ResourceFormatLoaderStreamTexture
// makes such files loadable through the resource loader.
//
// The file: a 20-byte header (magic, width, custom width, height, custom
// height as 16-bit numbers, texture flags, data format as 32-bit numbers,
// little-endian), then either raw pixels of the header's size and format or
// a chain of PNG or WebP pieces, one per mipmap level, the largest first.

#include "core/io/resource_loader.h"
#include "scene/resources/bit_map.h"
#include "scene/resources/texture.h"

class StreamTexture : public Texture {
    ORVCLASS(StreamTexture, Texture);

public:
    // Data-format bits above the raw format's 20 bits.
    enum DataFormatBits : uint32_t {
        FORMAT_MASK_IMAGE_FORMAT = (1u << 20) - 1,
        FORMAT_BIT_LOSSLESS = 1u << 20,
        FORMAT_BIT_LOSSY = 1u << 21,
        FORMAT_BIT_STREAM = 1u << 22,
        FORMAT_BIT_HAS_MIPMAPS = 1u << 23,
    };
    static constexpr int HEADER_SIZE = 20;

    // Class-wide hooks for renderers that ask a texture to be re-imported;
    // nothing sets them in this program.
    typedef void (*TextureFormatRequestCallback)(const Ref<StreamTexture>&);
    static TextureFormatRequestCallback request_3d_callback;
    static TextureFormatRequestCallback request_srgb_callback;
    static TextureFormatRequestCallback request_normal_callback;

private:
    String path_to_file;
    RID texture;
    Image::Format format = Image::FORMAT_MAX;
    uint32_t flags = 0;
    int w = 0;
    int h = 0;
    mutable Ref<BitMap> alpha_cache;

    // Reads the file into the image. Every size the file states is checked
    // against the bytes it holds before anything is allocated for it.
    Error _load_data(const String& p_path, int& r_width, int& r_height, int& r_custom_width, int& r_custom_height,
                     uint32_t& r_flags, Ref<Image>& r_image);
    static void _requested_3d(void* p_ud);
    static void _requested_srgb(void* p_ud);
    static void _requested_normal(void* p_ud);

protected:
    static void _bind_methods();
    void _validate_property(PropertyInfo& r_property) const override;

public:
    StreamTexture();
    ~StreamTexture() override;

    Error load(const String& p_path);
    String get_load_path() const { return path_to_file; }
    Image::Format get_format() const { return format; }

    void reload_from_file() override;
    void set_path(const String& p_path, bool p_take_over = false) override;
    RID get_rid() const override { return texture; }
    int get_width() const override { return w; }
    int get_height() const override { return h; }
    bool is_pixel_opaque(int p_x, int p_y) const override;
    bool has_alpha() const override { return false; }
    void set_flags(uint32_t p_flags) override;
    uint32_t get_flags() const override { return flags; }
    Ref<Image> get_data() const override;

    void draw(RID p_canvas_item, const Point2& p_pos, const Color& p_modulate = Color(1, 1, 1),
              bool p_transpose = false, const Ref<Texture>& p_normal_map = Ref<Texture>()) const override;
    void draw_rect(RID p_canvas_item, const Rect2& p_rect, bool p_tile, const Color& p_modulate = Color(1, 1, 1),
                   bool p_transpose = false, const Ref<Texture>& p_normal_map = Ref<Texture>()) const override;
    void draw_rect_region(RID p_canvas_item, const Rect2& p_rect, const Rect2& p_src_rect,
                          const Color& p_modulate = Color(1, 1, 1), bool p_transpose = false,
                          const Ref<Texture>& p_normal_map = Ref<Texture>(), bool p_clip_uv = true) const override;
};

class ResourceFormatLoaderStreamTexture : public ResourceFormatLoader {
    ORVCLASS(ResourceFormatLoaderStreamTexture, ResourceFormatLoader);

public:
    RES load(const String& p_path, const String& p_original_path = "", Error* r_error = nullptr) override;
    void get_recognized_extensions(List<String>* p_extensions) const override;
    bool handles_type(const String& p_type) const override;
    String get_resource_type(const String& p_path) const override;
};
