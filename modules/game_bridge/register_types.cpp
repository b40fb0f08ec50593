#include "modules/game_bridge/register_types.h"

#include "core/class_db.h"
#include "modules/game_bridge/runtime.h"

void register_brimsal_types() {
    ClassDB::register_class<VelkoRuntime>();
}

void unregister_brimsal_types() {}
