#pragma once

// The core as start-up leaves it, set up once for every scene benchmark of
// the program (the memory pool and the name table must not be set up twice),
// with the scene classes registered.

#include "core/core_string_names.h"
#include "core/message_queue.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "scene/register_scene_types.h"

inline void bench_scene_core_setup() {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        CoreStringNames::create();
        memnew(ProjectSettings);
        new MessageQueue(4096);
        register_scene_types();
        return true;
    }();
    (void)ready;
}
