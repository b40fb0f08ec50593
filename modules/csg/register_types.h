#pragma once

// The csg module has nothing to register in this build; its pair is called
// in its place among the modules all the same.

void register_csg_types();
void unregister_csg_types();
