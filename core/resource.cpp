#include "core/resource.h"

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/io/resource_loader.h"
#include "core/script_language.h"

Resource::Resource() : remapped_list_node(this) {}

// --- Path ------------------------------------------------------------------------------

void Resource::_unregister_path() {
    if (path_cache.empty()) return;
    ShardedWriteLockGuard guard(ResourceCache::lock);
    // After a take-over the entry names the new holder: removing it would let
    // the next load make a second live copy of the file.
    Resource** entry = ResourceCache::resources().getptr(path_cache);
    if (entry && *entry == this) ResourceCache::resources().erase(path_cache);
}

void Resource::set_path(const String& p_path, bool p_take_over) {
    if (path_cache == p_path) return;

    _unregister_path();
    path_cache = "";

    if (ResourceCache::has(p_path)) {
        if (p_take_over) {
            ShardedWriteLockGuard guard(ResourceCache::lock);
            Resource** holder = ResourceCache::resources().getptr(p_path);
            if (holder) (*holder)->set_name("");
        } else {
            // Looked up again: the holder may have gone in the meantime.
            const bool exists = ResourceCache::has(p_path);
            ERR_FAIL_COND_MSG(exists, "Another resource is loaded from path '" + p_path +
                                          "' (possible cyclic resource inclusion).");
        }
    }
    path_cache = p_path;

    if (!path_cache.empty()) {
        ShardedWriteLockGuard guard(ResourceCache::lock);
        ResourceCache::resources().set(path_cache, this);
    }
    _resource_path_changed();
}

Resource::~Resource() {
    _unregister_path();
    if (!owners.empty()) WARN_PRINT("Resource is still owned.");
    if (remapped_list_node.is_listed()) {
        // Under the lock like every other change of the list, so a thread
        // changing another resource's membership never sees a half-unlinked node.
        ShardedWriteLockGuard guard(ResourceCache::lock);
        ResourceLoader::remapped_list.remove(&remapped_list_node);
    }
}

// --- Owners, change and scene -----------------------------------------------------------

void Resource::register_owner(Object* p_owner) {
    owners.insert(p_owner->get_instance_id());
}

void Resource::unregister_owner(Object* p_owner) {
    owners.erase(p_owner->get_instance_id());
}

void Resource::notify_change_to_owners() {
    // A copy: an owner may register or unregister owners while it hears the change.
    const Set<ObjectID> ids = owners;
    for (const Set<ObjectID>::Element* E = ids.front(); E; E = E->next()) {
        Object* obj = ObjectDB::get_instance(E->get());
        ERR_CONTINUE_MSG(!obj, "Object was deleted, while still owning a resource.");
        obj->call("resource_changed", RES(this));
    }
}

void Resource::emit_changed() {
    emit_signal(CoreStringNames::get_singleton()->changed);
}

void Resource::setup_local_to_scene() {
    if (ScriptInstance* si = get_script_instance()) si->call("_setup_local_to_scene");
}

void Resource::set_as_translation_remapped(bool p_remapped) {
    if (remapped_list_node.is_listed() == p_remapped) return;
    ShardedWriteLockGuard guard(ResourceCache::lock);
    if (p_remapped) {
        ResourceLoader::remapped_list.add(&remapped_list_node);
    } else {
        ResourceLoader::remapped_list.remove(&remapped_list_node);
    }
}

// --- Reloading -------------------------------------------------------------------------

void Resource::reload_from_file() {
    const String path = get_path();
    if (!path.is_resource_file()) return;
    RES loaded = ResourceLoader::load(ResourceLoader::path_remap(path), get_class(), true);
    if (loaded.is_null()) return;

    List<PropertyInfo> props;
    loaded->get_property_list(&props);
    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
        const PropertyInfo& prop = E->get();
        if (!(prop.usage & PROPERTY_USAGE_STORAGE) || prop.name == "resource_path") continue;
        set(prop.name, loaded->get(prop.name));
    }
}

// --- Script interface ------------------------------------------------------------------

void Resource::register_custom_data_to_otdb() {
    ClassDB::add_resource_base_extension("res", "Resource");
}

void Resource::_bind_methods() {
    ClassDB::bind_method("set_path", &Resource::_set_path);
    ClassDB::bind_method("take_over_path", &Resource::_take_over_path);
    ClassDB::bind_method("get_path", &Resource::get_path);
    ClassDB::bind_method("set_name", &Resource::set_name);
    ClassDB::bind_method("get_name", &Resource::get_name);
    ClassDB::bind_method("get_rid", &Resource::get_rid);
    ClassDB::bind_method("set_local_to_scene", &Resource::set_local_to_scene);
    ClassDB::bind_method("is_local_to_scene", &Resource::is_local_to_scene);
    ClassDB::bind_method("get_local_scene", &Resource::_get_local_scene_bind);
    ClassDB::bind_method("setup_local_to_scene", &Resource::setup_local_to_scene);
    ClassDB::bind_method("emit_changed", &Resource::emit_changed);
    ClassDB::bind_method("duplicate", &Resource::duplicate, false);

    ClassDB::add_signal("Resource", MethodInfo("changed"));

    ClassDB::add_property_group("Resource", "Resource", "resource_");
    ClassDB::add_property("Resource", PropertyInfo(Variant::BOOL, "resource_local_to_scene"),
                          "set_local_to_scene", "is_local_to_scene");
    // Shown but never stored: copies and saved files do not carry the path.
    ClassDB::add_property(
        "Resource",
        PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR),
        "set_path", "get_path");
    ClassDB::add_property("Resource", PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
}
