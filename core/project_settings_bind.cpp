// The settings store as scripts see it: the "ProjectSettings" singleton.

#include "core/error_macros.h"
#include "core/project_settings.h"

void ProjectSettings::_add_property_info_bind(const Dictionary& p_info) {
    ERR_FAIL_COND(!p_info.has("name"));
    ERR_FAIL_COND(!p_info.has("type"));

    // Checked before it becomes a PropertyInfo, whose type can hold only
    // the value types.
    struct {
        String name;
        int64_t type = 0;
    } pinfo;
    pinfo.name = p_info["name"];
    ERR_FAIL_COND(!props.has(pinfo.name));
    pinfo.type = int64_t(p_info["type"]);
    ERR_FAIL_INDEX(pinfo.type, Variant::VARIANT_MAX);

    PropertyInfo info(Variant::Type(pinfo.type), pinfo.name);
    if (p_info.has("hint")) info.hint = PropertyHint(int(p_info["hint"]));
    if (p_info.has("hint_string")) info.hint_string = p_info["hint_string"];
    set_custom_property_info(pinfo.name, info);
}

void ProjectSettings::_bind_methods() {
    ClassDB::bind_method("has_setting", &ProjectSettings::has_setting);
    ClassDB::bind_method("set_setting", &ProjectSettings::set_setting);
    ClassDB::bind_method("get_setting", &ProjectSettings::get_setting);
    ClassDB::bind_method("set_order", &ProjectSettings::set_order);
    ClassDB::bind_method("get_order", &ProjectSettings::get_order);
    ClassDB::bind_method("set_initial_value", &ProjectSettings::set_initial_value);
    ClassDB::bind_method("add_property_info", &ProjectSettings::_add_property_info_bind);
    ClassDB::bind_method("clear", &ProjectSettings::clear);
    ClassDB::bind_method("localize_path", &ProjectSettings::localize_path);
    ClassDB::bind_method("globalize_path", &ProjectSettings::globalize_path);
    ClassDB::bind_method("save", &ProjectSettings::save);
    ClassDB::bind_method("load_resource_pack", &ProjectSettings::_load_resource_pack, true, 0);
    ClassDB::bind_method("property_can_revert", &ProjectSettings::property_can_revert);
    ClassDB::bind_method("property_get_revert", &ProjectSettings::property_get_revert);
    ClassDB::bind_method("save_custom", &ProjectSettings::_save_custom_bnd);

    ClassDB::add_signal("ProjectSettings", MethodInfo("project_settings_changed"));
}
