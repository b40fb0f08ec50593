#pragma once

// Start-up and clean-up of the core, each called once by set-up and
// clean-up in this order. The pool-array allocator and the name table come
// first and go last, and no interned name exists outside them. The classes,
// formats, wrappers and singletons come from the core class table
// (core/core_class_table.h).

// Sets up the allocators, name tables, global constants and value methods,
// installs the core resource formats, registers the core classes and makes
// the script-facing wrappers and the platform's IP object.
void register_core_types();
// Defines the core network settings with their editor hints; right after
// the settings store, the input map and Time exist.
void register_core_settings();
// Registers the singleton classes and publishes the core objects scripts
// reach by name; in the second set-up phase, once the input singleton exists.
void register_core_singletons();
// The reverse of register_core_types: every service reports what is still
// alive and the teardown goes on; the name table and the pool-array
// allocator are released last. Also run on the set-up failure path.
void unregister_core_types();
