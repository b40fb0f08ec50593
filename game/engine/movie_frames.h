#pragma once
// Random access to the frames of one movie segment. Each frame decodes on
// top of the decoder state the previous one left, so frame n can only be
// made by decoding frames 0 to n in order. The cache keeps the last images
// in a least-recently-used list and, every 32 frames, a checkpoint (a copy
// of the decoder state) from which decoding restarts when an earlier frame
// is wanted. Both are bounded by byte budgets.
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/vk/frame.h"
#include "game/vk/movie.h"
#include "game/vk/result.h"

namespace engine {

// One decoded movie frame: palette indexes, row by row.
struct MovieImage {
    std::shared_ptr<const std::vector<uint8_t>> Pixels;
    int64_t Width = 0, Height = 0;
    uint64_t ID = 0; // a draw identity: a frame decoded again gets a new one
};

using MovieImageRef = std::shared_ptr<const MovieImage>;

class MovieFrames {
public:
    // A checkpoint is stored after every frame whose index is a multiple of this.
    static constexpr int64_t kCheckpointEvery = 32;

    MovieFrames(vk::MovieSegment segment, int64_t imageBudget, int64_t checkpointBudget);

    int64_t Len() const { return static_cast<int64_t>(seg.Frames.size()); }
    // The image of frame i; none (and no failure) outside the segment.
    vk::Result<MovieImageRef> Get(int64_t i);

    // For tests and benchmarks: decodes so far, and the stored checkpoints.
    int64_t Decodes() const { return decodes; }
    std::vector<int64_t> CheckpointIndexes() const;
    int64_t Position() const { return position; }

private:
    struct imageEntry {
        int64_t index;
        MovieImageRef image;
    };
    struct movieCheckpoint {
        int64_t index;
        vk::FrameBuffer buffer;
    };

    void checkpoint();
    void restore(int64_t i);
    void cacheImage(int64_t i, MovieImageRef image);
    void recycle(MovieImageRef image);
    // Spare pixel buffers kept at most.
    static constexpr size_t kSpareBuffers = 2;

    vk::MovieSegment seg;
    int64_t imageBudget, checkpointBudget;
    vk::FrameBuffer fb;
    int64_t position = -1;
    std::list<imageEntry> images;           // least recently used first
    std::list<movieCheckpoint> checkpoints; // least recently made or used first
    std::unordered_map<int64_t, std::list<imageEntry>::iterator> imageIndex;
    std::unordered_map<int64_t, std::list<movieCheckpoint>::iterator> checkpointIndex;
    int64_t imageBytes = 0, checkpointBytes = 0;
    int64_t decodes = 0;
    bool damaged = false;
    // Pixel buffers of evicted images that nobody else held, reused for
    // later images instead of allocating fresh ones.
    std::vector<std::vector<uint8_t>> spare;
};

} // namespace engine
