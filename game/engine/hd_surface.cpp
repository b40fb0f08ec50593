#include "game/engine/hd_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "game/engine/sprites.h"
#include "game/hdpack/key.h"
#include "game/vk/palette.h"

namespace engine {

namespace {

constexpr int64_t kMaxArtWidth = 512;
constexpr int64_t kMaxArtHeight = 384;

uint64_t mix64(uint64_t v) {
    v ^= v >> 33;
    v *= 0xff51afd7ed558ccdull;
    v ^= v >> 33;
    v *= 0xc4ceb9fe1a85ec53ull;
    v ^= v >> 33;
    return v;
}

// The palette fingerprint of sprite keys: FNV-1a 64 over the bytes, XOR the
// length shifted into the top bits.
uint64_t paletteHash(std::span<const uint8_t> palette) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : palette) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h ^ (static_cast<uint64_t>(palette.size()) << 48);
}

uint64_t randomSeed() {
    std::random_device device;
    uint64_t s = 0;
    while (s == 0) s = (static_cast<uint64_t>(device()) << 32) ^ device();
    return s;
}

bool fitsArt(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w <= kMaxArtWidth && h <= kMaxArtHeight; }

} // namespace

std::unique_ptr<HDSurface> NewHDSurface(std::shared_ptr<hdpack::Reader> pack, int64_t width, int64_t height) {
    auto s = std::make_unique<HDSurface>();
    s->Pack = std::move(pack);
    s->Width = width, s->Height = height;
    s->Pixels.assign(static_cast<size_t>(std::max<int64_t>(0, width * height * 16)), 0);
    s->seed = randomSeed();
    return s;
}

uint64_t HDSurface::fastHash(std::span<const uint8_t> bytes) const {
    uint64_t h = seed ^ mix64(bytes.size());
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ mix64(w)) * 0x9E3779B97F4A7C15ull;
    }
    uint64_t tail = 0;
    for (size_t k = 0; i < bytes.size(); ++i, ++k) tail |= static_cast<uint64_t>(bytes[i]) << (8 * k);
    return mix64(h ^ mix64(tail));
}

Palette HDSurface::defaultPalette(std::span<const uint8_t> palette) const { return DefaultPalette(Gamma, palette); }

bool HDSurface::Service() {
    if (moving > 0 && --moving == 0) {
        if (late > shown) {
            if (++slow >= 2) motionOff = true;
        } else if (shown > 0) {
            slow = 0;
        }
        late = shown = 0;
    }
    return Pack && Pack->Collect();
}

void HDSurface::Clear() {
    for (size_t i = 0; i + 3 < Pixels.size(); i += 4) {
        Pixels[i] = Pixels[i + 1] = Pixels[i + 2] = 0;
        Pixels[i + 3] = 255;
    }
    Valid = true;
    FrameStartHits = Hits;
    // Keeps the landing view's art fresh in the pack's cache.
    if (!keep.empty() && Pack) Pack->Lookup(keep, keepW, keepH, false);
}

std::string HDSurface::pixelKey(std::span<const uint8_t> pixels, int64_t w, int64_t h) {
    PixelID id{w, h, fastHash(pixels)};
    if (auto it = pixelKeys.find(id); it != pixelKeys.end()) return it->second;
    if (pixelKeys.size() >= kMaxPixelKeys) pixelKeys.clear();
    std::string key = hdpack::Key(w, h, pixels);
    ++hashed;
    pixelKeys.emplace(id, key);
    return key;
}

hdpack::ImagePtr HDSurface::lookup(std::span<const uint8_t> key, int64_t w, int64_t h) {
    if (!fitsArt(w, h) || !Pack) return nullptr;
    const uint64_t need = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    if (key.size() < need || !Pack->HasSize(w, h)) return nullptr;
    hdpack::LookupResult r = Pack->Lookup(pixelKey(key.first(need), w, h), w, h, moving == 0);
    if (r.image) ++Hits;
    if (moving > 0 && w == Width && h == Height) {
        if (r.image) ++shown;
        if (r.status == hdpack::kLoading || r.status == hdpack::kNotStarted) ++late;
    }
    // Art of the wrong size is never drawn: the doubled 8-bit pixels serve.
    if (r.image && (r.image->Width != 2 * w || r.image->Height != 2 * h)) return nullptr;
    return r.image;
}

