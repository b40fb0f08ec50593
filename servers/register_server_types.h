#pragma once

// Registers the servers' classes with the class database.
void register_server_types();
// Empties the registries that register_server_types filled.
void unregister_server_types();
// Adds the servers that exist to the engine's singletons.
void register_server_singletons();
