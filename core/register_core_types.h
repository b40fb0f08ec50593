#pragma once

// Set-up and tear-down of the core types, in the order the rest of the
// engine relies on: the pool-array allocator and the name table come
// first and go last, and no interned name exists outside them.

// Sets up the allocators and name tables and registers the core classes.
void register_core_types();
// Adds the core objects scripts reach by name to the engine's singletons
// ("TranslationServer", "Time"); start-up calls it once they exist.
void register_core_singletons();
// The reverse of register_core_types; the name table and the pool-array
// allocator are released last.
void unregister_core_types();
