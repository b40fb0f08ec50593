#include "core/io/resource_loader.h"

#include "core/io/resource_importer.h"
#include "core/os/file_access.h"
#include "core/print_string.h"
#include "core/project_settings.h"

extern thread_local const ResourceFormatLoader* resource_format_default_running;

// --- Registry ------------------------------------------------------------------------------

Ref<ResourceFormatLoader> ResourceLoader::loader[ResourceLoader::MAX_LOADERS];
int ResourceLoader::loader_count = 0;
ResourceLoadedCallback ResourceLoader::_loaded_callback = nullptr;
bool ResourceLoader::abort_on_missing_resource = true;
DependencyErrorNotify ResourceLoader::dep_err_notify = nullptr;
void* ResourceLoader::dep_err_notify_ud = nullptr;
Mutex ResourceLoader::loading_map_mutex;
SelfList<Resource>::List ResourceLoader::remapped_list;

OAHashMap<ResourceLoader::LoadingMapKey, int, ResourceLoader::LoadingMapKeyHasher>&
ResourceLoader::loading_map() {
    // Never destroyed: a load may still end during static destruction.
    static auto* map = new OAHashMap<LoadingMapKey, int, LoadingMapKeyHasher>();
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

namespace {

// Whether a "res://" or "user://" path is already in its simplest form (no
// backslash, no empty, "." or ".." part), so that localizing it would give
// it back unchanged. Most loads ask for such paths: this spares them the
// allocations of simplifying.
bool loader_path_is_simple(const String& p_path) {
    int start;
    if (p_path.begins_with("res://")) {
        start = 6;
    } else if (p_path.begins_with("user://")) {
        start = 7;
    } else {
        return false;
    }
    const CharType* c = p_path.ptr();
    const int length = p_path.length();
    int part_start = start;
    for (int i = start; i <= length; i++) {
        if (i < length && c[i] == '\\') return false;
        if (i < length && c[i] != '/') continue;
        const int part_length = i - part_start;
        if (part_length == 0 && !(i == length && i == start)) return false;
        if (c[part_start] == '.' && (part_length == 1 || (part_length == 2 && c[part_start + 1] == '.'))) {
            return false;
        }
        part_start = i + 1;
    }
    return true;
}

} // namespace

// A relative path names a file of the project; any other path is localized
// when a project is set up, else used as given.
String ResourceLoader::_local_path(const String& p_path) {
    if (loader_path_is_simple(p_path)) return p_path;
    if (p_path.is_rel_path()) return "res://" + p_path;
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    return settings ? settings->localize_path(p_path) : p_path;
}

RES ResourceLoader::_load_with(ResourceFormatLoader* p_loader, const String& p_path, const String& p_original_path,
                               Error* r_error) {
    const ResourceFormatLoader* outer = resource_format_default_running;
    resource_format_default_running = nullptr;
    RES res = p_loader->load(p_path, p_original_path, r_error);
    resource_format_default_running = outer;
    return res;
}

RES ResourceLoader::_load(const String& p_path, const String& p_original_path, const String& p_type_hint,
                          Error* r_error) {
    bool found = false;
    for (int i = 0; i < loader_count; i++) {
        // A loader may change the registry while it loads: hold it for the call.
        Ref<ResourceFormatLoader> candidate = loader[i];
        if (!candidate->recognize_path(p_path, p_type_hint)) continue;
        found = true;
        RES res = _load_with(candidate.ptr(), p_path, p_original_path.empty() ? p_path : p_original_path, r_error);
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
        const LoadingMapKey key{local_path, Thread::get_caller_id(), local_path.hash()};
        // Only this thread makes entries under its own id, so testing first
        // and entering after a cache miss is the same as entering first and
        // leaving again on a hit, without touching the map on a hit.
        bool loading;
        {
            MutexGuard guard(loading_map_mutex);
            loading = loading_map().has(key);
        }
        ERR_FAIL_COND_V_MSG(loading, RES(),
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
            return cached;
        }
        _add_to_loading_map(key);
    }

    bool translation_remapped = false;
    const String path = _path_remap(local_path, &translation_remapped);
    if (path.empty()) {
        if (!p_no_cache) _remove_from_loading_map(local_path);
        ERR_FAIL_V_MSG(RES(), "Remapping '" + local_path + "' failed.");
    }

    print_verbose("Loading resource: " + path);
    RES res = _load(path, local_path, p_type_hint, r_error);
    if (res.is_null()) {
        if (!p_no_cache) _remove_from_loading_map(local_path);
        return RES();
    }
    if (!p_no_cache) res->set_path(local_path);
    if (translation_remapped) res->set_as_translation_remapped(true);
    if (!p_no_cache) _remove_from_loading_map(local_path);
    if (_loaded_callback) _loaded_callback(res, p_path);
    return res;
}

Ref<ResourceInteractiveLoader> ResourceLoader::load_interactive(const String& p_path, const String& p_type_hint,
                                                                bool p_no_cache, Error* r_error) {
    typedef Ref<ResourceInteractiveLoader> Staged;
    if (r_error) *r_error = ERR_CANT_OPEN;
    const String local_path = _local_path(p_path);

    if (!p_no_cache) {
        const bool entered = _add_to_loading_map(local_path);
        ERR_FAIL_COND_V_MSG(!entered, Staged(),
                            "Resource: '" + local_path + "' is already being loaded. Cyclic reference?");
        if (ResourceCache::has(local_path)) {
            print_verbose("Loading resource: " + local_path + " (cached)");
            Ref<ResourceInteractiveLoaderDefault> staged;
            staged.instance();
            {
                ShardedReadLockGuard guard(ResourceCache::lock);
                Resource* const* found = ResourceCache::resources().getptr(local_path);
                if (found) staged->resource = RES(*found);
            }
            staged->loading_entry_path = local_path;
            staged->loading_entry_thread = Thread::get_caller_id();
            return staged;
        }
    }

    bool translation_remapped = false;
    const String path = _path_remap(local_path, &translation_remapped);
    if (path.empty()) {
        if (!p_no_cache) _remove_from_loading_map(local_path);
        ERR_FAIL_V_MSG(Staged(), "Remapping '" + local_path + "' failed.");
    }

    print_verbose("Loading resource: " + path);
    bool found = false;
    Staged staged;
    for (int i = 0; i < loader_count && staged.is_null(); i++) {
        Ref<ResourceFormatLoader> candidate = loader[i];
        if (!candidate->recognize_path(path, p_type_hint)) continue;
        found = true;
        const ResourceFormatLoader* outer = resource_format_default_running;
        resource_format_default_running = nullptr;
        staged = candidate->load_interactive(path, local_path, r_error);
        resource_format_default_running = outer;
    }
    if (staged.is_null()) {
        if (!p_no_cache) _remove_from_loading_map(local_path);
        ERR_FAIL_COND_V_MSG(found, Staged(), "Failed loading resource: " + path + ".");
        ERR_FAIL_V_MSG(Staged(), "No loader found for resource: " + path + ".");
    }

    if (!p_no_cache) {
        staged->set_local_path(local_path);
        staged->loading_entry_path = local_path;
        staged->loading_entry_thread = Thread::get_caller_id();
    }
    if (translation_remapped) staged->set_translation_remapped(true);
    return staged;
}

// --- Queries -------------------------------------------------------------------------------

bool ResourceLoader::exists(const String& p_path, const String& p_type_hint) {
    String local_path = _local_path(p_path);
    if (ResourceCache::has(local_path)) return true;
    local_path = _path_remap(local_path);
    for (int i = 0; i < loader_count; i++) {
        if (!loader[i]->recognize_path(local_path, p_type_hint)) continue;
        if (loader[i]->exists(local_path)) return true;
    }
    return false;
}

String ResourceLoader::get_resource_type(const String& p_path) {
    const String local_path = _local_path(p_path);
    for (int i = 0; i < loader_count; i++) {
        const String type = loader[i]->get_resource_type(local_path);
        if (!type.empty()) return type;
    }
    return String();
}

void ResourceLoader::get_recognized_extensions_for_type(const String& p_type, List<String>* p_extensions) {
    for (int i = 0; i < loader_count; i++) loader[i]->get_recognized_extensions_for_type(p_type, p_extensions);
}

void ResourceLoader::get_dependencies(const String& p_path, List<String>* p_dependencies, bool p_add_types) {
    const String local_path = _local_path(_path_remap(p_path));
    for (int i = 0; i < loader_count; i++) {
        if (!loader[i]->recognize_path(local_path)) continue;
        loader[i]->get_dependencies(local_path, p_dependencies, p_add_types);
    }
}

Error ResourceLoader::rename_dependencies(const String& p_path, const Map<String, String>& p_map) {
    const String local_path = _local_path(_path_remap(p_path));
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->recognize_path(local_path)) return loader[i]->rename_dependencies(local_path, p_map);
    }
    return OK;
}

