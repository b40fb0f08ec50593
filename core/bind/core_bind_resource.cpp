#include "core/bind/core_bind_resource.h"

#include "core/class_db.h"
#include "core/project_settings.h"
#include "core/resource.h"
#include "core/singleton_slot.h"

namespace {

PoolStringArray resource_names(const List<String>& p_list) {
    PoolStringArray ret;
    for (const List<String>::Element* E = p_list.front(); E; E = E->next()) ret.push_back(E->get());
    return ret;
}

} // namespace

// --- _ResourceLoader ------------------------------------------------------------------

_ResourceLoader::_ResourceLoader() {
    singleton_claim(singleton, this);
}

_ResourceLoader::~_ResourceLoader() {
    singleton_release(singleton, this);
}

Ref<ResourceInteractiveLoader> _ResourceLoader::load_interactive(const String& p_path,
                                                                 const String& p_type_hint) {
    return ResourceLoader::load_interactive(p_path, p_type_hint);
}

RES _ResourceLoader::load(const String& p_path, const String& p_type_hint, bool p_no_cache) {
    Error err = OK;
    RES ret = ResourceLoader::load(p_path, p_type_hint, p_no_cache, &err);
    ERR_FAIL_COND_V_MSG(err != OK, ret, "Error loading resource: '" + p_path + "'.");
    return ret;
}

PoolVector<String> _ResourceLoader::get_recognized_extensions_for_type(const String& p_type) {
    List<String> exts;
    ResourceLoader::get_recognized_extensions_for_type(p_type, &exts);
    return resource_names(exts);
}

void _ResourceLoader::set_abort_on_missing_resources(bool p_abort) {
    ResourceLoader::set_abort_on_missing_resources(p_abort);
}

PoolStringArray _ResourceLoader::get_dependencies(const String& p_path) {
    List<String> deps;
    ResourceLoader::get_dependencies(p_path, &deps);
    return resource_names(deps);
}

bool _ResourceLoader::has_cached(const String& p_path) {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    const String local_path = settings ? settings->localize_path(p_path) : p_path;
    return ResourceCache::has(local_path);
}

bool _ResourceLoader::exists(const String& p_path, const String& p_type_hint) {
    return ResourceLoader::exists(p_path, p_type_hint);
}

bool _ResourceLoader::has(const String& p_path) {
    WARN_PRINT(
        "ResourceLoader.has() is deprecated, please replace it with the equivalent has_cached() or the new "
        "exists().");
    return has_cached(p_path);
}

void _ResourceLoader::_bind_methods() {
    typedef _ResourceLoader C;
    ClassDB::bind_method("load_interactive", &C::load_interactive, "");
    ClassDB::bind_method("load", &C::load, "", false);
    ClassDB::bind_method("get_recognized_extensions_for_type", &C::get_recognized_extensions_for_type);
    ClassDB::bind_method("set_abort_on_missing_resources", &C::set_abort_on_missing_resources);
    ClassDB::bind_method("get_dependencies", &C::get_dependencies);
    ClassDB::bind_method("has_cached", &C::has_cached);
    ClassDB::bind_method("exists", &C::exists, "");
    ClassDB::bind_method("has", &C::has);
}

// --- _ResourceSaver -------------------------------------------------------------------

_ResourceSaver::_ResourceSaver() {
    singleton_claim(singleton, this);
}

_ResourceSaver::~_ResourceSaver() {
    singleton_release(singleton, this);
}

Error _ResourceSaver::save(const String& p_path, const RES& p_resource, SaverFlags p_flags) {
    ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER,
                        "Can't save empty resource to path '" + p_path + "'.");
    return ResourceSaver::save(p_path, p_resource, uint32_t(p_flags));
}

PoolVector<String> _ResourceSaver::get_recognized_extensions(const RES& p_resource) {
    ERR_FAIL_COND_V_MSG(p_resource.is_null(), PoolVector<String>(),
                        "It's not a reference to a valid Resource object.");
    List<String> exts;
    ResourceSaver::get_recognized_extensions(p_resource, &exts);
    return resource_names(exts);
}

void _ResourceSaver::_bind_methods() {
    ClassDB::bind_method("save", &_ResourceSaver::save, 0);
    ClassDB::bind_method("get_recognized_extensions", &_ResourceSaver::get_recognized_extensions);

    BIND_CONSTANT(FLAG_RELATIVE_PATHS);
    BIND_CONSTANT(FLAG_BUNDLE_RESOURCES);
    BIND_CONSTANT(FLAG_CHANGE_PATH);
    BIND_CONSTANT(FLAG_OMIT_EDITOR_PROPERTIES);
    BIND_CONSTANT(FLAG_SAVE_BIG_ENDIAN);
    BIND_CONSTANT(FLAG_COMPRESS);
    BIND_CONSTANT(FLAG_REPLACE_SUBRESOURCE_PATHS);
}
