#include "core/io/resource_loader.h"

#include "core/os/file_access.h"
#include "core/print_string.h"

// --- Format loader base ----------------------------------------------------------------

RES ResourceFormatLoader::load(const String&, const String&, Error* r_error) {
    if (r_error) *r_error = ERR_UNAVAILABLE;
    return RES();
}

bool ResourceFormatLoader::exists(const String& p_path) const {
    return FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String& p_type,
                                                              List<String>* p_extensions) const {
    if (p_type.empty() || handles_type(p_type)) get_recognized_extensions(p_extensions);
}

bool ResourceFormatLoader::recognize_path(const String& p_path, const String& p_for_type) const {
    const String extension = p_path.get_extension();
    List<String> extensions;
    if (p_for_type.empty()) {
        get_recognized_extensions(&extensions);
    } else {
        get_recognized_extensions_for_type(p_for_type, &extensions);
    }
    for (const List<String>::Element* E = extensions.front(); E; E = E->next()) {
        if (E->get().nocasecmp_to(extension) == 0) return true;
    }
    return false;
}

// --- Registry ------------------------------------------------------------------------------

Ref<ResourceFormatLoader> ResourceLoader::loader[ResourceLoader::MAX_LOADERS];
int ResourceLoader::loader_count = 0;
ResourceLoadedCallback ResourceLoader::_loaded_callback = nullptr;
Mutex ResourceLoader::loading_map_mutex;
SelfList<Resource>::List ResourceLoader::remapped_list;

HashMap<ResourceLoader::LoadingMapKey, int, ResourceLoader::LoadingMapKeyHasher>&
ResourceLoader::loading_map() {
    // Never destroyed: a load may still end during static destruction.
    static auto* map = new HashMap<LoadingMapKey, int, LoadingMapKeyHasher>();
    return *map;
}

void ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader, bool p_at_front) {
    ERR_FAIL_COND(p_format_loader.is_null());
    ERR_FAIL_COND(loader_count >= MAX_LOADERS);
    if (p_at_front) {
        for (int i = loader_count; i > 0; i--) loader[i] = loader[i - 1];
        loader[0] = p_format_loader;
    } else {
        loader[loader_count] = p_format_loader;
    }
    loader_count++;
}

void ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader) {
    ERR_FAIL_COND(p_format_loader.is_null());
    int i = 0;
    while (i < loader_count && loader[i] != p_format_loader) i++;
    ERR_FAIL_COND(i >= loader_count);
    for (; i < loader_count - 1; i++) loader[i] = loader[i + 1];
    loader[loader_count - 1].unref();
    loader_count--;
}

// --- Loading -------------------------------------------------------------------------------

// A relative path names a file of the project; any other path is used as given.
String ResourceLoader::_local_path(const String& p_path) {
    return p_path.is_rel_path() ? "res://" + p_path : p_path;
}

RES ResourceLoader::_load(const String& p_path, const String& p_original_path, const String& p_type_hint,
                          Error* r_error) {
    bool found = false;
    for (int i = 0; i < loader_count; i++) {
        if (!loader[i]->recognize_path(p_path, p_type_hint)) continue;
        found = true;
        RES res = loader[i]->load(p_path, p_original_path.empty() ? p_path : p_original_path, r_error);
        if (res.is_valid()) return res;
    }
    ERR_FAIL_COND_V_MSG(
        found, RES(),
        vformat("Failed loading resource: %s. Make sure resources have been imported by opening "
                "the project in the editor at least once.",
                p_path));
    ERR_FAIL_V_MSG(RES(), "No loader found for resource: " + p_path + ".");
}

RES ResourceLoader::load(const String& p_path, const String& p_type_hint, bool p_no_cache, Error* r_error) {
    if (r_error) *r_error = ERR_CANT_OPEN;
    const String local_path = _local_path(p_path);

    if (!p_no_cache) {
        const bool entered = _add_to_loading_map(local_path);
        ERR_FAIL_COND_V_MSG(!entered, RES(),
                            "Resource: '" + local_path + "' is already being loaded. Cyclic reference?");
        // The reference is taken under the cache's lock, so a resource that
        // is being released cannot be handed out.
        RES cached;
        {
            ShardedReadLockGuard guard(ResourceCache::lock);
            Resource* const* found = ResourceCache::resources().getptr(local_path);
            if (found) cached = RES(*found);
        }
        if (cached.is_valid()) {
            if (r_error) *r_error = OK;
            _remove_from_loading_map(local_path);
            return cached;
        }
    }

    print_verbose("Loading resource: " + local_path);
    RES res = _load(local_path, local_path, p_type_hint, r_error);
    if (res.is_null()) {
        if (!p_no_cache) _remove_from_loading_map(local_path);
        return RES();
    }
    if (!p_no_cache) {
        res->set_path(local_path);
        _remove_from_loading_map(local_path);
    }
    if (_loaded_callback) _loaded_callback(res, p_path);
    return res;
}

// --- Loading map ---------------------------------------------------------------------------

bool ResourceLoader::_add_to_loading_map(const String& p_path) {
    MutexGuard guard(loading_map_mutex);
    LoadingMapKey key{p_path, Thread::get_caller_id()};
    if (loading_map().getptr(key)) return false;
    loading_map().set(key, 1);
    return true;
}

void ResourceLoader::_remove_from_loading_map(const String& p_path) {
    _remove_from_loading_map_and_thread(p_path, Thread::get_caller_id());
}

void ResourceLoader::_remove_from_loading_map_and_thread(const String& p_path, Thread::ID p_thread) {
    MutexGuard guard(loading_map_mutex);
    loading_map().erase(LoadingMapKey{p_path, p_thread});
}

void ResourceLoader::finalize() {
    const LoadingMapKey* key = nullptr;
    while ((key = loading_map().next(key))) ERR_PRINT("Exited while resource is being loaded: " + key->path);
    loading_map().clear();
}
