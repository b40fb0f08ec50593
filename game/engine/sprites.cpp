#include "game/engine/sprites.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "game/engine/hd_surface.h"
#include "game/script/text.h"

namespace engine {

namespace {

double jsRound(double x) { return std::floor(x + 0.5); }

// Copies palette entry `index` into the destination pixel at byte offset `at`.
void putPixel(uint8_t* dst, size_t at, std::span<const uint8_t> palette, uint8_t index) {
    size_t p = static_cast<size_t>(index) * 4;
    if (p + 2 >= palette.size()) return;
    dst[at] = palette[p];
    dst[at + 1] = palette[p + 1];
    dst[at + 2] = palette[p + 2];
}

// A mask byte z hides an object at `depth` when depth > z; since z is
// whole that is z < ceil(depth), held between 0 (never) and 256 (always).
int occlusionThreshold(double depth) {
    if (!(depth > 0)) return 0;
    if (depth > 255) return 256;
    return static_cast<int>(std::ceil(depth));
}

double parseUnsigned(std::string_view digits, int base) {
    uint64_t v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nan("");
    return static_cast<double>(v);
}

double parseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // A second sign, or none of the forms below, does not read.
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nan("");
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nan("");
    return negative ? -v : v;
}

} // namespace

vk::Result<std::shared_ptr<const vk::Sprite>> spriteCache::Frame(int64_t n) {
    if (auto it = frames.find(n); it != frames.end()) return {it->second, {}};
    const vk::Container* c = file ? file->slot(n) : nullptr;
    if (!c) return {nullptr, vk::Errorf("sprite container %d is unavailable", n)};
    auto [sprite, err] = vk::DecodeSprite(c->Gap ? vk::Bytes() : c->Data);
    if (err) return {nullptr, err};
    auto decoded = std::make_shared<const vk::Sprite>(std::move(sprite));
    frames[n] = decoded;
    return {decoded, {}};
}

int64_t SpriteRect::sample(double px, double py) const {
    if (!F || K <= 0) return -1;
    if (!(px >= X && px < X + static_cast<double>(W) && py >= Y && py < Y + static_cast<double>(H))) return -1;
    const double opaqueLen = static_cast<double>(F->Opaque.size());
    double i;
    if (screen) {
        i = (px - X) + (py - Y) * static_cast<double>(F->Width);
        if (i != std::floor(i) || i < 0 || i >= opaqueLen) return -1;
    } else {
        double col = std::min(std::floor((px - X) / K), static_cast<double>(F->Width - 1));
        double row = std::min(std::floor((py - Y) / K), static_cast<double>(F->Height - 1));
        if (col < 0 || row < 0) return -1;
        i = col + row * static_cast<double>(F->Width);
        if (i >= opaqueLen) return -1;
    }
    auto idx = static_cast<int64_t>(i);
    return F->Opaque[static_cast<size_t>(idx)] ? idx : -1;
}

bool SpriteRect::intersects(double w, double h) const {
    return F && X < w && Y < h && X + static_cast<double>(W) > 0 && Y + static_cast<double>(H) > 0;
}

std::optional<SpriteRect> worldSprite(std::shared_ptr<const vk::Sprite> sprite, double ax, double ay, double,
                                      double k) {
    if (!sprite) return std::nullopt;
    SpriteRect r;
    r.K = k;
    r.X = ax - jsRound(static_cast<double>(sprite->PosXraw) * k);
    r.Y = ay - jsRound(static_cast<double>(sprite->PosYraw) * k);
    // Saturating: a NaN or huge scale from a script must not overflow the size.
    auto side = [](double v) {
        if (!(v >= 2)) return int64_t{1};
        return v >= 9.0e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(v);
    };
    r.W = side(jsRound(static_cast<double>(sprite->Width) * k));
    r.H = side(jsRound(static_cast<double>(sprite->Height) * k));
    r.F = std::move(sprite);
    return r;
}

