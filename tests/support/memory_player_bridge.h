#pragma once
// A player bridge over files held in memory, for tests that drive the
// player without a host program: reads answer from `files` (a missing path
// gives no bytes), writes land in `written`, text measures 7 pixels a byte.
#include <map>
#include <string>
#include <vector>

#include "game/engine/player.h"

namespace orvik::test {

class MemoryPlayerBridge : public engine::PlayerBridge {
public:
    std::map<std::string, std::string> files;             // by host path
    std::map<std::string, std::vector<uint8_t>> written;  // by host path
    std::vector<std::string> reads;                       // host paths, in order
    std::string failWrites;                               // not empty: every write fails with it

    vk::Result<std::vector<uint8_t>> Read(const std::string& path) override {
        reads.push_back(path);
        auto it = files.find(path);
        if (it == files.end()) {
            auto w = written.find(path);
            if (w == written.end()) return {};
            return {w->second, {}};
        }
        return {std::vector<uint8_t>(it->second.begin(), it->second.end()), {}};
    }
    vk::Error Write(const std::string& path, std::span<const uint8_t> bytes) override {
        if (!failWrites.empty()) return vk::Error::New(failWrites);
        written[path].assign(bytes.begin(), bytes.end());
        return {};
    }
    vk::Result<double> Measure(const std::string& text, const std::string&) override {
        return {7.0 * static_cast<double>(text.size()), {}};
    }
};

} // namespace orvik::test
