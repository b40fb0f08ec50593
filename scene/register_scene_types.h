#pragma once

// Puts the scene layer into service and takes it out again: the scene
// layer's interned names, its resource loaders and savers, every scene class
// in the class database (in the order of the scene registration table), the
// steps that stand between the classes, three compatibility names and the
// scene layer's project settings. initialize_theme chooses the theme and
// font GUI controls fall back to.

#include <span>

void register_scene_types();
void unregister_scene_types();
void initialize_theme();

enum class SceneRowKind {
    INSTANTIABLE, // created by name through ClassDB::creator
    VIRTUAL, // known and exposed, never created by name
    STEP, // a step of registration between two classes
};

// One row of the scene registration table. A row whose class (or whose
// step's service) has not been built yet is pending: it keeps its name and
// place, registers nothing and puts no placeholder in the class database.
struct SceneRow {
    const char* name; // the class, or the step
    const char* base; // empty for Object and for steps
    SceneRowKind kind;
    void (*run)(); // the class's registration or the step; null while pending
};

// A resource format the scene layer installs and withdraws.
struct SceneFormatRow {
    const char* format_class;
    bool saver; // else a loader
    bool at_front;
    void (*install)(); // null while pending
    void (*uninstall)();
};

std::span<const SceneRow> scene_registration_rows();
std::span<const SceneFormatRow> scene_format_rows();
