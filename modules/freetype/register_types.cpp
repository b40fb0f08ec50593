#include "modules/freetype/register_types.h"

void register_freetype_types() {}

void unregister_freetype_types() {}
