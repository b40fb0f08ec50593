// Format loaders written as global script classes: a script class whose
// engine base is ResourceFormatLoader becomes a loader at the back of the
// registry, identified by the path of its script.

#include "core/class_db.h"
#include "core/io/resource_loader.h"
#include "core/script_language.h"

Ref<ResourceFormatLoader> ResourceLoader::_find_custom_resource_format_loader(const String& p_path) {
    for (int i = 0; i < loader_count; i++) {
        const ScriptInstance* si = loader[i]->get_script_instance();
        if (si && si->get_script().is_valid() && si->get_script()->get_path() == p_path) return loader[i];
    }
    return Ref<ResourceFormatLoader>();
}

bool ResourceLoader::add_custom_resource_format_loader(const String& p_script_path) {
    if (_find_custom_resource_format_loader(p_script_path).is_valid()) return false;

    RES res = load(p_script_path);
    ERR_FAIL_COND_V(res.is_null(), false);
    ERR_FAIL_COND_V(!res->is_class("Script"), false);

    Ref<Script> script = res;
    const StringName base = script->get_instance_base_type();
    ERR_FAIL_COND_V_MSG(!ClassDB::is_parent_class(base, "ResourceFormatLoader"), false,
                        "Script does not inherit a CustomResourceLoader: " + p_script_path + ".");

    Object* obj = ClassDB::instance(base);
    ERR_FAIL_COND_V_MSG(obj == nullptr, false,
                        "Cannot instance script as custom resource loader, expected 'ResourceFormatLoader' "
                        "inheritance, got: " +
                            String(base) + ".");

    Ref<ResourceFormatLoader> custom(Object::cast_to<ResourceFormatLoader>(obj));
    custom->set_script(script.get_ref_ptr());
    // A full registry refuses the loader: say so instead of claiming success.
    const int before = loader_count;
    add_resource_format_loader(custom);
    return loader_count > before;
}

void ResourceLoader::remove_custom_resource_format_loader(const String& p_script_path) {
    Ref<ResourceFormatLoader> custom = _find_custom_resource_format_loader(p_script_path);
    if (custom.is_valid()) remove_resource_format_loader(custom);
}

void ResourceLoader::add_custom_loaders() {
    const String custom_base = "ResourceFormatLoader";
    List<StringName> global_classes;
    ScriptServer::get_global_class_list(&global_classes);
    for (const List<StringName>::Element* E = global_classes.front(); E; E = E->next()) {
        const String class_name = E->get();
        if (String(ScriptServer::get_global_class_native_base(class_name)) != custom_base) continue;
        add_custom_resource_format_loader(ScriptServer::get_global_class_path(class_name));
    }
}

void ResourceLoader::remove_custom_loaders() {
    Vector<Ref<ResourceFormatLoader>> custom;
    for (int i = 0; i < loader_count; i++) {
        if (loader[i]->get_script_instance()) custom.push_back(loader[i]);
    }
    for (int i = 0; i < custom.size(); i++) remove_resource_format_loader(custom[i]);
}
