#pragma once

// Names used all over the engine, interned once so that hot paths compare
// against a ready StringName instead of interning a text each time. Created
// right after StringName::setup() and deleted before StringName::cleanup().

#include "core/string_name.h"

class CoreStringNames {
    CoreStringNames();

public:
    static CoreStringNames* singleton;
    static CoreStringNames* get_singleton() { return singleton; }

    // Core type registration and unregistration call these.
    static void create() { singleton = memnew(CoreStringNames); }
    static void free() {
        if (singleton) memdelete(singleton);
        singleton = nullptr;
    }

    StringName _free;
    StringName changed;
    StringName _meta;
    StringName _script;
    StringName script_changed;
    StringName _iter_init;
    StringName _iter_next;
    StringName _iter_get;
    StringName get_rid;
    StringName _to_string;
    StringName _custom_features;

    StringName x;
    StringName y;
    StringName z;
    StringName w;
    StringName r;
    StringName g;
    StringName b;
    StringName a;
    StringName position;
    StringName size;
    StringName end;
    StringName basis;
    StringName origin;
    StringName normal;
    StringName d;
    StringName h;
    StringName s;
    StringName v;
    StringName r8;
    StringName g8;
    StringName b8;
    StringName a8;
};
