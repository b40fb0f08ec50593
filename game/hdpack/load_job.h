#pragma once
// One background image load. The task touches only its own job and marks it
// done last; the owner reads the result only after seeing that mark.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "game/hdpack/image.h"

namespace hdpack {

struct LoadJob {
    std::string key;
    Entry entry;
    std::string path;
    std::vector<uint8_t> data; // the file's bytes when read before the task starts
    std::atomic<bool> done{false};
    ImagePtr image;
    vk::Error err;

    // The task's body. For a local pack the file is read here, else `data`
    // holds it already. Marks the job done on every way out.
    void run(bool local);

    // Whether the task has ended; never waits.
    bool finished() const { return done.load(std::memory_order_acquire); }
};

// Starts the job's task on a thread of its own. The task holds the job, so
// it finishes safely even when its reader is gone.
void start_load(const std::shared_ptr<LoadJob>& job, bool local);

} // namespace hdpack
