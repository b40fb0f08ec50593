// Which frame of its state a prop shows: by heading, by animation position
// or by play order.
#include <algorithm>
#include <cmath>
#include <map>

#include "game/engine/props.h"

namespace engine {

namespace {

// Headings that group degree-variant frames run 0..7.
constexpr int64_t kVariantHeadings = 8;

} // namespace

const vk::PropState* PropInstance::State() const {
    if (!Group || Group->States.empty()) return nullptr;
    if (StateName.empty()) return &Group->States.front();
    const std::vector<std::string>* keys = nullptr;
    if (Shop) {
        if (auto it = Shop->stateKeys.find(Group); it != Shop->stateKeys.end()) keys = &it->second;
    }
    for (size_t i = 0; i < Group->States.size(); ++i) {
        const std::string& id = keys && i < keys->size() ? (*keys)[i] : Group->States[i].Identifier;
        if (id == StateName) return &Group->States[i];
    }
    return nullptr;
}

int64_t PropInstance::CurrentFrameIdx(const vk::PropState& state) const {
    if (!FrameOrder && !state.Animated && state.Degrees.size() == state.Frames.size())
        return FrameIndexForDegree(state, Heading());
    const auto n = static_cast<int64_t>(FrameOrder ? FrameOrder->size() : state.Frames.size());
    const int64_t i = std::min(FrameIdx, n - 1);
    if (!FrameOrder) return i;
    return i < 0 ? -1 : (*FrameOrder)[static_cast<size_t>(i)];
}

vk::Result<SpritePtr> PropInstance::frame(const vk::PropState& state, int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(state.Frames.size()) || !Shop) return {};
    return Shop->Sprites.Frame(state.Frames[static_cast<size_t>(index)]);
}

vk::Result<std::optional<SpriteRect>> PropInstance::ScreenRect() const {
    const vk::PropState* state = State();
    if (!state || state->Frames.empty()) return {};
    auto [sprite, err] = frame(*state, CurrentFrameIdx(*state));
    if (err || !sprite) return {std::nullopt, err};
    SpriteRect r;
    r.K = 1;
    r.X = AnchorX - static_cast<double>(sprite->PosXraw);
    r.Y = AnchorY - static_cast<double>(sprite->PosYraw);
    r.W = sprite->Width;
    r.H = sprite->Height;
    r.screen = true;
    r.F = std::move(sprite);
    return {r, {}};
}

int64_t FrameIndexForDegree(const vk::PropState& state, double heading) {
    double h = std::fmod(std::floor(heading + 0.5), 256);
    if (!std::isfinite(h)) h = 0;
    if (h < 0) h += 256;
    const auto hv = static_cast<uint64_t>(h);
    int64_t best = 0;
    uint64_t bestGap = 256;
    for (size_t i = 0; i < state.Degrees.size(); ++i) {
        // Unsigned: any stored heading wraps onto the circle.
        const uint64_t d = (static_cast<uint64_t>(state.Degrees[i]) - hv) & 0xFF;
        const uint64_t gap = std::min(d, 256 - d);
        if (gap < bestGap) best = static_cast<int64_t>(i), bestGap = gap;
    }
    return best;
}

std::optional<std::vector<int64_t>> DegreeVariantFrames(const vk::PropState& state, double heading) {
    if (state.Degrees.size() != state.Frames.size() || state.Frames.size() < 3) return std::nullopt;
    std::map<int64_t, std::vector<int64_t>> groups;
    for (size_t i = 0; i < state.Degrees.size(); ++i) {
        if (state.Degrees[i] >= kVariantHeadings) return std::nullopt;
        groups[state.Degrees[i]].push_back(static_cast<int64_t>(i));
    }
    const size_t size = groups[state.Degrees.front()].size();
    if (groups.size() < 2 || size < 2) return std::nullopt;
    for (const auto& [value, frames] : groups) {
        if (frames.size() != size) return std::nullopt;
    }
    const int64_t i = FrameIndexForDegree(state, heading);
    return groups[state.Degrees[static_cast<size_t>(i)]];
}

std::optional<std::vector<int64_t>> PlaySequence(const vk::PropState& state,
                                                 const std::optional<std::vector<int64_t>>& frames) {
    if (!state.PlayOrder) return frames;
    if (!frames) return state.PlayOrder;
    const std::vector<int64_t>& order = *state.PlayOrder;
    const auto n = static_cast<int64_t>(frames->size());
    if (std::all_of(order.begin(), order.end(), [&](int64_t e) { return e >= 0 && e < n; })) {
        std::vector<int64_t> out;
        out.reserve(order.size());
        for (int64_t e : order) out.push_back((*frames)[static_cast<size_t>(e)]);
        return out;
    }
    const bool allOccur = std::all_of(order.begin(), order.end(), [&](int64_t e) {
        return std::find(frames->begin(), frames->end(), e) != frames->end();
    });
    return allOccur ? state.PlayOrder : frames;
}

} // namespace engine
