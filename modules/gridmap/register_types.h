#pragma once

// The gridmap module has nothing to register in this build; its pair is called
// in its place among the modules all the same.

void register_gridmap_types();
void unregister_gridmap_types();
