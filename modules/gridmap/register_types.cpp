#include "modules/gridmap/register_types.h"

void register_gridmap_types() {}

void unregister_gridmap_types() {}
