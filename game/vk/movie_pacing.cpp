#include "game/vk/movie_pacing.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "game/vk/text.h"

namespace vk {

namespace {

constexpr double kMinIntervalMS = 66;
constexpr double kInteractiveVoicedMS = 145;
constexpr double kMaxPlainIntervalMS = 1200;
constexpr double kPlainSpanMS = 3000;
constexpr double kTickMS = 1000.0 / 60;
constexpr double kSoundtrackSlack = 1.1;

std::span<const uint8_t> slotData(const MovieSegment& seg, int64_t slot) {
    const Container* c = seg.File ? seg.File->slot(slot) : nullptr;
    return c ? c->Data.span() : std::span<const uint8_t>();
}

ByteOrder order(const MovieSegment& seg) { return seg.File ? seg.File->Order : ByteOrder::Little; }

bool stopsAtRegions(const MovieSegment& seg) {
    return std::any_of(seg.Frames.begin(), seg.Frames.end(),
                       [](const MovieFrame& f) { return !f.Regions.empty() && !f.PlaysThroughRegions; });
}

} // namespace

double MovieSegmentInterval(const MovieSegment& seg, int64_t frames, int64_t index, double bedSeconds) {
    const auto n = static_cast<double>(std::max<int64_t>(frames, 1));
    double ms = 0;
    if (seg.Interactive()) {
        ms = !seg.AudioChunks.empty() || !seg.Sounds.empty() ? kInteractiveVoicedMS : kMinIntervalMS;
    } else if (seg.AudioLoops && bedSeconds > 0) {
        ms = std::max(kMinIntervalMS, bedSeconds * 1000 / n);
    } else if (std::any_of(seg.Frames.begin(), seg.Frames.end(),
                           [](const MovieFrame& f) { return f.Type == 6 || f.Type == 7; })) {
        ms = std::max(kMinIntervalMS, std::min(kMaxPlainIntervalMS, kPlainSpanMS / n));
    }
    // Only a movie's first segment may run without a pace of its own.
    if (ms == 0 && index > 0) ms = kMinIntervalMS;
    return ms;
}

double MovieSegmentOnScreenMS(const MovieSegment& seg) {
    double t = 0, voiceEnd = 0;
    for (const MovieFrame& f : seg.Frames) {
        if (!f.Sound.empty()) {
            auto it = seg.Sounds.find(ToLower(f.Sound));
            if (it != seg.Sounds.end()) {
                auto [a, err] = DecodeAudio(slotData(seg, it->second), order(seg));
                if (!err)
                    voiceEnd = std::max(voiceEnd, t + static_cast<double>(a.Samples.size()) /
                                                          static_cast<double>(a.SampleRate) * 1000);
            }
        }
        t += kTickMS * static_cast<double>(std::max(f.HoldTicks, seg.MinHoldTicks));
        if (f.WaitsForVoice) t = std::max(t, voiceEnd);
    }
    return t;
}

double MovieBedRuntimeMS(const Movie& movie, int64_t start) {
    double total = 0;
    const auto count = static_cast<int64_t>(movie.Segments.size());
    for (int64_t i = std::max<int64_t>(start, 0); i < count; ++i) {
        const MovieSegment& seg = movie.Segments[i];
        if (i > start && !seg.AudioChunks.empty()) break;
        total += MovieSegmentOnScreenMS(seg);
        if (stopsAtRegions(seg)) break;
    }
    return total;
}

Result<std::optional<MovieSegmentAudio>> DecodeMovieSegmentAudio(const MovieSegment& seg) {
    if (seg.AudioChunks.empty()) return {std::nullopt, {}};
    std::vector<int64_t> distinct;
    std::vector<Audio> decoded;
    for (int64_t slot : seg.AudioChunks) {
        if (std::find(distinct.begin(), distinct.end(), slot) != distinct.end()) continue;
        auto [a, err] = DecodeAudio(slotData(seg, slot), order(seg));
        if (err) return {std::nullopt, err};
        distinct.push_back(slot);
        decoded.push_back(std::move(a));
    }
    MovieSegmentAudio out;
    for (const Audio& a : decoded) out.Rate = std::max(out.Rate, a.SampleRate);
    std::unordered_map<int64_t, SampleArray> bySlot;
    size_t total = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        auto [samples, err] = Resample(std::move(decoded[i].Samples), decoded[i].SampleRate, out.Rate);
        if (err) return {std::nullopt, err};
        total += samples.size();
        auto shared = std::make_shared<const std::vector<float>>(std::move(samples));
        bySlot[distinct[i]] = shared;
        out.Unique.push_back(std::move(shared));
    }
    for (int64_t slot : seg.AudioChunks) out.Resampled.push_back(bySlot[slot]);
    out.AudioSec = static_cast<double>(total) / static_cast<double>(out.Rate);
    return {std::move(out), {}};
}

MovieSoundtrack MovieSoundtrackFor(const MovieSegment& seg, const MovieSegmentAudio& audio, int64_t frames,
                                   double interval, double bedRuntimeMS) {
    MovieSoundtrack st;
    st.SampleRate = audio.Rate;
    if (seg.Interactive() && seg.AudioLoops) {
        for (const SampleArray& s : audio.Unique) st.Samples.insert(st.Samples.end(), s->begin(), s->end());
        st.Loop = true;
        return st;
    }
    const double paced = interval > 0 ? interval * static_cast<double>(frames) / 1000 : 0;
    const double need = std::max({audio.AudioSec, paced, bedRuntimeMS / 1000});
    const double target = std::max(1.0, std::ceil(kSoundtrackSlack * need * static_cast<double>(audio.Rate)));
    size_t total = 0;
    for (const SampleArray& s : audio.Resampled) total += s->size();
    // Compared as doubles: a target beyond every sample takes them all.
    const size_t take = target >= static_cast<double>(total) ? total : static_cast<size_t>(target);
    st.Samples.reserve(take);
    for (const SampleArray& s : audio.Resampled) {
        const size_t n = std::min(s->size(), take - st.Samples.size());
        st.Samples.insert(st.Samples.end(), s->begin(), s->begin() + static_cast<std::ptrdiff_t>(n));
        if (st.Samples.size() == take) break;
    }
    st.Loop = seg.AudioLoops && static_cast<double>(total) < target;
    return st;
}

} // namespace vk
