#pragma once
// How the script dispatcher finds the live actors and props: it asks, by
// lower-cased name, for a prop's group and shop and for an actor's cast, so
// that a send to a prop or actor without a script of its own reaches its
// group's script or its shop's or cast's main script.
#include "game/engine/actors.h"
#include "game/engine/dispatch.h"
#include "game/engine/props.h"

namespace engine {

// Points the dispatcher's live-object lookups at these runtimes, which must
// outlive it (the hub owns all three).
void LinkLiveObjects(ScriptDispatch& dispatch, const ActorRuntime& actors, const PropRuntime& props);

} // namespace engine
