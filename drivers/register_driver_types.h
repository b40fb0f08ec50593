#pragma once

// The drivers' part of start-up: right after the core types, the PNG
// codec joins the image loaders and installs its Image hooks.

void register_core_driver_types();
void unregister_core_driver_types();

void register_driver_types();
void unregister_driver_types();
