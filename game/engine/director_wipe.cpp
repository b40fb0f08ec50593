// Wipes and turns drawn over a freshly painted world picture: a wipe puts
// back the columns of the old picture that still cover the new one; a turn
// pushes the old view sideways as the new one slides in.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/engine/director.h"

namespace engine {

namespace {

bool wipeFits(const RGBAFrame& f, int64_t w, int64_t h) {
    return f.Width == w && f.Height == h && static_cast<int64_t>(f.RGBA.size()) >= 4 * w * h;
}

} // namespace

void ScreenDirector::coverWithWipe() {
    const WipeState& wipe = Hub.Wipe;
    if (wipe.Dir.empty() || !wipe.From) return;
    if (wipe.Dir == "turnleft" || wipe.Dir == "turnright") {
        pushTurn(wipe.Dir);
        return;
    }
    if (wipe.Settled) return;
    // A wipe of no steps has nothing left to cover: the new picture shows
    // at once (a width divided by 0 steps is no number of columns).
    if (!(wipe.Steps > 0)) return;
    const RGBAFrame& from = *wipe.From;
    const int64_t W = from.Width, H = from.Height;
    if (W <= 0 || H <= 0 || static_cast<int64_t>(from.RGBA.size()) < 4 * W * H) return;
    const double cover = std::floor((wipe.Steps - wipe.Step) * static_cast<double>(W) / wipe.Steps + 0.5);
    const auto c = static_cast<int64_t>(std::max(0.0, std::min(static_cast<double>(W), cover)));
    if (c <= 0) return;
    auto putBack = [&](int64_t at, int64_t count) {
        if (count <= 0) return;
        std::span<uint8_t> scratch = Screen->ScratchFor(static_cast<size_t>(4 * count * H));
        for (int64_t y = 0; y < H; ++y) {
            std::memcpy(scratch.data() + 4 * y * count, from.RGBA.data() + 4 * (y * W + at),
                        static_cast<size_t>(4 * count));
        }
        Screen->BlitAt(scratch, count, H, at, 0);
    };
    if (wipe.Dir == "left") {
        putBack(0, c);
    } else if (wipe.Dir == "close") {
        putBack((W - c) / 2, c);
    } else if (wipe.Dir == "open") {
        const int64_t half = c / 2;
        if (c > 1) putBack(0, half);
        putBack(W - (c - half), c - half);
    } else {
        putBack(W - c, c);
    }
}

void ScreenDirector::pushTurn(const std::string& direction) {
    const WipeState& wipe = Hub.Wipe;
    const int64_t W = Screen->Width, H = Screen->Height;
    if (!wipe.From || !wipe.To || !wipeFits(*wipe.From, W, H) || !wipeFits(*wipe.To, W, H)) return;
    if (Screen->HD) Screen->HD->Valid = false;
    const double total = std::max(1.0, std::floor(static_cast<double>(W) * wipe.Span + 0.5));
    const double steps = std::max(1.0, wipe.Steps);
    const double moved = (std::floor(total / steps) + 1) * std::floor(wipe.Step);
    const int64_t g = wipe.Span < 1 ? W / 4 : 0;
    // A span above a whole turn would slide past the new picture's edge.
    const auto d = static_cast<int64_t>(std::max(0.0, std::min({total, moved, static_cast<double>(W - g)})));
    const uint8_t* from = wipe.From->RGBA.data();
    const uint8_t* to = wipe.To->RGBA.data();
    for (int64_t y = 0; y < H; ++y) {
        uint8_t* row = Screen->Frame.data() + 4 * y * W;
        const uint8_t* fromRow = from + 4 * y * W;
        const uint8_t* toRow = to + 4 * y * W;
        if (direction == "turnright") {
            std::memcpy(row + 4 * (W - d), toRow + 4 * g, static_cast<size_t>(4 * d));
            for (int64_t x = 0; x < W - d; ++x) std::memcpy(row + 4 * x, fromRow + 4 * (x + d), 3);
        } else {
            std::memcpy(row, toRow + 4 * (W - g - d), static_cast<size_t>(4 * d));
            for (int64_t x = d; x < W; ++x) std::memcpy(row + 4 * x, fromRow + 4 * (x - d), 3);
        }
    }
}

} // namespace engine
