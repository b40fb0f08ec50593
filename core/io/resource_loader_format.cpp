// The format loader base with its script-answered defaults, and the staged
// loader bases.

#include "core/class_db.h"
#include "core/dictionary.h"
#include "core/io/resource_loader.h"
#include "core/os/file_access.h"
#include "core/pool_vector.h"
#include "core/script_language.h"

// The defaults of load and load_interactive are written in terms of each
// other. The loader whose default is running on this thread is noted here,
// so that a loader overriding neither is caught on its first turn instead of
// recursing until the stack runs out. The resource loader clears the note
// around each call it makes, so a nested load through the registry starts
// afresh.
thread_local const ResourceFormatLoader* resource_format_default_running = nullptr;

namespace {

// The script instance of the object when it defines the method, else null.
ScriptInstance* format_loader_script_with(const Object* p_object, const StringName& p_method) {
    ScriptInstance* si = p_object->get_script_instance();
    return si && si->has_method(p_method) ? si : nullptr;
}

void format_loader_append_all(const Variant& p_value, List<String>* p_list) {
    const PoolStringArray items = p_value;
    PoolStringArray::Read r = items.read();
    for (int i = 0; i < items.size(); i++) p_list->push_back(r[i]);
}

struct FormatDefaultNote {
    const ResourceFormatLoader* previous;
    explicit FormatDefaultNote(const ResourceFormatLoader* p_loader) : previous(resource_format_default_running) {
        resource_format_default_running = p_loader;
    }
    ~FormatDefaultNote() { resource_format_default_running = previous; }
};

} // namespace

// --- Format loader ---------------------------------------------------------------------

Ref<ResourceInteractiveLoader> ResourceFormatLoader::load_interactive(const String& p_path,
                                                                      const String& p_original_path,
                                                                      Error* r_error) {
    if (resource_format_default_running == this) {
        if (r_error) *r_error = ERR_UNAVAILABLE;
        ERR_FAIL_V_MSG(Ref<ResourceInteractiveLoader>(),
                       "Resource format loader '" + get_class() +
                           "' defines neither 'load' nor 'load_interactive': cannot load '" + p_path + "'.");
    }
    RES res;
    {
        FormatDefaultNote note(this);
        res = load(p_path, p_original_path, r_error);
    }
    if (res.is_null()) return Ref<ResourceInteractiveLoader>();
    Ref<ResourceInteractiveLoaderDefault> staged;
    staged.instance();
    staged->resource = res;
    return staged;
}

RES ResourceFormatLoader::load(const String& p_path, const String& p_original_path, Error* r_error) {
    if (ScriptInstance* si = format_loader_script_with(this, "load")) {
        const Variant result = si->call("load", p_path, p_original_path);
        if (result.get_type() == Variant::INT) {
            if (r_error) *r_error = Error(int(result));
            return RES();
        }
        if (r_error) *r_error = OK;
        return RES(result);
    }
    if (resource_format_default_running == this) {
        if (r_error) *r_error = ERR_UNAVAILABLE;
        ERR_FAIL_V_MSG(RES(), "Resource format loader '" + get_class() +
                                  "' defines neither 'load' nor 'load_interactive': cannot load '" + p_path + "'.");
    }
    Ref<ResourceInteractiveLoader> staged;
    {
        FormatDefaultNote note(this);
        staged = load_interactive(p_path, p_original_path, r_error);
    }
    if (staged.is_null()) return RES();
    staged->set_local_path(p_original_path);
    while (true) {
        const Error err = staged->poll();
        if (err == ERR_FILE_EOF) {
            if (r_error) *r_error = OK;
            return staged->get_resource();
        }
        if (r_error) *r_error = err;
        ERR_FAIL_COND_V_MSG(err != OK, RES(), "Failed to load resource '" + p_path + "'.");
    }
}

