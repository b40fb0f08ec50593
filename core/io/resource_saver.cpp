#include "core/io/resource_saver.h"

#include "core/class_db.h"
#include "core/io/resource_loader.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "core/script_language.h"

Ref<ResourceFormatSaver> ResourceSaver::saver[ResourceSaver::MAX_SAVERS];
int ResourceSaver::saver_count = 0;
ResourceSavedCallback ResourceSaver::save_callback = nullptr;

// --- Format saver base -------------------------------------------------------------------

namespace {

ScriptInstance* format_saver_script_with(const Object* p_object, const StringName& p_method) {
    ScriptInstance* si = p_object->get_script_instance();
    return si && si->has_method(p_method) ? si : nullptr;
}

} // namespace

Error ResourceFormatSaver::save(const String& p_path, const RES& p_resource, uint32_t p_flags) {
    if (ScriptInstance* si = format_saver_script_with(this, "save")) {
        return Error(int(si->call("save", p_path, p_resource, p_flags)));
    }
    return ERR_METHOD_NOT_FOUND;
}

bool ResourceFormatSaver::recognize(const RES& p_resource) const {
    if (ScriptInstance* si = format_saver_script_with(this, "recognize")) return si->call("recognize", p_resource);
    return false;
}

void ResourceFormatSaver::get_recognized_extensions(const RES& p_resource, List<String>* p_extensions) const {
    if (ScriptInstance* si = format_saver_script_with(this, "get_recognized_extensions")) {
        const PoolStringArray items = si->call("get_recognized_extensions", p_resource);
        PoolStringArray::Read r = items.read();
        for (int i = 0; i < items.size(); i++) p_extensions->push_back(r[i]);
    }
}

void ResourceFormatSaver::_bind_methods() {
    const char* cls = "ResourceFormatSaver";
    const PropertyInfo resource(Variant::OBJECT, "resource", PROPERTY_HINT_RESOURCE_TYPE, "Resource");
    ClassDB::add_virtual_method(cls, MethodInfo(Variant::INT, "save", PropertyInfo(Variant::STRING, "path"),
                                                resource, PropertyInfo(Variant::INT, "flags")));
    ClassDB::add_virtual_method(cls, MethodInfo(Variant::POOL_STRING_ARRAY, "get_recognized_extensions", resource));
    ClassDB::add_virtual_method(cls, MethodInfo(Variant::BOOL, "recognize", resource));
}

// --- Saving ----------------------------------------------------------------------------

namespace {

bool saver_lists_extension(const ResourceFormatSaver* p_saver, const RES& p_resource, const String& p_extension) {
    List<String> extensions;
    p_saver->get_recognized_extensions(p_resource, &extensions);
    for (const List<String>::Element* E = extensions.front(); E; E = E->next()) {
        if (E->get().nocasecmp_to(p_extension) == 0) return true;
    }
    return false;
}

String saver_localize(const String& p_path) {
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    return settings ? settings->localize_path(p_path) : p_path;
}

} // namespace

Error ResourceSaver::save(const String& p_path, const RES& p_resource, uint32_t p_flags) {
    ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER, "Can't save a null resource.");
    const String extension = p_path.get_extension();
    Error err = ERR_FILE_UNRECOGNIZED;
    for (int i = 0; i < saver_count; i++) {
        Ref<ResourceFormatSaver> candidate = saver[i];
        if (!candidate->recognize(p_resource)) continue;
        if (!saver_lists_extension(candidate.ptr(), p_resource, extension)) continue;

        const String old_path = p_resource->get_path();
        const bool change_path = p_flags & FLAG_CHANGE_PATH;
        if (change_path) p_resource->set_path(saver_localize(p_path));
        err = candidate->save(p_path, p_resource, p_flags);
        // Back to its own path on failure too: the cache must not name a
        // file that does not hold the resource.
        if (change_path) p_resource->set_path(old_path);
        if (err == OK) {
            if (save_callback && p_path.begins_with("res://")) save_callback(p_resource, p_path);
            return OK;
        }
    }
    return err;
}

void ResourceSaver::get_recognized_extensions(const RES& p_resource, List<String>* p_extensions) {
    for (int i = 0; i < saver_count; i++) saver[i]->get_recognized_extensions(p_resource, p_extensions);
}

void ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver, bool p_at_front) {
    ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
    ERR_FAIL_COND(saver_count >= MAX_SAVERS);
    if (p_at_front) {
        for (int i = saver_count; i > 0; i--) saver[i] = saver[i - 1];
        saver[0] = p_format_saver;
    } else {
        saver[saver_count] = p_format_saver;
    }
    saver_count++;
}

void ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver) {
    ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
    int i = 0;
    while (i < saver_count && saver[i] != p_format_saver) i++;
    ERR_FAIL_COND(i >= saver_count);
    for (; i < saver_count - 1; i++) saver[i] = saver[i + 1];
    saver[saver_count - 1].unref();
    saver_count--;
}

// --- Savers defined by global script classes -------------------------------------------

Ref<ResourceFormatSaver> ResourceSaver::_find_custom_resource_format_saver(const String& p_path) {
    for (int i = 0; i < saver_count; i++) {
        const ScriptInstance* si = saver[i]->get_script_instance();
        if (si && si->get_script().is_valid() && si->get_script()->get_path() == p_path) return saver[i];
    }
    return Ref<ResourceFormatSaver>();
}

bool ResourceSaver::add_custom_resource_format_saver(const String& p_script_path) {
    if (_find_custom_resource_format_saver(p_script_path).is_valid()) return false;

    RES res = ResourceLoader::load(p_script_path);
    ERR_FAIL_COND_V(res.is_null(), false);
    ERR_FAIL_COND_V(!res->is_class("Script"), false);

    Ref<Script> script = res;
    const StringName base = script->get_instance_base_type();
    ERR_FAIL_COND_V_MSG(!ClassDB::is_parent_class(base, "ResourceFormatSaver"), false,
                        "Script does not inherit a CustomResourceSaver: " + p_script_path + ".");

    Object* obj = ClassDB::instance(base);
    ERR_FAIL_COND_V_MSG(obj == nullptr, false,
                        "Cannot instance script as custom resource saver, expected 'ResourceFormatSaver' "
                        "inheritance, got: " +
                            String(base) + ".");

    Ref<ResourceFormatSaver> custom(Object::cast_to<ResourceFormatSaver>(obj));
    custom->set_script(script.get_ref_ptr());
    const int before = saver_count;
    add_resource_format_saver(custom);
    return saver_count > before;
}

void ResourceSaver::remove_custom_resource_format_saver(const String& p_script_path) {
    Ref<ResourceFormatSaver> custom = _find_custom_resource_format_saver(p_script_path);
    if (custom.is_valid()) remove_resource_format_saver(custom);
}

void ResourceSaver::add_custom_savers() {
    const String custom_base = "ResourceFormatSaver";
    List<StringName> global_classes;
    ScriptServer::get_global_class_list(&global_classes);
    for (const List<StringName>::Element* E = global_classes.front(); E; E = E->next()) {
        const String class_name = E->get();
        if (String(ScriptServer::get_global_class_native_base(class_name)) != custom_base) continue;
        add_custom_resource_format_saver(ScriptServer::get_global_class_path(class_name));
    }
}

void ResourceSaver::remove_custom_savers() {
    Vector<Ref<ResourceFormatSaver>> custom;
    for (int i = 0; i < saver_count; i++) {
        if (saver[i]->get_script_instance()) custom.push_back(saver[i]);
    }
    for (int i = 0; i < custom.size(); i++) remove_resource_format_saver(custom[i]);
}
