// Replacement artwork: an HD art pack, a vector interface pack drawn
// through the host's SVG rasteriser over it, and the HD surface that shows
// them in place of the game's own pictures.
#include "game/engine/player.h"
#include "game/hdpack/reader.h"
#include "game/vk/format.h"

namespace engine {

void Player::attachArtwork(const std::string& hdRoot, const std::string& vectorRoot) {
    hdpack::SVGRenderer svg;
    if (Bridge->CanRasterizeSVG()) {
        svg = [this](const std::string& path, std::span<const uint8_t> bytes, int64_t w,
                     int64_t h) -> vk::Result<std::vector<uint8_t>> {
            std::vector<uint8_t> pixels;
            auto [ignored, err] = effect([&]() -> vk::Result<PlayerValue> {
                auto r = Bridge->RasterizeSVG(path, bytes, w, h);
                pixels = std::move(r.value);
                return {nullptr, r.err};
            });
            if (err) return {{}, err};
            return {std::move(pixels), {}};
        };
    }
    const hdpack::ReadFunc readPack = [this](const std::string& path) { return read(path); };
    const hdpack::LogFunc logPack = [this](const std::string& text) { emit({{"type", "log"}, {"text", text}}); };
    std::unique_ptr<HDSurface> surface;
    std::shared_ptr<hdpack::Reader> hdPack;
    if (!hdRoot.empty()) {
        auto [pack, err] = hdpack::Open(hdRoot, readPack, logPack);
        if (err) {
            logPack(vk::format("HD pack unavailable: %v; using original artwork", err));
        } else {
            pack->SVG = svg;
            pack->Async = artworkAsync;
            surface = NewHDSurface(pack, 512, 384);
            hdPack = pack;
            logPack(vk::format("HD pack: %d images, 2x display, 24 MiB image cache", pack->Manifest.Images.size()));
        }
    }
    if (!vectorRoot.empty() && svg) {
        auto [pack, err] = hdpack::Open(vectorRoot, readPack, logPack);
        if (err) {
            logPack(vk::format("SVG interface unavailable: %v; using existing artwork", err));
        } else {
            pack->SVG = svg;
            if (hdPack) pack->Fallback = hdPack;
            surface = NewHDSurface(pack, 512, 384);
            logPack(vk::format("SVG interface: %d source-matched controls", pack->Manifest.Images.size()));
        }
    }
    if (surface) surface->Gamma = Host->Director->Gamma;
    Host->Director->Screen->HD = surface.get();
    if (Host->Viewer) Host->Viewer->Art = surface.get();
    hdSurface = std::move(surface);
    artworkKey = hdRoot + std::string(1, '\0') + vectorRoot;
}

vk::Error Player::artwork(const PlayerCommand& cmd) {
    std::string hdRoot, vectorRoot;
    if (cmd.Value.is_object()) {
        for (const auto& [k, v] : cmd.Value.items()) {
            if (k == "hd_pack" && v.is_string()) hdRoot = v.get<std::string>();
            if (k == "vector_ui" && v.is_string()) vectorRoot = v.get<std::string>();
        }
    }
    if (hdRoot + std::string(1, '\0') + vectorRoot == artworkKey) return {};
    attachArtwork(hdRoot, vectorRoot);
    Host->Director->Screen->Invalidate();
    ++Context->Version;
    return Host->Director->Render(*Context);
}

PlayerValue Player::Timings() {
    PlayerValue out{{"tick_ms", static_cast<double>(profileTick) / 1e6},
                    {"render_ms", static_cast<double>(profileRender) / 1e6}};
    profileTick = profileRender = 0;
    return out;
}

} // namespace engine
