#include "core/image.h"

#include "core/error_macros.h"
#include "core/variant.h"

// One row of the format table: bytes a pixel (or a block row), the block
// side, the right shift applied to a level's byte count and the smallest
// level the offset queries halve down to.
struct ImageFormatInfo {
    int pixel_size;
    int block;
    int shift;
    int min_w;
    int min_h;
};

static const ImageFormatInfo image_format_info[Image::FORMAT_MAX] = {
    {1, 1, 0, 1, 1},  {2, 1, 0, 1, 1},  {1, 1, 0, 1, 1},  {2, 1, 0, 1, 1},  {3, 1, 0, 1, 1},
    {4, 1, 0, 1, 1},  {2, 1, 0, 1, 1},  {2, 1, 0, 1, 1},  {4, 1, 0, 1, 1},  {8, 1, 0, 1, 1},
    {12, 1, 0, 1, 1}, {16, 1, 0, 1, 1}, {2, 1, 0, 1, 1},  {4, 1, 0, 1, 1},  {6, 1, 0, 1, 1},
    {8, 1, 0, 1, 1},  {4, 1, 0, 1, 1},  {1, 4, 1, 4, 4},  {1, 4, 0, 4, 4},  {1, 4, 0, 4, 4},
    {1, 4, 1, 4, 4},  {1, 4, 0, 4, 4},  {1, 4, 0, 4, 4},  {1, 4, 0, 4, 4},  {1, 4, 0, 4, 4},
    {1, 4, 2, 16, 8}, {1, 4, 2, 16, 8}, {1, 4, 1, 8, 8},  {1, 4, 1, 8, 8},  {1, 4, 1, 4, 4},
    {1, 4, 1, 4, 4},  {1, 4, 1, 4, 4},  {1, 4, 0, 4, 4},  {1, 4, 0, 4, 4},  {1, 4, 1, 4, 4},
    {1, 4, 0, 4, 4},  {1, 4, 1, 4, 4},
};

// What every query answers for a value beyond the table.
static const ImageFormatInfo image_format_info_none = {0, 1, 0, 1, 1};

static const ImageFormatInfo& image_format_row(Image::Format p_format) {
    return (p_format >= 0 && p_format < Image::FORMAT_MAX) ? image_format_info[p_format] : image_format_info_none;
}

const char* Image::format_names[Image::FORMAT_MAX] = {
    "Lum8",       "LumAlpha8",  "Red8",      "RedGreen",   "RGB8",           "RGBA8",     "RGBA4444",
    "RGBA5551",   "RFloat",     "RGFloat",   "RGBFloat",   "RGBAFloat",      "RHalf",     "RGHalf",
    "RGBHalf",    "RGBAHalf",   "RGBE9995",  "DXT1 RGB8",  "DXT3 RGBA8",     "DXT5 RGBA8", "RGTC Red8",
    "RGTC RedGreen8", "BPTC_RGBA", "BPTC_RGBF", "BPTC_RGBFU", "PVRTC2",      "PVRTC2A",   "PVRTC4",
    "PVRTC4A",    "ETC",        "ETC2_R11",  "ETC2_R11S",  "ETC2_RG11",      "ETC2_RG11S", "ETC2_RGB8",
    "ETC2_RGBA8", "ETC2_RGB8A1",
};

