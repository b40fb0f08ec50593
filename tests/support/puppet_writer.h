#pragma once
// Builds the game's puppet (conversation) files for tests, in either byte
// order. Slot 0 is the head (palette, idle timers, band slot, name, lines),
// slot 2 the script table and slot 3 the stance list; the band, stances,
// animations, voices and scripts go into the slots that add() gives.
//
//     PuppetWriter w;
//     int anim = w.add(PuppetAnimation(ByteOrder::Little, {{{0, 10, 20}}}));
//     w.line({"Hello", "Hello there", 0, w.add(voice), anim});
//     std::string file = w.build();
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/blob.h"
#include "tests/support/container_writer.h"

namespace orvik::test {

struct PuppetLinePlan {
    std::string ident, raw;
    int64_t stance = 0, audio = 0, anim = 0;
};

// One layer of one animation frame: sprite frame number, y and x.
struct PuppetLayerPose {
    int64_t frame = -1, y = 0, x = 0;
};

// The head container: palette, idle timers (min at 2106, max at 2122),
// band slot, the puppet's name and its lines.
Blob PuppetHead(ByteOrder order, const std::vector<PuppetLinePlan>& lines, std::string_view palette,
                const std::array<std::pair<int64_t, int64_t>, 4>& idle, int64_t band,
                std::string_view name = "Marina");

// The script table: a claimed count and (name, slot) references.
Blob PuppetScripts(ByteOrder order, int64_t count, const std::vector<std::pair<std::string, int64_t>>& refs);

// A stance: per layer its frame slots (at most 32 kept) and anchors (l, -l).
// Layers not given have one frame at slot 200.
Blob PuppetStance(ByteOrder order, std::vector<std::vector<int64_t>> layers, std::vector<int> counts = {},
                  size_t size = 2904);

Blob PuppetStanceList(ByteOrder order, const std::vector<int64_t>& slots);

// An animation: frames of up to 11 layer poses; missing layers have frame -1.
std::string PuppetAnimation(ByteOrder order, const std::vector<std::vector<PuppetLayerPose>>& frames);

class PuppetWriter {
public:
    explicit PuppetWriter(ByteOrder order = ByteOrder::Little);

    ByteOrder order() const { return w_.order(); }
    // Any slot from 4 on; gives its number.
    int add(std::string_view data) { return w_.add(data); }
    PuppetWriter& line(PuppetLinePlan line) {
        lines_.push_back(std::move(line));
        return *this;
    }
    PuppetWriter& script(std::string name, int64_t slot) {
        scripts_.emplace_back(std::move(name), slot);
        return *this;
    }
    PuppetWriter& stance(int64_t slot) {
        stances_.push_back(slot);
        return *this;
    }
    PuppetWriter& band(int64_t slot) {
        band_ = slot;
        return *this;
    }
    PuppetWriter& idle(int k, int64_t min, int64_t max) {
        idle_[static_cast<size_t>(k)] = {min, max};
        return *this;
    }
    PuppetWriter& palette(std::string raw) {
        palette_ = std::move(raw);
        return *this;
    }
    PuppetWriter& name(std::string n) {
        name_ = std::move(n);
        return *this;
    }
    std::string build();

private:
    ContainerWriter w_;
    std::vector<PuppetLinePlan> lines_;
    std::vector<std::pair<std::string, int64_t>> scripts_;
    std::vector<int64_t> stances_;
    int64_t band_ = 1;
    std::array<std::pair<int64_t, int64_t>, 4> idle_{};
    std::string palette_ = TestPalette();
    std::string name_ = "Marina";
};

} // namespace orvik::test
