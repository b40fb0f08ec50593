#include "core/math/geometry.h"
#include "core/sort_array.h"

#include <stb/stb_rect_pack.h>

#include <cstdint>

namespace {

// Candidate atlas widths are the powers of two up to 2^12.
constexpr int ATLAS_MAX_WIDTH_EXPONENT = 12;

struct AtlasWorkRect {
    Vector2i size;
    Vector2i position;
    int index = 0;
    // Wider first.
    bool operator<(const AtlasWorkRect& p_r) const { return size.x > p_r.size.x; }
};

struct AtlasWorkRectResult {
    Vector<AtlasWorkRect> rects;
    int64_t max_w = 0;
    int64_t max_h = 0;
};

int64_t atlas_next_power_of_2(int64_t p_v) {
    if (p_v <= 0) return 0;
    int64_t p = 1;
    while (p < p_v) p <<= 1;
    return p;
}

// Places the sorted rectangles column by column in an atlas p_width wide.
// Heights are summed in 64 bits: false when they leave the 32-bit range.
bool atlas_layout(Vector<AtlasWorkRect>& r_rects, int p_width, AtlasWorkRectResult& r_result) {
    Vector<int64_t> hmax;
    hmax.resize(p_width);
    int64_t* hm = hmax.ptrw();
    for (int j = 0; j < p_width; j++) hm[j] = 0;
    int ofs = 0;
    int64_t limit_h = 0, max_w = 0, max_h = 0;
    AtlasWorkRect* w = r_rects.ptrw();
    for (int j = 0; j < r_rects.size(); j++) {
        const int width = w[j].size.x;
        if (ofs + width > p_width) ofs = 0;
        int64_t from_y = 0;
        for (int k = 0; k < width; k++) from_y = MAX(from_y, hm[ofs + k]);
        const int64_t end_h = from_y + w[j].size.y;
        if (end_h > INT32_MAX) return false;
        w[j].position = Vector2i(ofs, int(from_y));
        const int64_t end_w = ofs + width;
        if (ofs == 0) limit_h = end_h;
        for (int k = 0; k < width; k++) hm[ofs + k] = end_h;
        max_h = MAX(max_h, end_h);
        max_w = MAX(max_w, end_w);
        if (ofs == 0 || end_h > limit_h) ofs += width;
    }
    r_result.rects = r_rects;
    r_result.max_w = max_w;
    r_result.max_h = max_h;
    return true;
}

#define ATLAS_FAIL_COND(m_cond_text, m_cond)                                                                \
    if (unlikely(m_cond)) {                                                                                 \
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"" m_cond_text "\" is true.");      \
        return;                                                                                             \
    }

}  // namespace

void Geometry::make_atlas(const Vector<Vector2i>& p_rects, Vector<Vector2i>& r_result, Vector2i& r_size) {
    ERR_FAIL_COND(p_rects.size() == 0);
    for (int i = 0; i < p_rects.size(); i++) {
        ATLAS_FAIL_COND("p_rects[i].width <= 0", p_rects[i].x <= 0);
        ATLAS_FAIL_COND("p_rects[i].height <= 0", p_rects[i].y <= 0);
    }

    Vector<AtlasWorkRect> wrects;
    wrects.resize(p_rects.size());
    for (int i = 0; i < p_rects.size(); i++) {
        wrects.writer[i].size = p_rects[i];
        wrects.writer[i].index = i;
    }
    wrects.sort();
    const int widest = wrects[0].size.x;
    // No candidate width would hold it.
    ATLAS_FAIL_COND("widest > 4096", widest > (1 << ATLAS_MAX_WIDTH_EXPONENT));

    Vector<AtlasWorkRectResult> results;
    for (int i = 0; i <= ATLAS_MAX_WIDTH_EXPONENT; i++) {
        const int w = 1 << i;
        if (widest > w) continue;
        AtlasWorkRectResult result;
        if (atlas_layout(wrects, w, result)) results.push_back(result);
    }
    // Every layout stacked past the 32-bit range.
    ATLAS_FAIL_COND("results.size() == 0", results.size() == 0);

    int best = -1;
    real_t best_aspect = 1e20f;
    for (int i = 0; i < results.size(); i++) {
        const real_t h = float(atlas_next_power_of_2(results[i].max_h));
        const real_t w = float(atlas_next_power_of_2(results[i].max_w));
        const real_t aspect = h > w ? h / w : w / h;
        if (aspect < best_aspect) {
            best = i;
            best_aspect = aspect;
        }
    }
    ATLAS_FAIL_COND("best == -1", best == -1);

    r_result.resize(p_rects.size());
    const AtlasWorkRectResult& chosen = results[best];
    for (int i = 0; i < chosen.rects.size(); i++) r_result.writer[chosen.rects[i].index] = chosen.rects[i].position;
    r_size = Vector2i(int(chosen.max_w), int(chosen.max_h));
}

Vector<Geometry::PackRectsResult> Geometry::partial_pack_rects(const Vector<Vector2i>& p_sizes,
                                                                const Vector2i& p_atlas_size) {
    const int count = p_sizes.size();
    Vector<PackRectsResult> ret;
    ret.resize(count);
    // Without columns (or rows) nothing fits, and the packer needs a node per column.
    if (p_atlas_size.x < 1 || p_atlas_size.y < 1 || count == 0) return ret;

    Vector<stbrp_rect> rects;
    for (int i = 0; i < count; i++) {
        // A negative size cannot be placed; the packer is not asked about it.
        if (p_sizes[i].x < 0 || p_sizes[i].y < 0) continue;
        stbrp_rect r = {};
        r.id = i;
        r.w = p_sizes[i].x;
        r.h = p_sizes[i].y;
        rects.push_back(r);
    }
    if (rects.size() == 0) return ret;

    // One node per column keeps positions unquantised. The skyline never
    // holds more nodes than rectangles placed, so past that count further
    // nodes stay unused: cap them, with the out-of-memory mode on, which
    // keeps positions unquantised too, instead of allocating a node per
    // column of a huge atlas.
    const int node_count = MIN(p_atlas_size.x, rects.size() + 2);
    Vector<stbrp_node> nodes;
    if (nodes.resize(node_count) != OK) return ret;
    memset(nodes.ptrw(), 0, sizeof(stbrp_node) * node_count);

    stbrp_context context;
    stbrp_init_target(&context, p_atlas_size.x, p_atlas_size.y, nodes.ptrw(), node_count);
    stbrp_setup_allow_out_of_mem(&context, 1);
    stbrp_pack_rects(&context, rects.ptrw(), rects.size());

    for (int i = 0; i < rects.size(); i++) {
        const stbrp_rect& r = rects[i];
        PackRectsResult& out = ret.writer[r.id];
        out.x = r.x;
        out.y = r.y;
        out.packed = r.was_packed != 0;
    }
    return ret;
}
