#pragma once
// How the hub's parts find the live actors and props. The script
// dispatcher asks, by lower-cased name, for a prop's group and shop and for
// an actor's cast, so that a send to a prop or actor without a script of
// its own reaches its group's script or its shop's or cast's main script.
// The stage asks which prop group lies under a click, and a set viewer
// places, names and hits the actors and props of the room it shows.
#include "game/engine/actors.h"
#include "game/engine/dispatch.h"
#include "game/engine/props.h"
#include "game/engine/stage.h"
#include "game/engine/viewer.h"

namespace engine {

// Points the dispatcher's live-object lookups at these runtimes, which must
// outlive it (the hub owns all three).
void LinkLiveObjects(ScriptDispatch& dispatch, const ActorRuntime& actors, const PropRuntime& props);

// Points the stage's prop test at the screen props of this runtime (no
// camera: the stage lies over the screen, not in a room). The runtime must
// outlive the stage.
void LinkStageProps(StageController& stage, const PropRuntime& props);

// The hub's actor and prop runtimes as a set viewer reaches them: the shown
// set's name, settling on the set's stars (an actor the scheduler walks
// keeps its place) and the actor under a point. The hub must outlive the
// hooks.
RoomRuntimes HubRoomRuntimes(Session& session);

} // namespace engine
