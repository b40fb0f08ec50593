#pragma once

// The freetype module has nothing to register in this build; its pair is called
// in its place among the modules all the same.

void register_freetype_types();
void unregister_freetype_types();
