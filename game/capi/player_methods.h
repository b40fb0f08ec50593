#pragma once
// The methods of the player protocol: each decodes its argument text, runs
// one operation of the player and leaves the outcome in a result record.
#include <string_view>

#include "game/capi/handles.h"
#include "game/capi/player_api.h"

namespace capi {

// Runs `method` on the player; `out` arrives cleared. A name outside the
// table is the error "unknown player operation %q".
void RunPlayerMethod(NativePlayer& p, std::string_view method, std::string_view args, VemraResult* out);

} // namespace capi
