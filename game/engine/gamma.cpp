#include "game/engine/gamma.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace engine {

namespace {

uint8_t curve(double i, double exponent) {
    return static_cast<uint8_t>(std::floor(std::pow(i / 255, exponent) * 255 + 0.5));
}

double limitGamma(double v) {
    if (!std::isfinite(v)) v = kDefaultGamma;
    return std::min(kMaxGamma, std::max(kMinGamma, v));
}

uint64_t newSeed() {
    static std::random_device device;
    std::mt19937_64 gen((static_cast<uint64_t>(device()) << 32) ^ device());
    uint64_t s = 0;
    while (s == 0) s = gen();
    return s;
}

} // namespace

const std::array<uint8_t, 256>& defaultGammaRamp() {
    static const std::array<uint8_t, 256> ramp = [] {
        std::array<uint8_t, 256> r{};
        for (int i = 0; i < 256; ++i) r[i] = curve(i, kDefaultGamma);
        return r;
    }();
    return ramp;
}

ScreenGamma::ScreenGamma() {
    for (int c = 0; c < 3; ++c) buildRamp(c);
}

void ScreenGamma::buildRamp(int c) {
    for (int i = 0; i < 256; ++i) ramps[c][i] = curve(i, Channels[c]);
}

bool ScreenGamma::atDefault() const {
    return Channels[0] == kDefaultGamma && Channels[1] == kDefaultGamma && Channels[2] == kDefaultGamma;
}

void ScreenGamma::Set(double value, bool r, bool g, bool b) {
    value = limitGamma(value);
    const bool selected[3] = {r, g, b};
    bool changed = false;
    for (int c = 0; c < 3; ++c) {
        if (!selected[c] || Channels[c] == value) continue;
        Channels[c] = value;
        buildRamp(c);
        changed = true;
    }
    if (changed) ++Generation;
}

void ScreenGamma::Step(bool up, bool r, bool g, bool b) {
    const bool selected[3] = {r, g, b};
    bool changed = false;
    for (int c = 0; c < 3; ++c) {
        if (!selected[c]) continue;
        double v = up ? Channels[c] * 1.05 : Channels[c] / 1.05;
        v = std::min(kMaxGamma, std::max(kMinGamma, v));
        if (v == Channels[c]) continue;
        Channels[c] = v;
        buildRamp(c);
        changed = true;
    }
    if (changed) ++Generation;
}

void ScreenGamma::Reset() { Set(kDefaultGamma, true, true, true); }

uint64_t ScreenGamma::hashBytes(std::span<const uint8_t> bytes) const {
    // FNV-1a over the bytes, started from the seed; any stable hash serves.
    uint64_t h = 14695981039346656037ull ^ seed;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

Palette ScreenGamma::DisplayPalette(std::span<const uint8_t> palette) {
    Palette out(palette.begin(), palette.end());
    for (size_t i = 0; i < out.size(); ++i)
        if (i % 4 != 3) out[i] = ramps[i % 4][out[i]];
    if (atDefault()) return out;

    Palette def(palette.begin(), palette.end());
    for (size_t i = 0; i < def.size(); ++i)
        if (i % 4 != 3) def[i] = defaultGammaRamp()[def[i]];
    if (!defaults || defaults->size() >= kMaxDefaults) {
        defaults = std::make_unique<std::unordered_map<uint64_t, Palette>>();
        seed = newSeed();
    }
    (*defaults)[hashBytes(out)] = std::move(def);
    return out;
}

Palette DefaultPalette(const ScreenGamma* gamma, std::span<const uint8_t> palette) {
    if (!gamma || gamma->atDefault() || !gamma->defaults) return Palette(palette.begin(), palette.end());
    auto it = gamma->defaults->find(gamma->hashBytes(palette));
    if (it == gamma->defaults->end()) return Palette(palette.begin(), palette.end());
    return it->second;
}

const GammaCurves* ArtworkRamp(ScreenGamma* gamma) {
    if (!gamma || gamma->atDefault()) return nullptr;
    if (!gamma->adjust || gamma->adjustAt != gamma->Generation) {
        if (!gamma->adjust) gamma->adjust = std::make_unique<GammaCurves>();
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 256; ++j) {
                double undone = std::pow(j / 255.0, 20.0 / 13.0);
                (*gamma->adjust)[c][j] =
                    static_cast<uint8_t>(std::floor(std::pow(undone, gamma->Channels[c]) * 255 + 0.5));
            }
        gamma->adjustAt = gamma->Generation;
    }
    return gamma->adjust.get();
}

Palette DimPalette(std::span<const uint8_t> palette, double lo, double hi, double amount) {
    Palette out(palette.begin(), palette.end());
    // A NaN bound or amount from a script propagates, as in the game's own
    // arithmetic: a NaN range dims nothing.
    if (std::isnan(lo) || std::isnan(hi)) return out;
    double k = std::isnan(amount) ? amount : std::min(255.0, std::max(0.0, 255 - amount)) / 255;
    double last = std::min(static_cast<double>(out.size() / 4) - 1, hi);
    // The entry count bounds the walk whatever the script passed.
    for (double j = std::max(0.0, lo); j <= last; j += 1) {
        for (int c = 0; c < 3; ++c) {
            double pos = 4 * j + c;
            if (pos != std::floor(pos) || pos < 0 || pos >= static_cast<double>(out.size())) continue;
            size_t p = static_cast<size_t>(pos);
            double v = k * out[p];
            out[p] = !(v > 0) ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(std::nearbyint(v));
        }
    }
    return out;
}

} // namespace engine
