#pragma once

// The language module's part of the engine's start-up and shutdown: the
// script classes, the language object, and the loader and saver of script
// files.

void register_ovscript_types();
void unregister_ovscript_types();