void HDSurface::BlitIndexed(std::span<const uint8_t> rgba, std::span<const uint8_t> indexed, int64_t w, int64_t h,
                            std::span<const uint8_t> palette, int64_t x, int64_t y) {
    Palette def = defaultPalette(palette);
    const bool differs = !std::equal(def.begin(), def.end(), palette.begin(), palette.end());
    if (differs && !def.empty() && !palette.empty() && w > 0 && h > 0 &&
        indexed.size() >= static_cast<uint64_t>(w) * static_cast<uint64_t>(h)) {
        const size_t n = static_cast<size_t>(w * h);
        if (keyBuf.size() < n * 4) keyBuf.resize(n * 4);
        if (!vk::IndexedRGBA(indexed.first(n), def, std::span(keyBuf).first(n * 4))) {
            blit(rgba, std::span(keyBuf).first(n * 4), ArtworkRamp(Gamma), w, h, x, y);
            return;
        }
    }
    blit(rgba, rgba, nullptr, w, h, x, y);
}

void HDSurface::blit(std::span<const uint8_t> rgba, std::span<const uint8_t> key, const GammaCurves* ramp, int64_t w,
                     int64_t h, int64_t x, int64_t y) {
    if (!Valid || w < 1 || h < 1) return;
    if (rgba.size() / 4 < static_cast<uint64_t>(w) * static_cast<uint64_t>(h)) return;
    hdpack::ImagePtr img = lookup(key, w, h);
    const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min(x + w, Width);
    const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min(y + h, Height);
    if (x0 >= x1 || y0 >= y1) return;
    const size_t hdStride = static_cast<size_t>(2 * Width) * 4;
    const size_t span = static_cast<size_t>(x1 - x0) * 8;
    for (int64_t r = 2 * y0; r < 2 * y1; ++r) {
        uint8_t* dst = Pixels.data() + static_cast<size_t>(r) * hdStride + static_cast<size_t>(2 * x0) * 4;
        if (img) {
            const size_t imgStride = static_cast<size_t>(img->Width) * 4;
            const uint8_t* src =
                img->RGBA.data() + static_cast<size_t>(r - 2 * y) * imgStride + static_cast<size_t>(2 * (x0 - x)) * 4;
            std::memcpy(dst, src, span);
            if (ramp)
                for (size_t i = 0; i < span; i += 4) {
                    dst[i] = (*ramp)[0][dst[i]];
                    dst[i + 1] = (*ramp)[1][dst[i + 1]];
                    dst[i + 2] = (*ramp)[2][dst[i + 2]];
                }
        } else if (r % 2) {
            std::memcpy(dst, dst - hdStride, span);
        } else {
            const uint8_t* src = rgba.data() + (static_cast<size_t>(r / 2 - y) * static_cast<size_t>(w) +
                                                static_cast<size_t>(x0 - x)) * 4;
            for (int64_t c = x0; c < x1; ++c, src += 4, dst += 8) {
                std::memcpy(dst, src, 4);
                std::memcpy(dst + 4, src, 4);
            }
        }
    }
}

std::string HDSurface::spriteKey(const std::shared_ptr<const vk::Sprite>& sprite, std::span<const uint8_t> palette) {
    SpriteID id{sprite, paletteHash(palette)};
    if (auto it = spriteKeys.find(id); it != spriteKeys.end()) return it->second;
    if (spriteKeys.size() >= kMaxSpriteKeys) spriteKeys.clear();
    const vk::Sprite& s = *sprite;
    std::vector<uint8_t> art(static_cast<size_t>(s.Width * s.Height) * 4, 0);
    for (size_t i = 0; i < art.size() / 4; ++i) {
        if (i >= s.Opaque.size() || !s.Opaque[i] || i >= s.Indexed.size()) continue;
        size_t p = static_cast<size_t>(s.Indexed[i]) * 4;
        if (p + 2 >= palette.size()) continue;
        art[4 * i] = palette[p], art[4 * i + 1] = palette[p + 1], art[4 * i + 2] = palette[p + 2];
        art[4 * i + 3] = 255;
    }
    std::string key = hdpack::Key(s.Width, s.Height, art);
    spriteKeys.emplace(std::move(id), key);
    return key;
}

