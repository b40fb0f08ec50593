#pragma once
// Input that arrives while the screen is busy waits here, first in, first
// out, in a fixed 32 slots. A full queue loses its newest waiting event
// rather than refusing the new one.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct QueuedEvent {
    std::string Kind;  // "keydown" or "mousedown"
    std::string Key;   // key name for "keydown"
    bool Special = false;
    double X = 0, Y = 0;  // pointer position for "mousedown"
};

class EventQueue {
public:
    static constexpr int64_t kCapacity = 32;

    int64_t Len() const { return n; }
    // With `coalesce`, earlier "keydown" events of the same key are dropped
    // first (only when this event is a "keydown" too).
    void Post(std::string_view kind, std::string_view key, bool special, bool coalesce, double x, double y);
    bool Has(std::string_view kind) const;
    void Flush();
    // Takes the oldest event out (the consumer's side); false when empty.
    bool Take(QueuedEvent& out);
    const QueuedEvent& At(int64_t i) const { return q[static_cast<size_t>(i)]; }

    uint64_t Posted = 0;
    uint64_t Taken = 0;
    uint64_t Dropped = 0;

private:
    std::array<QueuedEvent, kCapacity> q;
    int64_t n = 0;
};

} // namespace engine
