#pragma once

// Registers the scene layer's classes with the class database and prepares
// what scenes need before the first one is built (automatic node names).
void register_scene_types();
void unregister_scene_types();
