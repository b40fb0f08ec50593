#pragma once

// The engine's pixel container: one picture of a width, a height and a pixel
// format, optionally followed by its whole mipmap chain, all in one
// copy-on-write byte buffer. Copies share the buffer until one of them
// writes; every operation that writes makes the buffer its own first, so a
// duplicate never changes behind its holder's back.
//
// The operations are split by concern over the image_*.cpp files: the data
// model (image.cpp), pixel access, conversions and channel operations,
// mipmaps, the scaler kernels and resizing, rectangle operations, XPM text,
// the loading and saving hooks, and the script bindings.

#include <cstddef>
#include <cstdint>

#include "core/color.h"
#include "core/dictionary.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/pool_vector.h"
#include "core/resource.h"
#include "core/type_info.h"

class Image;

typedef Error (*SavePNGFunc)(const String& p_path, const Ref<Image>& p_img);
typedef PoolVector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image>& p_img);
typedef Error (*SaveEXRFunc)(const String& p_path, const Ref<Image>& p_img, bool p_grayscale);
typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t* p_png, int p_size);

class Image : public Resource {
    ORVCLASS(Image, Resource)

public:
    enum {
        MAX_WIDTH = 16384,
        MAX_HEIGHT = 16384,
    };
    // The largest buffer an image may hold: byte sizes and offsets are
    // signed 32-bit values everywhere else.
    static constexpr int64_t MAX_DATA_SIZE = INT32_MAX;

    enum Format {
        FORMAT_L8,
        FORMAT_LA8,
        FORMAT_R8,
        FORMAT_RG8,
        FORMAT_RGB8,
        FORMAT_RGBA8,
        FORMAT_RGBA4444,
        FORMAT_RGBA5551,
        FORMAT_RF,
        FORMAT_RGF,
        FORMAT_RGBF,
        FORMAT_RGBAF,
        FORMAT_RH,
        FORMAT_RGH,
        FORMAT_RGBH,
        FORMAT_RGBAH,
        FORMAT_RGBE9995,
        FORMAT_DXT1,
        FORMAT_DXT3,
        FORMAT_DXT5,
        FORMAT_RGTC_R,
        FORMAT_RGTC_RG,
        FORMAT_BPTC_RGBA,
        FORMAT_BPTC_RGBF,
        FORMAT_BPTC_RGBFU,
        FORMAT_PVRTC2,
        FORMAT_PVRTC2A,
        FORMAT_PVRTC4,
        FORMAT_PVRTC4A,
        FORMAT_ETC,
        FORMAT_ETC2_R11,
        FORMAT_ETC2_R11S,
        FORMAT_ETC2_RG11,
        FORMAT_ETC2_RG11S,
        FORMAT_ETC2_RGB8,
        FORMAT_ETC2_RGBA8,
        FORMAT_ETC2_RGB8A1,
        FORMAT_MAX
    };

    enum Interpolation {
        INTERPOLATE_NEAREST,
        INTERPOLATE_BILINEAR,
        INTERPOLATE_CUBIC,
        INTERPOLATE_TRILINEAR,
        INTERPOLATE_LANCZOS,
    };

    enum AlphaMode {
        ALPHA_NONE,
        ALPHA_BIT,
        ALPHA_BLEND
    };

    enum CompressMode {
        COMPRESS_S3TC,
        COMPRESS_PVRTC2,
        COMPRESS_PVRTC4,
        COMPRESS_ETC,
        COMPRESS_ETC2,
        COMPRESS_BPTC,
        COMPRESS_MAX,
    };

    enum CompressSource {
        COMPRESS_SOURCE_GENERIC,
        COMPRESS_SOURCE_SRGB,
        COMPRESS_SOURCE_NORMAL,
        COMPRESS_SOURCE_LAYERED,
        COMPRESS_SOURCE_MAX,
    };

    enum DetectChannels {
        DETECTED_L,
        DETECTED_LA,
        DETECTED_R,
        DETECTED_RG,
        DETECTED_RGB,
        DETECTED_RGBA,
    };

    static const char* format_names[FORMAT_MAX];

    // Hooks that the PNG driver and the format modules install at start-up;
    // null until then, never reset.
    static SavePNGFunc save_png_func;
    static SavePNGBufferFunc save_png_buffer_func;
    static SaveEXRFunc save_exr_func;
    static ImageMemLoadFunc _png_mem_loader_func;
    static ImageMemLoadFunc _jpg_mem_loader_func;
    static ImageMemLoadFunc _webp_mem_loader_func;
    static ImageMemLoadFunc _tga_mem_loader_func;
    static ImageMemLoadFunc _bmp_mem_loader_func;
    static PoolVector<uint8_t> (*png_packer)(const Ref<Image>& p_image);
    static Ref<Image> (*png_unpacker)(const PoolVector<uint8_t>& p_buffer);
    static PoolVector<uint8_t> (*webp_lossy_packer)(const Ref<Image>& p_image, float p_quality);
    static PoolVector<uint8_t> (*webp_lossless_packer)(const Ref<Image>& p_image);
    static Ref<Image> (*webp_unpacker)(const PoolVector<uint8_t>& p_buffer);

