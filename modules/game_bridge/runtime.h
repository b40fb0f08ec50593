#pragma once

// VelkoRuntime: how the game project's scripts run the game. A script makes
// one, hands it an owner object with initialize, and then talks to the
// player inside the game runtime with execute (commands: only an error is
// of interest), query (answers in JSON) and buffer (answers in bytes). Each
// request of the runtime for a file, a write, a text width or an SVG comes
// back through platform_call, which hands it to the owner's script method
// bridge_call and returns its answer.
//
// The owner is neither owned nor counted: it is kept by instance id and
// looked up for every request, so an owner freed meanwhile is answered as
// a missing one instead of being touched.

#include <cstdint>

#include "core/reference.h"
#include "game/capi/player_api.h"

class VelkoRuntime : public Reference {
    ORVCLASS(VelkoRuntime, Reference);

    uintptr_t handle = 0;
    ObjectID owner = 0;

    void close_player();

protected:
    static void _bind_methods();

public:
    // Closes any player, keeps the owner (null is accepted) and makes a new
    // player. Empty on success, else why it failed.
    String initialize(Object* p_owner);
    // The player's error text for a failing method, else empty.
    String execute(const String& p_method, const String& p_args);
    // The player's JSON answer, or "null" for any other outcome.
    String query(const String& p_method, const String& p_args);
    // The player's bytes, or an empty array for any other outcome.
    PoolByteArray buffer(const String& p_method, const String& p_args);

    // For the engine's own code: the player's raw result; the caller frees
    // its data. Object::call stays reachable beside it.
    using Object::call;
    VemraResult call(const String& p_method, const String& p_args);

    // The callback the runtime calls for every host request.
    static void platform_call(uintptr_t p_host, const char* p_method, const char* p_args, const uint8_t* p_data,
                              int64_t p_size, VemraResult* r_out);

    uintptr_t get_handle() const { return handle; }

    VelkoRuntime() = default;
    ~VelkoRuntime() override;
};
