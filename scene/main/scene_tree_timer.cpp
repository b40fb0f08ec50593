#include "scene/main/scene_tree_timer.h"

#include "core/class_db.h"

void SceneTreeTimer::_bind_methods() {
    ClassDB::bind_method("set_time_left", &SceneTreeTimer::set_time_left);
    ClassDB::bind_method("get_time_left", &SceneTreeTimer::get_time_left);
    ClassDB::add_property("SceneTreeTimer", PropertyInfo(Variant::REAL, "time_left"), "set_time_left",
                          "get_time_left");
    ClassDB::add_signal("SceneTreeTimer", MethodInfo("timeout"));
}

void SceneTreeTimer::release_connections() {
    List<Connection> connections;
    get_all_signal_connections(&connections);
    for (const List<Connection>::Element* E = connections.front(); E; E = E->next()) {
        const Connection& c = E->get();
        disconnect(c.signal, c.target, c.method);
    }
}
