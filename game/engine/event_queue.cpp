#include "game/engine/event_queue.h"

namespace engine {

void EventQueue::Post(std::string_view kind, std::string_view key, bool special, bool coalesce, double x,
                      double y) {
    ++Posted;
    if (coalesce && kind == "keydown") {
        int64_t kept = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (q[i].Kind == "keydown" && q[i].Key == key) {
                ++Dropped;
                continue;
            }
            if (kept != i) q[kept] = std::move(q[i]);
            ++kept;
        }
        for (int64_t i = kept; i < n; ++i) q[i] = QueuedEvent{};
        n = kept;
    }
    if (n == kCapacity) {
        n = kCapacity - 1;
        ++Dropped;
    }
    q[n] = QueuedEvent{std::string(kind), std::string(key), special, x, y};
    ++n;
}

bool EventQueue::Has(std::string_view kind) const {
    for (int64_t i = 0; i < n; ++i)
        if (q[i].Kind == kind) return true;
    return false;
}

void EventQueue::Flush() {
    Dropped += static_cast<uint64_t>(n);
    for (auto& e : q) e = QueuedEvent{};
    n = 0;
}

bool EventQueue::Take(QueuedEvent& out) {
    if (n == 0) return false;
    out = std::move(q[0]);
    for (int64_t i = 1; i < n; ++i) q[i - 1] = std::move(q[i]);
    q[n - 1] = QueuedEvent{};
    --n;
    ++Taken;
    return true;
}

} // namespace engine
