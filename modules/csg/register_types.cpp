#include "modules/csg/register_types.h"

void register_csg_types() {}

void unregister_csg_types() {}