SavePNGFunc Image::save_png_func = nullptr;
SavePNGBufferFunc Image::save_png_buffer_func = nullptr;
SaveEXRFunc Image::save_exr_func = nullptr;
ImageMemLoadFunc Image::_png_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_jpg_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_webp_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_tga_mem_loader_func = nullptr;
ImageMemLoadFunc Image::_bmp_mem_loader_func = nullptr;
PoolVector<uint8_t> (*Image::png_packer)(const Ref<Image>& p_image) = nullptr;
Ref<Image> (*Image::png_unpacker)(const PoolVector<uint8_t>& p_buffer) = nullptr;
PoolVector<uint8_t> (*Image::webp_lossy_packer)(const Ref<Image>& p_image, float p_quality) = nullptr;
PoolVector<uint8_t> (*Image::webp_lossless_packer)(const Ref<Image>& p_image) = nullptr;
Ref<Image> (*Image::webp_unpacker)(const PoolVector<uint8_t>& p_buffer) = nullptr;
void (*Image::_image_compress_bc_func)(Image*, float, Image::CompressSource) = nullptr;
void (*Image::_image_compress_bptc_func)(Image*, float, Image::CompressSource) = nullptr;
void (*Image::_image_compress_pvrtc2_func)(Image*) = nullptr;
void (*Image::_image_compress_pvrtc4_func)(Image*) = nullptr;
void (*Image::_image_compress_etc1_func)(Image*, float, Image::CompressSource) = nullptr;
void (*Image::_image_compress_etc2_func)(Image*, float, Image::CompressSource) = nullptr;
void (*Image::_image_decompress_pvrtc)(Image*) = nullptr;
void (*Image::_image_decompress_bc)(Image*) = nullptr;
void (*Image::_image_decompress_bptc)(Image*) = nullptr;
void (*Image::_image_decompress_etc1)(Image*) = nullptr;
void (*Image::_image_decompress_etc2)(Image*) = nullptr;

void Image::set_compress_bc_func(void (*p_compress_func)(Image*, float, CompressSource)) {
    _image_compress_bc_func = p_compress_func;
}

void Image::set_compress_bptc_func(void (*p_compress_func)(Image*, float, CompressSource)) {
    _image_compress_bptc_func = p_compress_func;
}

int Image::get_format_pixel_size(Format p_format) { return image_format_row(p_format).pixel_size; }
int Image::get_format_pixel_rshift(Format p_format) { return image_format_row(p_format).shift; }
int Image::get_format_block_size(Format p_format) { return image_format_row(p_format).block; }

void Image::get_format_min_pixel_size(Format p_format, int& r_w, int& r_h) {
    r_w = image_format_row(p_format).min_w;
    r_h = image_format_row(p_format).min_h;
}

String Image::get_format_name(Format p_format) {
    ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
    return format_names[p_format];
}

// The stored size of one level: each side rounded up to whole blocks.
static int64_t image_level_size(int64_t p_w, int64_t p_h, const ImageFormatInfo& p_info) {
    const int64_t block = p_info.block;
    if (p_w % block) p_w += block - p_w % block;
    if (p_h % block) p_h += block - p_h % block;
    return (p_w * p_h * p_info.pixel_size) >> p_info.shift;
}

int64_t Image::_get_dst_image_size(int p_width, int p_height, Format p_format, int& r_mipmaps, int p_mipmaps) {
    const ImageFormatInfo& info = image_format_row(p_format);
    int64_t w = p_width;
    int64_t h = p_height;
    int64_t size = 0;
    int count = 0;
    // A level count beyond 64 halvings cannot occur for 32-bit sides; the
    // bound keeps a non-positive size from looping.
    constexpr int max_levels = 64;
    while (count < max_levels) {
        size += image_level_size(w, h, info);
        if (p_mipmaps >= 0 && count == p_mipmaps) break;
        if (p_mipmaps < 0 && w <= 1 && h <= 1) break;
        w = MAX(w / 2, int64_t(1));
        h = MAX(h / 2, int64_t(1));
        count++;
    }
    r_mipmaps = count;
    return size;
}

int64_t Image::get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
    int mm;
    return _get_dst_image_size(p_width, p_height, p_format, mm, p_mipmaps ? -1 : 0);
}

int Image::get_image_required_mipmaps(int p_width, int p_height, Format p_format) {
    int mm;
    _get_dst_image_size(p_width, p_height, p_format, mm, -1);
    return mm;
}

int64_t Image::get_image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
    if (p_mipmap <= 0) return 0;
    int mm;
    return _get_dst_image_size(p_width, p_height, p_format, mm, p_mipmap - 1);
}

bool Image::is_size_po2() const {
    return uint32_t(width) == next_power_of_2(uint32_t(width)) && uint32_t(height) == next_power_of_2(uint32_t(height));
}

int Image::get_mipmap_count() const {
    if (!mipmaps) return 0;
    return get_image_required_mipmaps(width, height, format);
}