bool ResourceFormatLoader::exists(const String& p_path) const {
    return FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions(List<String>* p_extensions) const {
    if (ScriptInstance* si = format_loader_script_with(this, "get_recognized_extensions")) {
        format_loader_append_all(si->call("get_recognized_extensions"), p_extensions);
    }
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

bool ResourceFormatLoader::handles_type(const String& p_type) const {
    if (ScriptInstance* si = format_loader_script_with(this, "handles_type")) return si->call("handles_type", p_type);
    return false;
}

String ResourceFormatLoader::get_resource_type(const String& p_path) const {
    if (ScriptInstance* si = format_loader_script_with(this, "get_resource_type")) {
        return si->call("get_resource_type", p_path);
    }
    return String();
}

void ResourceFormatLoader::get_dependencies(const String& p_path, List<String>* p_dependencies, bool p_add_types) {
    if (ScriptInstance* si = format_loader_script_with(this, "get_dependencies")) {
        format_loader_append_all(si->call("get_dependencies", p_path, p_add_types), p_dependencies);
    }
}

Error ResourceFormatLoader::rename_dependencies(const String& p_path, const Map<String, String>& p_map) {
    if (ScriptInstance* si = format_loader_script_with(this, "rename_dependencies")) {
        Dictionary renames;
        for (const Map<String, String>::Element* E = p_map.front(); E; E = E->next()) renames[E->key()] = E->value();
        return Error(int(si->call("rename_dependencies", p_path, renames)));
    }
    return OK;
}

void ResourceFormatLoader::_bind_methods() {
    const char* cls = "ResourceFormatLoader";
    PropertyInfo any_result(Variant::NIL, "");
    any_result.usage |= PROPERTY_USAGE_ANY_TYPE;
    ClassDB::add_virtual_method(cls, MethodInfo(any_result, "load", PropertyInfo(Variant::STRING, "path"),
                                                PropertyInfo(Variant::STRING, "original_path")));
    ClassDB::add_virtual_method(cls, MethodInfo(Variant::POOL_STRING_ARRAY, "get_recognized_extensions"));
    ClassDB::add_virtual_method(cls,
                                MethodInfo(Variant::BOOL, "handles_type", PropertyInfo(Variant::STRING, "typename")));
    ClassDB::add_virtual_method(cls,
                                MethodInfo(Variant::STRING, "get_resource_type", PropertyInfo(Variant::STRING, "path")));
    ClassDB::add_virtual_method(cls, MethodInfo("get_dependencies", PropertyInfo(Variant::STRING, "path"),
                                                PropertyInfo(Variant::STRING, "add_types")));
    ClassDB::add_virtual_method(cls, MethodInfo(Variant::INT, "rename_dependencies",
                                                PropertyInfo(Variant::STRING, "path"),
                                                PropertyInfo(Variant::STRING, "renames")));
}

// --- Staged loaders --------------------------------------------------------------------

Error ResourceInteractiveLoader::wait() {
    Error err = poll();
    while (err == OK) err = poll();
    return err;
}

ResourceInteractiveLoader::~ResourceInteractiveLoader() {
    if (!loading_entry_path.empty()) {
        ResourceLoader::_remove_from_loading_map_and_thread(loading_entry_path, loading_entry_thread);
    }
}

void ResourceInteractiveLoader::_bind_methods() {
    ClassDB::bind_method("get_resource", &ResourceInteractiveLoader::get_resource);
    ClassDB::bind_method("poll", &ResourceInteractiveLoader::poll);
    ClassDB::bind_method("wait", &ResourceInteractiveLoader::wait);
    ClassDB::bind_method("get_stage", &ResourceInteractiveLoader::get_stage);
    ClassDB::bind_method("get_stage_count", &ResourceInteractiveLoader::get_stage_count);
}

void ResourceInteractiveLoaderDefault::set_translation_remapped(bool p_remapped) {
    resource->set_as_translation_remapped(p_remapped);
}