void HDSurface::Sprite(const SpriteRect* rect, std::span<const uint8_t> palette, int64_t clipW, int64_t clipH,
                       const Occlusion* occlusion, double depth) {
    if (!Valid || !rect || !rect->F || !(rect->K > 0)) return;
    const double limitW = static_cast<double>(std::min(clipW, Width));
    const double limitH = static_cast<double>(std::min(clipH, Height));
    if (rect->X >= limitW || rect->Y >= limitH || rect->X + static_cast<double>(rect->W) <= 0 ||
        rect->Y + static_cast<double>(rect->H) <= 0)
        return;
    if (rect->X != std::floor(rect->X) || rect->Y != std::floor(rect->Y)) {
        Valid = false;  // the host gets the 8-bit frame this time
        return;
    }
    const vk::Sprite& s = *rect->F;
    hdpack::ImagePtr img;
    bool alphaMode = false;
    if (fitsArt(s.Width, s.Height) && Pack && Pack->HasSize(s.Width, s.Height)) {
        std::string key = spriteKey(rect->F, defaultPalette(palette));
        hdpack::LookupResult r = Pack->Lookup(key, s.Width, s.Height, true);
        if (r.image && r.image->Width >= 1 && r.image->Height >= 1) {
            img = r.image;
            ++Hits;
            if (rect->screen) alphaMode = Pack->SpriteAlpha(key, s.Width, s.Height);
        }
    }
    const GammaCurves* ramp = img ? ArtworkRamp(Gamma) : nullptr;
    const size_t hdStride = static_cast<size_t>(2 * Width) * 4;
    const int64_t py0 = static_cast<int64_t>(std::max(rect->Y, 0.0));
    const int64_t px0 = static_cast<int64_t>(std::max(rect->X, 0.0));
    const int64_t py1 = static_cast<int64_t>(std::min(std::ceil(rect->Y + static_cast<double>(rect->H)), limitH));
    const int64_t px1 = static_cast<int64_t>(std::min(std::ceil(rect->X + static_cast<double>(rect->W)), limitW));
    for (int64_t py = py0; py < py1; ++py) {
        for (int64_t px = px0; px < px1; ++px) {
            int64_t si = rect->sample(static_cast<double>(px), static_cast<double>(py));
            if (si < 0 && !alphaMode) continue;
            if (SceneryOccludesPoint(occlusion, px, py, depth)) continue;
            for (int sub = 0; sub < 4; ++sub) {
                const int64_t hx = 2 * px + (sub & 1), hy = 2 * py + (sub >> 1);
                uint8_t* d = Pixels.data() + static_cast<size_t>(hy) * hdStride + static_cast<size_t>(hx) * 4;
                if (!img) {
                    if (si < 0 || static_cast<size_t>(si) >= s.Indexed.size()) break;
                    size_t p = static_cast<size_t>(s.Indexed[si]) * 4;
                    if (p + 2 >= palette.size()) break;
                    d[0] = palette[p], d[1] = palette[p + 1], d[2] = palette[p + 2];
                    continue;
                }
                double row, col;
                if (rect->K == 1) {
                    row = static_cast<double>(hy) - 2 * rect->Y;
                    col = static_cast<double>(hx) - 2 * rect->X;
                } else {
                    row = std::trunc((static_cast<double>(hy) / 2 - rect->Y) / rect->K * 2);
                    col = std::trunc((static_cast<double>(hx) / 2 - rect->X) / rect->K * 2);
                }
                row = std::clamp(row, 0.0, static_cast<double>(img->Height - 1));
                col = std::clamp(col, 0.0, static_cast<double>(img->Width - 1));
                const uint8_t* src = img->RGBA.data() +
                                     (static_cast<size_t>(row) * static_cast<size_t>(img->Width) + static_cast<size_t>(col)) * 4;
                for (int ch = 0; ch < 3; ++ch) {
                    const unsigned c = ramp ? (*ramp)[ch][src[ch]] : src[ch];
                    if (alphaMode) {
                        const unsigned a = src[3];
                        d[ch] = static_cast<uint8_t>((a * c + (255 - a) * d[ch] + 127) / 255);
                    } else {
                        d[ch] = static_cast<uint8_t>(c);
                    }
                }
            }
        }
    }
}

