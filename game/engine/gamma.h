#pragma once
// Screen gamma and colour-table dims for 256-entry RGBA palettes (1024
// bytes: red, green, blue, alpha per entry). One gamma is shared by every
// part that shows palette art; users cache the palettes they build by its
// Generation.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {

using Palette = std::vector<uint8_t>;
using GammaCurves = std::array<std::array<uint8_t, 256>, 3>;

inline constexpr double kDefaultGamma = 0.65;
inline constexpr double kMinGamma = 0.3;
inline constexpr double kMaxGamma = 1.6;

// The curve of the default exponent, as buildRamp makes it at 0.65.
const std::array<uint8_t, 256>& defaultGammaRamp();

struct ClutDim {
    double Lo = 0, Hi = 0;  // first and last entry dimmed, inclusive
    double Amt = 0;         // 0 leaves the colours, 255 makes them black
};

class ScreenGamma {
public:
    ScreenGamma();

    std::array<double, 3> Channels{kDefaultGamma, kDefaultGamma, kDefaultGamma};
    uint64_t Generation = 0;

    void Set(double value, bool r, bool g, bool b);
    void Step(bool up, bool r, bool g, bool b);
    void Reset();

    // The palette as the screen shows it. Away from the default gamma the
    // default-gamma form is remembered under the result's bytes, so HD art
    // keyed by default palettes can be found again.
    Palette DisplayPalette(std::span<const uint8_t> palette);

    const std::array<uint8_t, 256>& Ramp(int channel) const { return ramps[static_cast<size_t>(channel)]; }

private:
    friend Palette DefaultPalette(const ScreenGamma* gamma, std::span<const uint8_t> palette);
    friend const GammaCurves* ArtworkRamp(ScreenGamma* gamma);

    // The default-form map is dropped and started again at this size.
    static constexpr size_t kMaxDefaults = 512;

    void buildRamp(int channel);
    bool atDefault() const;
    uint64_t hashBytes(std::span<const uint8_t> bytes) const;

    GammaCurves ramps{};
    std::unique_ptr<std::unordered_map<uint64_t, Palette>> defaults;
    uint64_t seed = 0;
    std::unique_ptr<GammaCurves> adjust;
    uint64_t adjustAt = 0;
};

// The palette at the default gamma for a displayed palette, or the palette
// itself when none is remembered (also without a gamma).
Palette DefaultPalette(const ScreenGamma* gamma, std::span<const uint8_t> palette);

// Curves turning full-colour art made for the default look into the current
// look; none at the default gamma or without a gamma.
const GammaCurves* ArtworkRamp(ScreenGamma* gamma);

// A copy of the palette with entries lo..hi darkened by `amount` (0..255).
Palette DimPalette(std::span<const uint8_t> palette, double lo, double hi, double amount);

} // namespace engine