// Offsets follow the chain-size rule for every format, so that offset plus
// size never runs past the buffer (for PVRTC the format minimum would give
// offsets beyond it); the reported dimensions halve down to the minimum.
void Image::_get_mipmap_offset_and_size(int p_mipmap, int& r_offset, int& r_width, int& r_height) const {
    r_offset = int(get_image_mipmap_offset(width, height, format, p_mipmap));
    int min_w, min_h;
    get_format_min_pixel_size(format, min_w, min_h);
    int w = width;
    int h = height;
    for (int i = 0; i < p_mipmap; i++) {
        w = MAX(w >> 1, min_w);
        h = MAX(h >> 1, min_h);
    }
    r_width = w;
    r_height = h;
}

int Image::get_mipmap_offset(int p_mipmap) const {
    ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
    int ofs, w, h;
    _get_mipmap_offset_and_size(p_mipmap, ofs, w, h);
    return ofs;
}

void Image::get_mipmap_offset_and_size(int p_mipmap, int& r_ofs, int& r_size) const {
    int ofs, w, h;
    _get_mipmap_offset_and_size(p_mipmap, ofs, w, h);
    int ofs2;
    _get_mipmap_offset_and_size(p_mipmap + 1, ofs2, w, h);
    r_ofs = ofs;
    r_size = ofs2 - ofs;
}

void Image::get_mipmap_offset_size_and_dimensions(int p_mipmap, int& r_ofs, int& r_size, int& w, int& h) const {
    int ofs;
    _get_mipmap_offset_and_size(p_mipmap, ofs, w, h);
    int ofs2, w2, h2;
    _get_mipmap_offset_and_size(p_mipmap + 1, ofs2, w2, h2);
    r_ofs = ofs;
    r_size = ofs2 - ofs;
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
    mipmaps = p_use_mipmaps;
    create(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int p_width, int p_height, bool p_mipmaps, Format p_format, const PoolVector<uint8_t>& p_data) {
    mipmaps = p_mipmaps;
    create(p_width, p_height, p_mipmaps, p_format, p_data);
}

Image::~Image() { write_lock.release(); }

#define IMAGE_CHECK_SIZE_LIMITS(m_width, m_height, m_tail)                                                      \
    ERR_FAIL_COND_MSG(m_width <= 0, "The Image width specified (" + itos(m_width) +                          \
                                        " pixels) must be greater than 0 pixels.");                           \
    ERR_FAIL_COND_MSG(m_height <= 0, "The Image height specified (" + itos(m_height) +                       \
                                         " pixels) must be greater than 0 pixels.");                          \
    ERR_FAIL_COND_MSG(m_width > MAX_WIDTH, "The Image width specified (" + itos(m_width) +                   \
                                               " pixels) cannot be greater than " + itos(MAX_WIDTH) + m_tail); \
    ERR_FAIL_COND_MSG(m_height > MAX_HEIGHT, "The Image height specified (" + itos(m_height) +               \
                                                 " pixels) cannot be greater than " + itos(MAX_HEIGHT) + m_tail);

static String image_too_large_message(int64_t p_size) {
    return "Image data size of " + itos(p_size) + " bytes exceeds the largest image buffer of " +
           itos(Image::MAX_DATA_SIZE) + " bytes.";
}

void Image::create(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
    IMAGE_CHECK_SIZE_LIMITS(p_width, p_height, "pixels.")
    ERR_FAIL_COND_MSG(is_locked(), "Cannot create image when it is locked.");
    ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX,
                       "The Image format specified (" + itos(p_format) + ") is out of range. See Image's Format enum.");

    int mm = 0;
    const int64_t size = _get_dst_image_size(p_width, p_height, p_format, mm, p_use_mipmaps ? -1 : 0);
    ERR_FAIL_COND_MSG(size > MAX_DATA_SIZE, image_too_large_message(size));

    // The new pixels go into a buffer of their own: a failed allocation
    // leaves the image (and whoever shares its old buffer) as it was.
    PoolVector<uint8_t> fresh;
    Error err = fresh.resize(int(size));
    ERR_FAIL_COND_MSG(err != OK, "Cannot allocate the image data.");
    {
        PoolVector<uint8_t>::Write w = fresh.write();
        ERR_FAIL_NULL(w.ptr());
        memset(w.ptr(), 0, size_t(size));
    }
    data = fresh;
    mipmaps = p_use_mipmaps;
    format = p_format;
    width = p_width;
    height = p_height;
}