void HDSurface::MaskedArtwork(const MaskedImage* image, int64_t rowLimit) {
    if (!Valid || !image) return;
    const int64_t bw = image->Right - image->Left, bh = image->Bottom - image->Top;
    hdpack::ImagePtr hd = lookup(image->RGBA, bw, bh);
    if (!hd) return;
    const size_t hdStride = static_cast<size_t>(2 * Width) * 4;
    const int64_t rowEnd = 2 * std::min({image->Bottom, rowLimit, Height});
    const int64_t colEnd = 2 * std::min(image->Right, Width);
    for (int64_t hy = 2 * std::max<int64_t>(image->Top, 0); hy < rowEnd; ++hy) {
        for (int64_t hx = 2 * std::max<int64_t>(image->Left, 0); hx < colEnd; ++hx) {
            const int64_t ox = hx - 2 * image->Left, oy = hy - 2 * image->Top;
            const size_t under = static_cast<size_t>((oy / 2) * bw + ox / 2) * 4;
            if (image->RGBA[under + 3] == 0) continue;
            const uint8_t* src = hd->RGBA.data() + static_cast<size_t>(oy * hd->Width + ox) * 4;
            uint8_t* d = Pixels.data() + static_cast<size_t>(hy) * hdStride + static_cast<size_t>(hx) * 4;
            d[0] = src[0], d[1] = src[1], d[2] = src[2], d[3] = 255;
        }
    }
}

bool HDSurface::frameKey(const CachedFrame* frame, std::span<const uint8_t> palette, std::string& key) {
    if (!frame || !Pack || !fitsArt(frame->Width, frame->Height)) return false;
    const size_t n = static_cast<size_t>(frame->Width * frame->Height);
    if (frame->Pixels.size() < n || !Pack->HasSize(frame->Width, frame->Height)) return false;
    Palette def = defaultPalette(palette);
    const uint64_t id = fastHash(def) ^ frame->ID;
    if (auto it = frameKeys.find(id); it != frameKeys.end()) {
        key = it->second;
        return true;
    }
    if (convert.size() < n * 4) convert.resize(n * 4);
    if (vk::IndexedRGBA(std::span(frame->Pixels).first(n), def, std::span(convert).first(n * 4))) return false;
    if (frameKeys.size() >= kMaxFrameKeys) frameKeys.clear();
    key = pixelKey(std::span(convert).first(n * 4), frame->Width, frame->Height);
    frameKeys.emplace(id, key);
    return true;
}

bool HDSurface::WarmLanding(const CachedFrame* frame, std::span<const uint8_t> palette) {
    std::string key;
    if (!frameKey(frame, palette, key)) return true;
    hdpack::LookupResult r = Pack->Lookup(key, frame->Width, frame->Height, true);
    if (r.status == hdpack::kNotStarted) return false;
    keep.clear();
    if (r.status == hdpack::kFound || r.status == hdpack::kLoading) {
        keep = key;
        keepW = frame->Width, keepH = frame->Height;
    }
    return true;
}

bool HDSurface::WarmMotion(const CachedFrame* frame, std::span<const uint8_t> palette) {
    if (motionOff) return false;
    std::string key;
    if (!frameKey(frame, palette, key)) return true;
    return Pack->Lookup(key, frame->Width, frame->Height, true).status != hdpack::kNotStarted;
}

} // namespace engine
