#pragma once

// Makes the server layer known to the rest of the engine: the server classes
// in the order of the server registration table, the OS's server-feature
// callback, the physics server settings and factories, and the servers
// published as engine singletons.

#include <span>

// Registers the servers' classes and the physics servers' registry entries.
void register_server_types();
// Empties the registries that register_server_types filled.
void unregister_server_types();
// Adds the servers that exist to the engine's singletons, in table order.
void register_server_singletons();

enum class ServerRowKind {
    INSTANTIABLE, // created by name through ClassDB::creator
    VIRTUAL, // known and exposed, never created by name
    STEP, // a step of registration between two groups
};

// One row of the server registration table. A row whose class (or whose
// step's service) has not been built yet is pending: it keeps its place and
// registers nothing.
struct ServerRow {
    const char* name;
    const char* base; // empty for steps
    ServerRowKind kind;
    void (*run)(); // null while pending
};

// A name the servers publish for scripts, with the object behind it.
struct ServerSingletonRow {
    const char* name;
    class Object* (*get)();
};

std::span<const ServerRow> server_registration_rows();
std::span<const ServerSingletonRow> server_singleton_rows();
