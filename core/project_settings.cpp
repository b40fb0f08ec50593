#include "core/project_settings.h"

#include "core/error_macros.h"
#include "core/object_core_names.h"
#include "core/os/os.h"
#include "core/singleton_slot.h"
#include "core/sort_array.h"

template <> Object* ClassDB::creator<ProjectSettings>() {
    // Refused before anything is made: a second store must neither come into
    // use nor, when freed, take the real one's place with it.
    if (ProjectSettings::get_singleton()) {
        _err_print_error("ProjectSettings", __FILE__, __LINE__, "Condition \"singleton != nullptr\" is true.",
                         "Instantiating a new ProjectSettings singleton is not supported.");
        return nullptr;
    }
    return memnew(ProjectSettings);
}

ProjectSettings::ProjectSettings() {
    ERR_FAIL_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
    singleton_claim(singleton, this);
    _define_defaults();
    using_datapack = false;
}

ProjectSettings::~ProjectSettings() {
    singleton_release(singleton, this);
}

// --- Writing and reading -----------------------------------------------------------

bool ProjectSettings::_feature_tag_active(const String& p_tag) const {
    OS* os = OS::get_singleton();
    if (os && os->has_feature(p_tag)) return true;
    return custom_features.has(p_tag);
}

bool ProjectSettings::_set(const StringName& p_name, const Variant& p_value) {
    MutexGuard guard(lock);
    change_countdown = 2;

    if (p_value.get_type() == Variant::NIL) {
        props.erase(p_name);
        return true;
    }

    if (object_names::is(p_name, &CoreStringNames::_custom_features, "_custom_features")) {
        Vector<String> features = String(p_value).split(",");
        for (int i = 0; i < features.size(); i++) custom_features.insert(features[i]);
        return true;
    }

    if (!disable_feature_overrides) {
        String text = p_name;
        if (text.find(".") != -1) {
            Vector<String> parts = text.split(".");
            for (int i = 1; i < parts.size(); i++) {
                if (!_feature_tag_active(parts[i].strip_edges())) continue;
                feature_overrides[StringName(parts[0])] = p_name;
                break;
            }
        }
    }

    VariantContainer* existing = props.getptr(p_name);
    if (existing) {
        existing->value = p_value;
        return true;
    }
    VariantContainer record;
    record.order = next_order++;
    record.value = p_value;
    props.set(p_name, record);
    return true;
}

bool ProjectSettings::_get(const StringName& p_name, Variant& r_ret) const {
    MutexGuard guard(lock);
    const StringName* key = &p_name;
    if (!disable_feature_overrides) {
        const StringName* full_key = feature_overrides.getptr(p_name);
        if (full_key) key = full_key;
    }
    const VariantContainer* setting = props.getptr(*key);
    if (!setting) {
        WARN_PRINT("Property not found: " + String(*key));
        return false;
    }
    r_ret = setting->value;
    return true;
}

bool ProjectSettings::has_setting(const String& p_var) const {
    MutexGuard guard(lock);
    return props.has(StringName(p_var));
}

void ProjectSettings::set_setting(const String& p_setting, const Variant& p_value) {
    set(StringName(p_setting), p_value);
}

Variant ProjectSettings::get_setting(const String& p_setting) const {
    return get(StringName(p_setting));
}

// --- The property list ----------------------------------------------------------------

namespace {

uint32_t project_setting_usage(const String& p_key, bool p_restart_if_changed) {
    // Input actions, import and export data and the leading-slash groups are
    // stored but not shown in the editor's settings list.
    static const char* const STORAGE_ONLY_PREFIXES[] = {"input/", "import/", "export/",
                                                        "/remap", "/locale", "/autoload"};
    uint32_t usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
    for (const char* prefix : STORAGE_ONLY_PREFIXES) {
        if (p_key.begins_with(prefix)) {
            usage = PROPERTY_USAGE_STORAGE;
            break;
        }
    }
    if (p_restart_if_changed) usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
    return usage;
}

} // namespace

void ProjectSettings::_get_property_list(List<PropertyInfo>* p_list) const {
    MutexGuard guard(lock);
    Vector<_VCSort> records;
    for (const StringName* K = props.next(nullptr); K; K = props.next(K)) {
        const VariantContainer& v = *props.getptr(*K);
        if (v.hide_from_editor) continue;
        _VCSort vc;
        vc.name = *K;
        vc.type = v.value.get_type();
        vc.order = v.order;
        vc.flags = project_setting_usage(vc.name, v.restart_if_changed);
        records.push_back(vc);
    }
    records.sort();

    for (int i = 0; i < records.size(); i++) {
        const _VCSort& vc = records[i];
        String base = vc.name;
        int dot = base.find(".");
        if (dot != -1) base = base.substr(0, dot);
        const Map<StringName, PropertyInfo>::Element* info = custom_property_info.find(StringName(base));
        if (info) {
            PropertyInfo pi = info->get();
            pi.name = vc.name;
            pi.usage = vc.flags;
            p_list->push_back(pi);
        } else {
            p_list->push_back(PropertyInfo(vc.type, vc.name, PROPERTY_HINT_NONE, String(), vc.flags));
        }
    }
}