bool SceneryOccludesPoint(const Occlusion* occ, int64_t x, int64_t y, double depth) {
    if (!occ || x < 0 || y < 0 || x >= occ->W || y >= occ->H) return false;
    uint64_t at = static_cast<uint64_t>(x) + static_cast<uint64_t>(y) * static_cast<uint64_t>(occ->W);
    return at < occ->Z.size() && depth > occ->Z[at];
}

void compositeSprite(const SpriteRect* rect, RGBATarget dst, std::span<const uint8_t> palette, double depth,
                     int64_t clipW, int64_t clipH, const Occlusion* occlusion, HDSurface* hd) {
    if (hd) hd->Sprite(rect, palette, clipW, clipH, occlusion, depth);
    if (!rect || !rect->F || rect->K <= 0 || dst.width < 1 || dst.height < 1) return;
    if (dst.pixels.size() / 4 < static_cast<uint64_t>(dst.width) * static_cast<uint64_t>(dst.height)) return;
    if (rect->X != std::floor(rect->X) || rect->Y != std::floor(rect->Y)) {
        compositeFractionalSprite(*rect, dst, palette, depth, clipW, clipH, occlusion);
        return;
    }
    const double right = std::min(std::ceil(rect->X + static_cast<double>(rect->W)),
                                  static_cast<double>(std::min(clipW, dst.width)));
    const double bottom = std::min(std::ceil(rect->Y + static_cast<double>(rect->H)),
                                   static_cast<double>(std::min(clipH, dst.height)));
    const double left = std::max(rect->X, 0.0), top = std::max(rect->Y, 0.0);
    if (!(left < right) || !(top < bottom)) return;
    // The visited area lies inside the destination, so these conversions
    // are exact. Each pixel's sprite index is the one `sample` gives,
    // computed once per column and once per row instead of per pixel.
    const auto c0 = static_cast<int64_t>(left), c1 = static_cast<int64_t>(right);
    const auto r0 = static_cast<int64_t>(top), r1 = static_cast<int64_t>(bottom);
    const vk::Sprite& s = *rect->F;
    const double opaqueLen = static_cast<double>(s.Opaque.size());
    const double width = static_cast<double>(s.Width);
    // Column parts of the index, -1 where the column misses the sprite or
    // the index could only lie past the mask; from here on all is whole.
    std::vector<int64_t> columns(static_cast<size_t>(c1 - c0));
    for (int64_t c = c0; c < c1; ++c) {
        const double px = static_cast<double>(c);
        double col = -1;
        if (px >= rect->X && px < rect->X + static_cast<double>(rect->W)) {
            col = rect->screen ? px - rect->X : std::min(std::floor((px - rect->X) / rect->K), width - 1);
        }
        columns[static_cast<size_t>(c - c0)] = col >= 0 && col < opaqueLen ? static_cast<int64_t>(col) : -1;
    }
    const int64_t opaqueCount = static_cast<int64_t>(s.Opaque.size());
    const int occludedBelow = occlusionThreshold(depth);
    uint8_t* out = dst.pixels.data();
    for (int64_t y = r0; y < r1; ++y) {
        const double py = static_cast<double>(y);
        if (!(py >= rect->Y && py < rect->Y + static_cast<double>(rect->H))) continue;
        const double row = rect->screen ? (py - rect->Y) * width
                                        : std::min(std::floor((py - rect->Y) / rect->K),
                                                   static_cast<double>(s.Height - 1));
        const double rowPart = rect->screen ? row : row * width;
        if (row < 0 || !(rowPart < opaqueLen)) continue;
        const auto base = static_cast<int64_t>(rowPart);
        // The mask's row under this one, and how many of its columns exist.
        const uint8_t* mask = nullptr;
        int64_t maskW = 0;
        if (occlusion && y < occlusion->H && occlusion->W > 0) {
            const auto start = static_cast<uint64_t>(y) * static_cast<uint64_t>(occlusion->W);
            if (start < occlusion->Z.size()) {
                mask = occlusion->Z.data() + start;
                maskW = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(occlusion->W),
                                                                occlusion->Z.size() - start));
            }
        }
        uint8_t* line = out + static_cast<size_t>(dst.width * y) * 4;
        for (int64_t x = c0; x < c1; ++x) {
            const int64_t col = columns[static_cast<size_t>(x - c0)];
            if (col < 0) continue;
            const int64_t i = col + base;
            if (i >= opaqueCount) continue;
            const auto at = static_cast<size_t>(i);
            if (!s.Opaque[at] || at >= s.Indexed.size()) continue;
            if (x < maskW && mask[x] < occludedBelow) continue;
            putPixel(line, static_cast<size_t>(x) * 4, palette, s.Indexed[at]);
        }
    }
}