// The import queries find their loader by the remapped local path but hand
// it the path as it was asked for.
int ResourceLoader::get_import_order(const String& p_path) {
    const String local_path = _local_path(_path_remap(p_path));
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->recognize_path(local_path)) return loader[i]->get_import_order(p_path);
    }
    return 0;
}

String ResourceLoader::get_import_group_file(const String& p_path) {
    const String local_path = _local_path(_path_remap(p_path));
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->recognize_path(local_path)) return loader[i]->get_import_group_file(p_path);
    }
    return String();
}

bool ResourceLoader::is_import_valid(const String& p_path) {
    const String local_path = _local_path(_path_remap(p_path));
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->recognize_path(local_path)) return loader[i]->is_import_valid(p_path);
    }
    return false;
}

bool ResourceLoader::is_imported(const String& p_path) {
    const String local_path = _local_path(_path_remap(p_path));
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->recognize_path(local_path)) return loader[i]->is_imported(p_path);
    }
    return false;
}

String ResourceLoader::import_remap(const String& p_path) {
    ResourceFormatImporter* importer = ResourceFormatImporter::get_singleton();
    if (importer && importer->recognize_path(p_path)) return importer->get_internal_resource_path(p_path);
    return p_path;
}

// --- Loading map ---------------------------------------------------------------------------

bool ResourceLoader::_add_to_loading_map(const LoadingMapKey& p_key) {
    MutexGuard guard(loading_map_mutex);
    if (loading_map().has(p_key)) return false;
    loading_map().insert(p_key, 1);
    return true;
}

void ResourceLoader::_remove_from_loading_map(const LoadingMapKey& p_key) {
    MutexGuard guard(loading_map_mutex);
    loading_map().remove(p_key);
}

bool ResourceLoader::_add_to_loading_map(const String& p_path) {
    return _add_to_loading_map(LoadingMapKey{p_path, Thread::get_caller_id(), p_path.hash()});
}

void ResourceLoader::_remove_from_loading_map(const String& p_path) {
    _remove_from_loading_map_and_thread(p_path, Thread::get_caller_id());
}

void ResourceLoader::_remove_from_loading_map_and_thread(const String& p_path, Thread::ID p_thread) {
    _remove_from_loading_map(LoadingMapKey{p_path, p_thread, p_path.hash()});
}

void ResourceLoader::finalize() {
    for (auto it = loading_map().first_slot(); it.valid; it = loading_map().next_slot(it)) {
        ERR_PRINT("Exited while resource is being loaded: " + it.key->path);
    }
    loading_map().clear();
}
