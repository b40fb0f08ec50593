#pragma once

// The game module's part of the engine's start-up and shutdown.

void register_brimsal_types();
void unregister_brimsal_types();
