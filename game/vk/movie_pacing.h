#pragma once
// Movie pacing: how long frames stay on screen and what soundtrack plays
// under a segment.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/vk/audio.h"
#include "game/vk/movie.h"

namespace vk {

using SampleArray = std::shared_ptr<const std::vector<float>>;

// A segment's decoded audio bed.
struct MovieSegmentAudio {
    int64_t Rate = 0;                   // the highest sample rate among the bed's chunks
    std::vector<SampleArray> Resampled; // every bed entry in play order; repeats share one array
    std::vector<SampleArray> Unique;    // each distinct chunk once, by first appearance
    double AudioSec = 0;                // samples of Unique over Rate
};

struct MovieSoundtrack : Audio {
    bool Loop = false;
};

// Milliseconds per frame for `frames` frames of a segment at `index` in its
// movie, with `bedSeconds` of audio bed.
double MovieSegmentInterval(const MovieSegment& seg, int64_t frames, int64_t index, double bedSeconds);

// How long the segment stays on screen, holding frames for their voices.
double MovieSegmentOnScreenMS(const MovieSegment& seg);

// The on-screen time of the segments from `start` that play under one audio
// bed: up to a later segment with a bed of its own, or through the first
// segment that stops at its regions.
double MovieBedRuntimeMS(const Movie& movie, int64_t start);

// Decodes and resamples the audio bed; no value (and no error) when the
// segment has none.
Result<std::optional<MovieSegmentAudio>> DecodeMovieSegmentAudio(const MovieSegment& seg);

MovieSoundtrack MovieSoundtrackFor(const MovieSegment& seg, const MovieSegmentAudio& audio, int64_t frames,
                                   double interval, double bedRuntimeMS);

} // namespace vk
