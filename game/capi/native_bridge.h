#pragma once
// The player's way to the host: each request becomes one call of the
// host's callback with a method text, a JSON argument text and optional
// bytes, and the host's answer comes back in a result record that the
// runtime owns, checks and frees whatever it holds.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/engine/player.h"

namespace capi {

// The largest answer the runtime takes from the host.
inline constexpr int64_t kMaxHostAnswer = int64_t(1) << 29;

struct HostAnswer {
    std::vector<uint8_t> bytes;
    int32_t kind = 0;
};

class NativePlayerBridge final : public engine::PlayerBridge {
public:
    NativePlayerBridge(uint64_t host, void* callback) : host_(host), callback_(callback) {}

    // One request; an answer of negative kind is the host's error.
    vk::Result<HostAnswer> call(const std::string& method, const nlohmann::json& args,
                                std::span<const uint8_t> bytes);

    vk::Result<std::vector<uint8_t>> Read(const std::string& path) override;
    vk::Error Write(const std::string& path, std::span<const uint8_t> bytes) override;
    vk::Result<double> Measure(const std::string& text, const std::string& font) override;
    bool CanRasterizeSVG() const override { return true; }
    vk::Result<std::vector<uint8_t>> RasterizeSVG(const std::string& path, std::span<const uint8_t> svg,
                                                  int64_t width, int64_t height) override;

private:
    uint64_t host_;
    void* callback_;
};

} // namespace capi