static String image_size_description(int p_width, int p_height, Image::Format p_format, bool p_mipmaps, int p_count) {
    String mips;
    if (!p_mipmaps)
        mips = "without mipmaps";
    else if (p_count == 1)
        mips = "with 1 mipmap";
    else
        mips = "with " + itos(p_count) + " mipmaps";
    return itos(p_width) + "x" + itos(p_height) + "x" + itos(Image::get_format_pixel_size(p_format)) + " (" + mips +
           ")";
}

void Image::create(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const PoolVector<uint8_t>& p_data) {
    IMAGE_CHECK_SIZE_LIMITS(p_width, p_height, " pixels.")
    ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX,
                       "The Image format specified (" + itos(p_format) + ") is out of range. See Image's Format enum.");
    // The lock writes into the buffer it opened; swapping the buffer under
    // it would leave it writing into one that is no longer this image's.
    ERR_FAIL_COND_MSG(is_locked(), "Cannot create image when it is locked.");

    int mm = 0;
    const int64_t size = _get_dst_image_size(p_width, p_height, p_format, mm, p_use_mipmaps ? -1 : 0);
    ERR_FAIL_COND_MSG(size > MAX_DATA_SIZE, image_too_large_message(size));
    if (size != p_data.size()) {
        ERR_FAIL_MSG("Expected Image data size of " +
                     image_size_description(p_width, p_height, p_format, p_use_mipmaps, mm) + " = " + itos(size) +
                     " bytes, got " + itos(p_data.size()) + " bytes instead.");
    }
    format = p_format;
    width = p_width;
    height = p_height;
    data = p_data;
    mipmaps = p_use_mipmaps;
}

void Image::lock() {
    ERR_FAIL_COND(data.size() == 0);
    if (is_locked()) return;
    write_lock = data.write();
}

void Image::unlock() { write_lock.release(); }

Ref<Resource> Image::duplicate(bool) const {
    Ref<Image> copy;
    copy.instance();
    copy->width = width;
    copy->height = height;
    copy->mipmaps = mipmaps;
    copy->format = format;
    copy->data = data;
    return copy;
}

void Image::copy_internals_from(const Ref<Image>& p_image) {
    ERR_FAIL_COND_MSG(p_image.is_null(), "It's not a reference to a valid Image object.");
    // An open lock points into the buffer being replaced.
    if (p_image.ptr() != this) write_lock.release();
    format = p_image->format;
    width = p_image->width;
    height = p_image->height;
    mipmaps = p_image->mipmaps;
    data = p_image->data;
}

// Takes over another image's fields and buffer; for the operations that
// build their result apart.
void Image::_take_over(Image& p_other) {
    write_lock.release();
    format = p_other.format;
    width = p_other.width;
    height = p_other.height;
    mipmaps = p_other.mipmaps;
    data = p_other.data;
}

Dictionary Image::_get_data() const {
    Dictionary d;
    d["width"] = width;
    d["height"] = height;
    d["format"] = get_format_name(format);
    d["mipmaps"] = mipmaps;
    d["data"] = data;
    return d;
}

void Image::_set_data(const Dictionary& p_data) {
    ERR_FAIL_COND(!p_data.has("width"));
    ERR_FAIL_COND(!p_data.has("height"));
    ERR_FAIL_COND(!p_data.has("format"));
    ERR_FAIL_COND(!p_data.has("mipmaps"));
    ERR_FAIL_COND(!p_data.has("data"));

    int dwidth = p_data["width"];
    int dheight = p_data["height"];
    String dformat = p_data["format"];
    bool dmipmaps = p_data["mipmaps"];
    PoolVector<uint8_t> ddata = p_data["data"];
    Format ddformat = FORMAT_MAX;
    for (int i = 0; i < FORMAT_MAX; i++) {
        if (dformat == get_format_name(Format(i))) {
            ddformat = Format(i);
            break;
        }
    }
    ERR_FAIL_COND(ddformat == FORMAT_MAX);
    create(dwidth, dheight, dmipmaps, ddformat, ddata);
}
