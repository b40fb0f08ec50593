#include "game/capi/handles.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "game/engine/fatal.h"

namespace capi {

namespace {

struct handleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<NativePlayer>> players;
    uintptr_t next = 1;
};

handleTable& table() {
    static handleTable t;
    return t;
}

} // namespace

uintptr_t AddPlayer(std::shared_ptr<NativePlayer> p) {
    handleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const uintptr_t handle = t.next++;
    t.players.emplace(handle, std::move(p));
    return handle;
}

std::shared_ptr<NativePlayer> FindPlayer(uintptr_t handle) {
    handleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.players.find(handle);
    return it == t.players.end() ? nullptr : it->second;
}

std::shared_ptr<NativePlayer> RemovePlayer(uintptr_t handle) {
    handleTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.players.find(handle);
    if (it == t.players.end()) return nullptr;
    std::shared_ptr<NativePlayer> p = std::move(it->second);
    t.players.erase(it);
    return p;
}

void EndPlayer(NativePlayer& p) {
    p.patches.Cancel();
    try {
        (void)engine::CatchFatal([&] {
            if (p.player) p.player->Close();
        });
    } catch (...) {
        // Closing must always release the handle; what failed is of no use now.
    }
}

} // namespace capi
