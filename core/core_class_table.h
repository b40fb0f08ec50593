#pragma once

// The declarative table of the core: every core class with its base, its
// registration kind and the step that registers it, the resource formats
// the core installs, the script-facing wrapper objects it keeps and the
// engine singletons it publishes. register_core_types and its companions
// walk these tables in order.
//
// A row whose class has not been built yet is pending: it has a name and no
// registration, so it stays out of the class database (no placeholder
// pretends to be it). A class joins by giving its row the real class.

#include <span>

class Object;

enum class CoreClassKind {
    INSTANTIABLE, // created by name through ClassDB::creator
    VIRTUAL, // known and exposed, never created by name
    CUSTOM_INSTANCE, // created by name through the class's static create (a module's factory)
};

// Which step registers the row; a class may be registered by two.
enum CoreClassStep {
    CORE_STEP_TYPES = 1, // register_core_types, before the crypto formats
    CORE_STEP_TYPES_LATE = 2, // register_core_types, after the crypto formats
    CORE_STEP_SINGLETONS = 4, // register_core_singletons
};

struct CoreClassRow {
    const char* name;
    const char* base; // empty for Object
    CoreClassKind kind;
    int steps; // CoreClassStep bits
    void (*register_class)(); // null while pending
    Object* (*create)(); // what the class database stores; null for virtual and pending rows
};

// A resource format the core installs and keeps one reference to.
struct CoreFormatRow {
    const char* name; // the module reference's name
    const char* format_class;
    bool saver; // else a loader
    bool crypto; // installed after the first classes
    void (*install)(); // null while pending
    void (*uninstall)();
};

// A script-facing wrapper object created by register_core_types.
constexpr int CORE_WRAPPER_COUNT = 8;
struct CoreWrapperRow {
    const char* name; // the module pointer's name
    const char* class_name;
    Object* (*create)(); // null while pending
};

// A name the engine publishes for scripts, with where its object comes
// from: a getter, or the wrapper object of that name.
struct CoreSingletonRow {
    const char* name;
    Object* (*get)(); // null for wrappers and pending rows
    const char* wrapper;
};

std::span<const CoreClassRow> core_class_rows();
std::span<const CoreFormatRow> core_format_rows();
std::span<const CoreWrapperRow> core_wrapper_rows();
std::span<const CoreSingletonRow> core_singleton_rows();

const CoreWrapperRow* core_wrapper_row(const char* p_name);
// The platform's IP object, made through the factory the platform
// installed; null without one, and while the IP class is pending.
Object* core_create_ip();
// A pending name is not published: its object's class has not been built.
bool core_singleton_pending(const CoreSingletonRow& p_row);

// The wrapper object register_core_types made for the row of that name;
// null for pending rows and outside registration.
Object* core_wrapper_object(const char* p_name);
