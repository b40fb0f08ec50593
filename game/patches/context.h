#pragma once
// The cancellation of one patch operation: cancelled once, read from the
// operation thread at every read and between steps.
#include <atomic>
#include <memory>

#include "game/vk/error.h"

namespace patches {

class Context {
public:
    void Cancel() { cancelled_.store(true, std::memory_order_release); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // The cancellation error when cancelled, success otherwise.
    vk::Error Err() const;

private:
    std::atomic<bool> cancelled_{false};
};

using ContextPtr = std::shared_ptr<Context>;

// The one error a cancelled operation ends with: "context canceled".
const vk::Error& Canceled();

} // namespace patches