    static void (*_image_compress_bc_func)(Image*, float, CompressSource p_source);
    static void (*_image_compress_bptc_func)(Image*, float, CompressSource p_source);
    static void (*_image_compress_pvrtc2_func)(Image*);
    static void (*_image_compress_pvrtc4_func)(Image*);
    static void (*_image_compress_etc1_func)(Image*, float, CompressSource p_source);
    static void (*_image_compress_etc2_func)(Image*, float, CompressSource p_source);
    static void (*_image_decompress_pvrtc)(Image*);
    static void (*_image_decompress_bc)(Image*);
    static void (*_image_decompress_bptc)(Image*);
    static void (*_image_decompress_etc1)(Image*);
    static void (*_image_decompress_etc2)(Image*);

    static void set_compress_bc_func(void (*p_compress_func)(Image*, float, CompressSource));
    static void set_compress_bptc_func(void (*p_compress_func)(Image*, float, CompressSource));

private:
    PoolVector<uint8_t>::Write write_lock;
    Format format = FORMAT_L8;
    PoolVector<uint8_t> data;
    int width = 0;
    int height = 0;
    bool mipmaps = false;

protected:
    static void _bind_methods();

public:
    // --- data model (image.cpp) ---
    int get_width() const { return width; }
    int get_height() const { return height; }
    Vector2 get_size() const { return Vector2(float(width), float(height)); }
    Format get_format() const { return format; }
    bool has_mipmaps() const { return mipmaps; }
    bool empty() const { return data.size() == 0; }
    bool is_compressed() const { return format > FORMAT_RGBE9995; }
    bool is_size_po2() const;
    bool is_locked() const { return write_lock.ptr() != nullptr; }
    PoolVector<uint8_t> get_data() const { return data; }
    int get_mipmap_count() const;
    int get_mipmap_offset(int p_mipmap) const;
    void get_mipmap_offset_and_size(int p_mipmap, int& r_ofs, int& r_size) const;
    void get_mipmap_offset_size_and_dimensions(int p_mipmap, int& r_ofs, int& r_size, int& w, int& h) const;

