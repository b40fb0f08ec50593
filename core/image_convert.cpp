// Converting the pixels of level 0 to another uncompressed format: byte
// formats directly byte by byte, every other pair through colours.

#include <utility>

#include "core/error_macros.h"
#include "core/image.h"

// How a byte format holds its channels: the colour bytes, where alpha sits
// (-1: none) and whether its one colour byte is grey.
struct ImageByteLayout {
    int colour_bytes;
    int alpha_index;
    bool grey;
    int pixel_size;
};

static constexpr ImageByteLayout image_byte_layouts[6] = {
    {1, -1, true, 1},  // L8
    {1, 1, true, 2},   // LA8
    {1, -1, false, 1}, // R8
    {2, -1, false, 2}, // RG8
    {3, -1, false, 3}, // RGB8
    {3, 3, false, 4},  // RGBA8
};

// One tight loop per ordered pair, the layouts fixed at compile time.
template <int SRC, int DST>
static void image_convert_bytes(const uint8_t* p_src, uint8_t* p_dst, size_t p_count) {
    constexpr ImageByteLayout s = image_byte_layouts[SRC];
    constexpr ImageByteLayout d = image_byte_layouts[DST];
    for (size_t i = 0; i < p_count; i++) {
        const uint8_t* sp = p_src + i * s.pixel_size;
        uint8_t* dp = p_dst + i * d.pixel_size;
        uint32_t r, g, b;
        if constexpr (s.grey) {
            r = g = b = sp[0];
        } else {
            r = sp[0];
            g = s.colour_bytes > 1 ? sp[1] : 0;
            b = s.colour_bytes > 2 ? sp[2] : 0;
        }
        if constexpr (d.grey) {
            dp[0] = uint8_t((r + g + b) / 3);
        } else {
            dp[0] = uint8_t(r);
            if constexpr (d.colour_bytes > 1) dp[1] = uint8_t(g);
            if constexpr (d.colour_bytes > 2) dp[2] = uint8_t(b);
        }
        if constexpr (d.alpha_index >= 0) {
            if constexpr (s.alpha_index >= 0)
                dp[d.alpha_index] = sp[s.alpha_index];
            else
                dp[d.alpha_index] = 255;
        }
    }
}

typedef void (*ImageByteConverter)(const uint8_t*, uint8_t*, size_t);

template <int SRC, int... DST>
static constexpr void image_fill_converter_row(ImageByteConverter* p_row, std::integer_sequence<int, DST...>) {
    ((p_row[DST] = &image_convert_bytes<SRC, DST>), ...);
}

struct ImageByteConverterTable {
    ImageByteConverter table[6][6] = {};
    ImageByteConverterTable() {
        using seq = std::make_integer_sequence<int, 6>;
        image_fill_converter_row<0>(table[0], seq{});
        image_fill_converter_row<1>(table[1], seq{});
        image_fill_converter_row<2>(table[2], seq{});
        image_fill_converter_row<3>(table[3], seq{});
        image_fill_converter_row<4>(table[4], seq{});
        image_fill_converter_row<5>(table[5], seq{});
    }
};

static const ImageByteConverterTable image_byte_converters;

void Image::convert(Format p_new_format) {
    if (data.size() == 0 || p_new_format == format) return;
    ERR_FAIL_COND_MSG(is_locked(), "Cannot convert image when it is locked.");
    ERR_FAIL_COND_MSG(!_can_modify(format) || !_can_modify(p_new_format),
                      "Cannot convert to <-> from compressed formats. Use compress() and decompress() instead.");

    const bool gen_mipmaps = mipmaps;

    if (format <= FORMAT_RGBA8 && p_new_format <= FORMAT_RGBA8) {
        const int64_t size = get_image_data_size(width, height, p_new_format, false);
        PoolVector<uint8_t> fresh;
        ERR_FAIL_COND(fresh.resize(int(size)) != OK);
        {
            PoolVector<uint8_t>::Read r = data.read();
            PoolVector<uint8_t>::Write w = fresh.write();
            ERR_FAIL_NULL(w.ptr());
            image_byte_converters.table[format][p_new_format](r.ptr(), w.ptr(), size_t(width) * size_t(height));
        }
        data = fresh;
        format = p_new_format;
        mipmaps = false;
        if (gen_mipmaps) generate_mipmaps();
        return;
    }

    Image target(width, height, false, p_new_format);
    ERR_FAIL_COND(target.empty());
    lock();
    target.lock();
    for (int x = 0; x < width; x++) {
        for (int y = 0; y < height; y++) target.set_pixel(x, y, get_pixel(x, y));
    }
    target.unlock();
    unlock();
    if (gen_mipmaps) target.generate_mipmaps();
    _take_over(target);
}
