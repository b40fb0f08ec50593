#pragma once

// What start reads from the arguments left after the engine options: a
// script, a test, a scene, the check-only flag.

#include "core/list.h"
#include "core/ustring.h"

class MainLoop;

struct MainStartArgs {
    bool check_only = false;
    String script;
    String test;
    String positional;
    String scene;
};

MainStartArgs main_start_read_args(const List<String>& p_args);

// A scene path as a project path: forward slashes, made absolute against
// the working directory (or the directory it names) unless the project runs
// from a pack, then localised.
String main_start_localize_scene_path(const String& p_path);

// Prepares a scene tree main loop: custom loaders, autoloads, stretch,
// window title and size, viewport quality, the main scene. False when the
// main scene fails to load.
bool main_start_scene_tree(MainLoop* p_tree, const MainStartArgs& p_args);