// --- Orders, defaults and editor flags ------------------------------------------------

#define ERR_FAIL_NO_SETTING(m_name)                                                            \
    ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: " + (m_name) + ".")

void ProjectSettings::set_order(const String& p_name_text, int p_order) {
    const StringName p_name(p_name_text);
    ERR_FAIL_NO_SETTING(p_name_text);
    props.getptr(p_name)->order = p_order;
}

int ProjectSettings::get_order(const String& p_name_text) const {
    const StringName p_name(p_name_text);
    ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, "Request for nonexistent project setting: " + p_name_text + ".");
    return props.getptr(p_name)->order;
}

void ProjectSettings::set_builtin_order(const String& p_name_text) {
    const StringName p_name(p_name_text);
    ERR_FAIL_NO_SETTING(p_name_text);
    VariantContainer& v = *props.getptr(p_name);
    if (v.order >= NO_BUILTIN_ORDER_BASE) v.order = next_builtin_order++;
}

void ProjectSettings::set_initial_value(const String& p_name_text, const Variant& p_value) {
    const StringName p_name(p_name_text);
    ERR_FAIL_NO_SETTING(p_name_text);
    props.getptr(p_name)->initial_value = p_value;
}

void ProjectSettings::set_restart_if_changed(const String& p_name_text, bool p_restart) {
    const StringName p_name(p_name_text);
    ERR_FAIL_NO_SETTING(p_name_text);
    props.getptr(p_name)->restart_if_changed = p_restart;
}

void ProjectSettings::set_hide_from_editor(const String& p_name_text, bool p_hidden) {
    const StringName p_name(p_name_text);
    ERR_FAIL_NO_SETTING(p_name_text);
    props.getptr(p_name)->hide_from_editor = p_hidden;
}

void ProjectSettings::set_ignore_value_in_docs(const String& p_name_text, bool p_ignore) {
    (void)p_ignore; // only the documentation tool reads it, and it is not part of this program
    const StringName p_name(p_name_text);
    ERR_FAIL_NO_SETTING(p_name_text);
}

bool ProjectSettings::get_ignore_value_in_docs(const String& p_name_text) const {
    const StringName p_name(p_name_text);
    ERR_FAIL_COND_V_MSG(!props.has(p_name), false,
                        "Request for nonexistent project setting: " + p_name_text + ".");
    return false;
}

#undef ERR_FAIL_NO_SETTING

bool ProjectSettings::property_can_revert(const String& p_name) {
    const VariantContainer* v = props.getptr(StringName(p_name));
    return v && v->initial_value != v->value;
}

Variant ProjectSettings::property_get_revert(const String& p_name) {
    const VariantContainer* v = props.getptr(StringName(p_name));
    return v ? v->initial_value : Variant();
}

void ProjectSettings::set_custom_property_info(const String& p_prop_text, const PropertyInfo& p_info) {
    const StringName p_prop(p_prop_text);
    ERR_FAIL_COND(!props.has(p_prop));
    PropertyInfo info = p_info;
    info.name = p_prop_text;
    custom_property_info[p_prop] = info;
}

// --- Change notification --------------------------------------------------------------

void ProjectSettings::update() {
    if (change_countdown == 0) return;
    if (change_countdown == 2) emit_signal("project_settings_changed");
    // Read again: a listener's write during the emission sets it back to 2,
    // and that write is announced by this very emission.
    change_countdown = change_countdown - 1;
}

// --- Definitions ------------------------------------------------------------------

Variant _GLOBAL_DEF(const String& p_var, const Variant& p_default, bool p_restart_if_changed,
                    bool p_ignore_value_in_docs) {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    if (!ps) return p_default;
    if (!ps->has_setting(p_var)) ps->set(StringName(p_var), p_default);
    Variant ret = ps->get(StringName(p_var));
    ps->set_initial_value(p_var, p_default);
    ps->set_builtin_order(p_var);
    ps->set_restart_if_changed(p_var, p_restart_if_changed);
    ps->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
    return ret;
}

Variant _GLOBAL_DEF_ALIAS(const String& p_var, const String& p_old_name, const Variant& p_default,
                          bool p_restart_if_changed) {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    if (ps && !ps->has_setting(p_var) && ps->has_setting(p_old_name)) {
        ps->set(StringName(p_var), ps->get(StringName(p_old_name)));
    }
    return _GLOBAL_DEF(p_var, p_default, p_restart_if_changed, false);
}
