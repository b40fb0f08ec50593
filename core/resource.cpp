#include "core/resource.h"

#include "core/class_db.h"

ReadWriteLock ResourceCache::lock;

HashMap<String, Resource*>& ResourceCache::resources() {
    // Never destroyed: resources may be freed during static destruction.
    static HashMap<String, Resource*>* table = new HashMap<String, Resource*>();
    return *table;
}

bool ResourceCache::has(const String& p_path) {
    ReadLockGuard guard(lock);
    return resources().getptr(p_path) != nullptr;
}

Resource* ResourceCache::get(const String& p_path) {
    ReadLockGuard guard(lock);
    Resource** found = resources().getptr(p_path);
    return found ? *found : nullptr;
}

int ResourceCache::get_cached_resource_count() {
    ReadLockGuard guard(lock);
    return resources().size();
}

void ResourceCache::dump(const char* p_file, bool p_short) {
    (void)p_file, (void)p_short;
    WARN_PRINT("ResourceCache::dump only with in debug builds.");
}

void ResourceCache::clear() {
    if (resources().size()) ERR_PRINT("Resources still in use at exit (run with --verbose for details).");
    resources().clear();
}

void Resource::set_path(const String& p_path, bool p_take_over) {
    if (path_cache == p_path) return;

    if (!path_cache.empty()) {
        WriteLockGuard guard(ResourceCache::lock);
        ResourceCache::resources().erase(path_cache);
    }
    path_cache = "";

    if (ResourceCache::has(p_path)) {
        if (p_take_over) {
            WriteLockGuard guard(ResourceCache::lock);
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
        WriteLockGuard guard(ResourceCache::lock);
        ResourceCache::resources().set(path_cache, this);
    }
    _resource_path_changed();
}

Resource::~Resource() {
    if (!path_cache.empty()) {
        WriteLockGuard guard(ResourceCache::lock);
        ResourceCache::resources().erase(path_cache);
    }
}

void Resource::_bind_methods() {
    ClassDB::bind_method("set_path", &Resource::_set_path);
    ClassDB::bind_method("take_over_path", &Resource::_take_over_path);
    ClassDB::bind_method("get_path", &Resource::get_path);
    ClassDB::bind_method("set_name", &Resource::set_name);
    ClassDB::bind_method("get_name", &Resource::get_name);
    ClassDB::bind_method("set_local_to_scene", &Resource::set_local_to_scene);
    ClassDB::bind_method("is_local_to_scene", &Resource::is_local_to_scene);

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