    static int get_format_pixel_size(Format p_format);
    static int get_format_pixel_rshift(Format p_format);
    static int get_format_block_size(Format p_format);
    static void get_format_min_pixel_size(Format p_format, int& r_w, int& r_h);
    static String get_format_name(Format p_format);
    // Byte sizes in 64 bits: the largest float images do not fit 32 bits,
    // and creation refuses anything above MAX_DATA_SIZE.
    static int64_t get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps = false);
    static int get_image_required_mipmaps(int p_width, int p_height, Format p_format);
    static int64_t get_image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap);
    static bool _can_modify(Format p_format) { return p_format <= FORMAT_RGBE9995; }

    Image() = default;
    Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
    Image(int p_width, int p_height, bool p_mipmaps, Format p_format, const PoolVector<uint8_t>& p_data);
    // Encoded bytes in memory: the PNG hook first, then the JPEG hook.
    Image(const uint8_t* p_mem_png_jpg, int p_len = -1);
    // XPM text, one string a line; the count keeps the reader inside the array.
    Image(const char** p_xpm, int p_line_count);
    template <size_t N> explicit Image(const char* (&p_xpm)[N]) : Image(p_xpm, int(N)) {}
    ~Image() override;

    void create(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
    void create(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const PoolVector<uint8_t>& p_data);
    void create(const char** p_xpm, int p_line_count);

    void lock();
    void unlock();

    Ref<Resource> duplicate(bool p_subresources = false) const override;
    void copy_internals_from(const Ref<Image>& p_image);

    Dictionary _get_data() const;
    void _set_data(const Dictionary& p_data);

    // --- pixel access (image_pixel.cpp) ---
    Color get_pixel(int p_x, int p_y) const;
    Color get_pixelv(const Point2& p_src) const { return get_pixel(int(p_src.x), int(p_src.y)); }
    void set_pixel(int p_x, int p_y, const Color& p_color);
    void set_pixelv(const Point2& p_dst, const Color& p_color) { set_pixel(int(p_dst.x), int(p_dst.y), p_color); }

    // --- conversions and channel operations (image_convert.cpp, image_channels.cpp) ---
    void convert(Format p_new_format);
    DetectChannels get_detected_channels();
    void optimize_channels();
    AlphaMode detect_alpha() const;
    bool is_invisible() const;
    Rect2 get_used_rect() const;
    void premultiply_alpha();
    void fix_alpha_edges();
    void srgb_to_linear();
    Ref<Image> rgbe_to_srgb();
    void normalize();
    void normalmap_to_xy();
    void bumpmap_to_normalmap(float bump_scale = 1.0f);
    Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, float p_lossy_quality = 0.7f);
    Error decompress();

    // --- mipmaps (image_mipmaps.cpp) ---
    Error generate_mipmaps(bool p_renormalize = false);
    void clear_mipmaps();
    static void average_4_uint8(uint8_t& p_out, const uint8_t& p_a, const uint8_t& p_b, const uint8_t& p_c,
                                const uint8_t& p_d);
    static void average_4_float(float& p_out, const float& p_a, const float& p_b, const float& p_c, const float& p_d);
    static void average_4_half(uint16_t& p_out, const uint16_t& p_a, const uint16_t& p_b, const uint16_t& p_c,
                               const uint16_t& p_d);
    static void average_4_rgbe9995(uint32_t& p_out, const uint32_t& p_a, const uint32_t& p_b, const uint32_t& p_c,
                                   const uint32_t& p_d);
    static void renormalize_uint8(uint8_t* p_rgb);
    static void renormalize_float(float* p_rgb);
    static void renormalize_half(uint16_t* p_rgb);
    static void renormalize_rgbe9995(uint32_t* p_rgb);

    // --- resizing and cropping (image_resize.cpp) ---
    void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
    void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
    void shrink_x2();
    void expand_x2_hq2x();
    void crop_from_point(int p_x, int p_y, int p_width, int p_height);
    void crop(int p_width, int p_height);

    // --- rectangle operations (image_rect.cpp) ---
    void blit_rect(const Ref<Image>& p_src, const Rect2& p_src_rect, const Point2& p_dest);
    void blit_rect_mask(const Ref<Image>& p_src, const Ref<Image>& p_mask, const Rect2& p_src_rect,
                        const Point2& p_dest);
    void blend_rect(const Ref<Image>& p_src, const Rect2& p_src_rect, const Point2& p_dest);
    void blend_rect_mask(const Ref<Image>& p_src, const Ref<Image>& p_mask, const Rect2& p_src_rect,
                         const Point2& p_dest);
    void fill(const Color& p_color);
    void fill_rect(const Rect2& p_rect, const Color& p_color);
    void flip_x();
    void flip_y();
    Ref<Image> get_rect(const Rect2& p_area) const;

    // --- loading and saving (image_loading.cpp) ---
    Error load(const String& p_path);
    Error save_png(const String& p_path) const;
    PoolVector<uint8_t> save_png_to_buffer() const;
    Error save_exr(const String& p_path, bool p_grayscale = false) const;
    Error load_png_from_buffer(const PoolVector<uint8_t>& p_array);
    Error load_jpg_from_buffer(const PoolVector<uint8_t>& p_array);
    Error load_webp_from_buffer(const PoolVector<uint8_t>& p_array);
    Error load_tga_from_buffer(const PoolVector<uint8_t>& p_array);
    Error load_bmp_from_buffer(const PoolVector<uint8_t>& p_array);

private:
    static int64_t _get_dst_image_size(int p_width, int p_height, Format p_format, int& r_mipmaps,
                                       int p_mipmaps = -1);
    void _get_mipmap_offset_and_size(int p_mipmap, int& r_offset, int& r_width, int& r_height) const;
    void _take_over(Image& p_other);
    Error _load_from_buffer(const PoolVector<uint8_t>& p_array, ImageMemLoadFunc p_loader);
    void _resize_through_colors(int p_width, int p_height, Interpolation p_interpolation);
    void _blit_rect(const Image* p_src, const Rect2& p_src_rect, const Point2& p_dest);
    void _resample_level0(Image& p_dst, int p_width, int p_height, Interpolation p_interpolation);

    void _create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
        create(p_width, p_height, p_use_mipmaps, p_format);
    }
    void _create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format,
                           const PoolVector<uint8_t>& p_data) {
        create(p_width, p_height, p_use_mipmaps, p_format, p_data);
    }
};

VARIANT_ENUM_CAST(Image::Format)
VARIANT_ENUM_CAST(Image::Interpolation)
VARIANT_ENUM_CAST(Image::CompressMode)
VARIANT_ENUM_CAST(Image::CompressSource)
VARIANT_ENUM_CAST(Image::AlphaMode)
