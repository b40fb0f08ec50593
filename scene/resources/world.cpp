#include "scene/resources/world.h"

#include "core/class_db.h"
#include "servers/visual/visual_server.h"

World::World() {
    if (VisualServer* vs = VisualServer::get_singleton()) scenario = vs->scenario_create();
}

World::~World() {
    VisualServer* vs = VisualServer::get_singleton();
    if (vs && scenario.is_valid()) vs->free(scenario);
}

void World::_bind_methods() {
    ClassDB::bind_method("get_scenario", &World::get_scenario);
    ClassDB::add_property("World", PropertyInfo(Variant::RID, "scenario", PROPERTY_HINT_NONE, "", 0), "",
                          "get_scenario");
}