// A fractional position covers the destination pixel whose centre it holds:
// each sprite pixel of a screen rectangle lands on the pixel nearest its
// corner (halves up), and a world rectangle is sampled at pixel centres.
void compositeFractionalSprite(const SpriteRect& rect, RGBATarget dst, std::span<const uint8_t> palette,
                               double depth, int64_t clipW, int64_t clipH, const Occlusion* occlusion) {
    if (!rect.F || rect.K <= 0 || dst.width < 1 || dst.height < 1) return;
    if (dst.pixels.size() / 4 < static_cast<uint64_t>(dst.width) * static_cast<uint64_t>(dst.height)) return;
    const vk::Sprite& s = *rect.F;
    const int64_t limitW = std::min(clipW, dst.width), limitH = std::min(clipH, dst.height);
    auto draw = [&](int64_t x, int64_t y, size_t i) {
        if (x < 0 || y < 0 || x >= limitW || y >= limitH) return;
        if (i >= s.Indexed.size() || i >= s.Opaque.size() || !s.Opaque[i]) return;
        if (SceneryOccludesPoint(occlusion, x, y, depth)) return;
        putPixel(dst.pixels.data(), static_cast<size_t>(x + dst.width * y) * 4, palette, s.Indexed[i]);
    };
    if (rect.screen) {
        for (int64_t r = 0; r < s.Height; ++r) {
            double y = std::floor(static_cast<double>(r) + rect.Y + 0.5);
            // Written so that NaN is outside: it must never reach the cast.
            if (!(y >= 0 && y < static_cast<double>(limitH))) continue;
            for (int64_t c = 0; c < s.Width; ++c) {
                double x = std::floor(static_cast<double>(c) + rect.X + 0.5);
                if (!(x >= 0 && x < static_cast<double>(limitW))) continue;
                draw(static_cast<int64_t>(x), static_cast<int64_t>(y), static_cast<size_t>(c + r * s.Width));
            }
        }
        return;
    }
    const double right = std::min(std::ceil(rect.X + static_cast<double>(rect.W)), static_cast<double>(limitW));
    const double bottom = std::min(std::ceil(rect.Y + static_cast<double>(rect.H)), static_cast<double>(limitH));
    for (double y = std::max(std::floor(rect.Y), 0.0); y < bottom; y += 1) {
        for (double x = std::max(std::floor(rect.X), 0.0); x < right; x += 1) {
            int64_t i = rect.sample(x + 0.5, y + 0.5);
            if (i >= 0) draw(static_cast<int64_t>(x), static_cast<int64_t>(y), static_cast<size_t>(i));
        }
    }
}

double propertyNumber(const script::Value& v) {
    if (!v.IsString) return v.Number;
    std::string_view t = script::TrimSpace(v.Text);
    if (t.empty()) return 0;
    if (t.size() > 2 && t[0] == '0') {
        switch (t[1]) {
        case 'b': case 'B': return parseUnsigned(t.substr(2), 2);
        case 'o': case 'O': return parseUnsigned(t.substr(2), 8);
        case 'x': case 'X': return parseUnsigned(t.substr(2), 16);
        default: break;
        }
    }
    return parseDecimal(t);
}

} // namespace engine
