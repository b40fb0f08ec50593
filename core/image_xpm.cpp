// The XPM reader: a header line, one line per colour, one line per row of
// pixels. The reader checks every count against the lines and strings it
// was given, so short or inconsistent text is refused, never overrun.

#include <cstring>

#include "core/error_macros.h"
#include "core/hash_map.h"
#include "core/image.h"

static int image_xpm_hex_digit(char p_c) {
    if (p_c >= '0' && p_c <= '9') return p_c - '0';
    if (p_c >= 'a' && p_c <= 'f') return p_c - 'a' + 10;
    if (p_c >= 'A' && p_c <= 'F') return p_c - 'A' + 10;
    return -1;
}

// One colour line: the key's colour, or false when the line defines none.
static bool image_xpm_parse_colour(const char* p_line, int p_pixelchars, Color& r_colour, bool& r_transparent) {
    const char* p = p_line + p_pixelchars;
    while (*p == ' ' || *p == '\t') p++;
    if (*p != 'c') return false;
    p++;
    while (*p == ' ' || *p == '\t') p++;
    if (*p != '#') return false;
    p++;
    uint8_t col[3] = {0, 0, 0};
    int digits = 0;
    for (; digits < 6; digits++) {
        const int v = image_xpm_hex_digit(p[digits]);
        if (v < 0) break;
        col[digits / 2] = uint8_t(col[digits / 2] | (digits % 2 == 0 ? v << 4 : v));
    }
    // A complete FF00FF stands for transparency.
    r_transparent = digits == 6 && col[0] == 0xFF && col[1] == 0 && col[2] == 0xFF;
    if (r_transparent)
        r_colour = Color(0, 0, 0, 0);
    else
        r_colour = Color(float(col[0] / 255.0), float(col[1] / 255.0), float(col[2] / 255.0), 1);
    return true;
}

// A key of up to five characters packed into one word, byte for byte.
static uint64_t image_xpm_key(const char* p_chars, int p_count) {
    uint64_t key = 0;
    for (int i = 0; i < p_count; i++) key = (key << 8) | uint8_t(p_chars[i]);
    return key;
}

static uint8_t image_xpm_byte(float p_v) {
    const float v = p_v * 255.0f;
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return uint8_t(v);
}

void Image::create(const char** p_xpm, int p_line_count) {
    ERR_FAIL_NULL(p_xpm);
    ERR_FAIL_COND_MSG(p_line_count < 1, "XPM text has no header line.");
    mipmaps = false;

    String header = String(p_xpm[0]).replace("\t", " ");
    int size_width = 0, size_height = 0, colours = 0, pixelchars = 0;
    for (int i = 0; i < 4; i++) {
        const int v = header.get_slicec(' ', i).to_int();
        if (i == 0) size_width = v;
        if (i == 1) size_height = v;
        if (i == 2) colours = v;
        if (i == 3) pixelchars = v;
    }
    ERR_FAIL_COND(colours > 32766);
    ERR_FAIL_COND(pixelchars > 5);
    ERR_FAIL_COND(size_width > 32767);
    ERR_FAIL_COND(size_height > 32767);
    // Without colours, keys or lines enough for them, no pixel can be read.
    ERR_FAIL_COND(colours < 1);
    ERR_FAIL_COND(pixelchars < 1);
    ERR_FAIL_COND(size_width < 1 || size_height < 1);
    ERR_FAIL_COND_MSG(int64_t(p_line_count) < 1 + int64_t(colours) + size_height,
                      "XPM text has fewer lines than its header announces.");

    HashMap<uint64_t, Color> colormap;
    bool has_alpha = false;
    for (int i = 1; i <= colours; i++) {
        const char* line = p_xpm[i];
        ERR_FAIL_NULL(line);
        if (int(strlen(line)) < pixelchars) continue;
        Color colour;
        bool transparent = false;
        if (!image_xpm_parse_colour(line, pixelchars, colour, transparent)) continue;
        if (transparent) has_alpha = true;
        colormap[image_xpm_key(line, pixelchars)] = colour;
    }

    const Format fmt = has_alpha ? FORMAT_RGBA8 : FORMAT_RGB8;
    create(size_width, size_height, false, fmt);
    if (width != size_width || height != size_height || format != fmt || data.size() == 0) return;

    PoolVector<uint8_t>::Write w = data.write();
    uint8_t* out = w.ptr();
    ERR_FAIL_NULL(out);
    const int ps = has_alpha ? 4 : 3;
    for (int y = 0; y < size_height; y++) {
        const char* line = p_xpm[1 + colours + y];
        ERR_FAIL_NULL(line);
        ERR_FAIL_COND_MSG(int64_t(strlen(line)) < int64_t(size_width) * pixelchars,
                          "XPM pixel row is shorter than the image width.");
        for (int x = 0; x < size_width; x++) {
            const Color* colour = colormap.getptr(image_xpm_key(line + x * pixelchars, pixelchars));
            ERR_FAIL_COND_MSG(!colour, "No colour found for the key at row " + itos(y) + ", column " + itos(x) + ".");
            uint8_t* px = out + (size_t(y) * size_width + x) * ps;
            px[0] = image_xpm_byte(colour->r);
            px[1] = image_xpm_byte(colour->g);
            px[2] = image_xpm_byte(colour->b);
            if (has_alpha) px[3] = image_xpm_byte(colour->a);
        }
    }
}

Image::Image(const char** p_xpm, int p_line_count) { create(p_xpm, p_line_count); }
