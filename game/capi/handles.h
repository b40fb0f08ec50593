#pragma once
// The players behind the handles of the C interface. Handles come from one
// process-wide counter that starts at 1 and never hands a number out
// twice; the table may be used from several threads at once, but the calls
// for one player must not overlap.
#include <cstdint>
#include <memory>

#include "game/capi/native_bridge.h"
#include "game/engine/player.h"
#include "game/patches/manager.h"

namespace capi {

struct NativePlayer {
    std::shared_ptr<NativePlayerBridge> bridge;
    std::unique_ptr<engine::Player> player;
    // The player's patch installations; closing the player cancels one that runs.
    patches::Manager patches;
    // Set by an internal fault: every later call answers with it.
    vk::Error broken;
    // Calls in progress: a host callback may reach the entry points again
    // while a call for this player runs.
    int calls = 0;
    // Closed while a call was running: the player ends when that call returns.
    bool closeWhenIdle = false;
};

// Enters a player and gives its new handle.
uintptr_t AddPlayer(std::shared_ptr<NativePlayer> p);
// The player of a handle, or null when it names none.
std::shared_ptr<NativePlayer> FindPlayer(uintptr_t handle);
// Takes a player out of the table; null when the handle names none.
std::shared_ptr<NativePlayer> RemovePlayer(uintptr_t handle);

// Ends a player's game: its session closes, its open dialogs are dropped.
// A fault on the way is swallowed.
void EndPlayer(NativePlayer& p);

} // namespace capi
