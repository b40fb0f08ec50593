#include "game/engine/movie_frames.h"

#include <algorithm>

#include "game/engine/cached_frame.h"

namespace engine {

MovieFrames::MovieFrames(vk::MovieSegment segment, int64_t imageBudget_, int64_t checkpointBudget_)
    : seg(std::move(segment)), imageBudget(imageBudget_), checkpointBudget(checkpointBudget_) {}

vk::Result<MovieImageRef> MovieFrames::Get(int64_t i) {
    if (i < 0 || i >= Len()) return {};
    if (auto hit = imageIndex.find(i); hit != imageIndex.end()) {
        images.splice(images.end(), images, hit->second);
        return {hit->second->image, {}};
    }
    // After a failed decode the state holds a partial frame: start again
    // from a checkpoint rather than build on it.
    if (position >= i || damaged) restore(i);
    damaged = false;
    MovieImageRef image;
    const vk::ByteOrder order = seg.File ? seg.File->Order : vk::ByteOrder::Little;
    while (position < i) {
        const int64_t n = position + 1;
        vk::Bytes data;
        if (seg.File) {
            const vk::Container* c = seg.File->slot(seg.Frames[static_cast<size_t>(n)].LocationFrame);
            if (c != nullptr && !c->Gap) data = c->Data;
        }
        ++decodes;
        auto [info, err] = vk::DecodeFrame(data.span(), fb, order);
        if (err) {
            damaged = true;
            return {nullptr, err};
        }
        if (n == i) {
            const size_t count = static_cast<size_t>(info.Width * info.Height);
            std::vector<uint8_t> buffer;
            if (!spare.empty()) {
                buffer = std::move(spare.back());
                spare.pop_back();
            }
            buffer.assign(fb.Pixels.begin(), fb.Pixels.begin() + static_cast<std::ptrdiff_t>(count));
            auto pixels = std::make_shared<std::vector<uint8_t>>(std::move(buffer));
            image = std::make_shared<const MovieImage>(MovieImage{std::move(pixels), info.Width, info.Height, NextDrawID()});
        }
        position = n;
        if (n % kCheckpointEvery == 0) checkpoint();
    }
    cacheImage(i, image);
    return {image, {}};
}

void MovieFrames::cacheImage(int64_t i, MovieImageRef image) {
    images.push_back({i, image});
    imageIndex[i] = std::prev(images.end());
    imageBytes += static_cast<int64_t>(image->Pixels->size());
    while (imageBytes > imageBudget && images.size() > 1) {
        imageEntry& old = images.front();
        imageBytes -= static_cast<int64_t>(old.image->Pixels->size());
        imageIndex.erase(old.index);
        recycle(std::move(old.image));
        images.pop_front();
    }
}

void MovieFrames::recycle(MovieImageRef image) {
    // A published buffer is never changed while anyone can still see it:
    // only a buffer this cache held alone is taken back.
    if (image.use_count() != 1 || image->Pixels.use_count() != 1 || spare.size() >= kSpareBuffers) return;
    spare.push_back(std::move(const_cast<std::vector<uint8_t>&>(*image->Pixels)));
}

void MovieFrames::checkpoint() {
    if (checkpointIndex.count(position) != 0) return;
    const auto size = static_cast<int64_t>(fb.Pixels.size() + fb.ZPixels.size());
    if (size > checkpointBudget) return;
    checkpoints.push_back({position, fb});
    checkpointIndex[position] = std::prev(checkpoints.end());
    checkpointBytes += size;
    while (checkpointBytes > checkpointBudget) {
        const movieCheckpoint& old = checkpoints.front();
        checkpointBytes -= static_cast<int64_t>(old.buffer.Pixels.size() + old.buffer.ZPixels.size());
        checkpointIndex.erase(old.index);
        checkpoints.pop_front();
    }
}

void MovieFrames::restore(int64_t i) {
    auto best = checkpoints.end();
    for (auto it = checkpoints.begin(); it != checkpoints.end(); ++it) {
        if (it->index < i && (best == checkpoints.end() || it->index > best->index)) best = it;
    }
    fb = vk::FrameBuffer{};
    position = -1;
    if (best == checkpoints.end()) return;
    position = best->index;
    fb = best->buffer;
    checkpoints.splice(checkpoints.end(), checkpoints, best);
}

std::vector<int64_t> MovieFrames::CheckpointIndexes() const {
    std::vector<int64_t> out;
    for (const movieCheckpoint& c : checkpoints) out.push_back(c.index);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace engine
