#include "core/project_settings.h"

#include "core/error_macros.h"
#include "core/io/file_access_pack.h"
#include "core/os/dir_access.h"

ProjectSettings::ProjectSettings() {
    if (!singleton) singleton = this;
}

ProjectSettings::~ProjectSettings() {
    if (singleton == this) singleton = nullptr;
}

// --- Settings through the property interface ----------------------------------

bool ProjectSettings::_set(const StringName& p_name, const Variant& p_value) {
    MutexGuard<Mutex> guard(lock);
    if (p_value.get_type() == Variant::NIL) {
        props.erase(p_name);
        return true;
    }
    Map<StringName, VariantContainer>::Element* E = props.find(p_name);
    if (E) {
        E->get().variant = p_value;
        return true;
    }
    VariantContainer vc;
    vc.variant = p_value;
    vc.order = last_order++;
    props[p_name] = vc;
    return true;
}

bool ProjectSettings::_get(const StringName& p_name, Variant& r_ret) const {
    MutexGuard<Mutex> guard(lock);
    const Map<StringName, VariantContainer>::Element* E = props.find(p_name);
    if (!E) return false;
    r_ret = E->get().variant;
    return true;
}

bool ProjectSettings::has_setting(const String& p_var) const {
    MutexGuard<Mutex> guard(lock);
    return props.has(StringName(p_var));
}

void ProjectSettings::set_setting(const String& p_setting, const Variant& p_value) {
    set(StringName(p_setting), p_value);
}

Variant ProjectSettings::get_setting(const String& p_setting) const {
    return get(StringName(p_setting));
}

void ProjectSettings::clear(const String& p_name) {
    MutexGuard<Mutex> guard(lock);
    props.erase(StringName(p_name));
}

// --- Defaults and their bookkeeping -----------------------------------------------

void ProjectSettings::set_initial_value(const String& p_name, const Variant& p_value) {
    MutexGuard<Mutex> guard(lock);
    Map<StringName, VariantContainer>::Element* E = props.find(StringName(p_name));
    if (!E) return;
    E->get().initial = p_value;
    E->get().has_initial = true;
}

void ProjectSettings::set_restart_if_changed(const String& p_name, bool p_restart) {
    MutexGuard<Mutex> guard(lock);
    Map<StringName, VariantContainer>::Element* E = props.find(StringName(p_name));
    if (E) E->get().restart_if_changed = p_restart;
}

void ProjectSettings::set_ignore_value_in_docs(const String& p_name, bool p_ignore) {
    MutexGuard<Mutex> guard(lock);
    Map<StringName, VariantContainer>::Element* E = props.find(StringName(p_name));
    if (E) E->get().ignore_value_in_docs = p_ignore;
}

bool ProjectSettings::get_ignore_value_in_docs(const String& p_name) const {
    MutexGuard<Mutex> guard(lock);
    const Map<StringName, VariantContainer>::Element* E = props.find(StringName(p_name));
    return E && E->get().ignore_value_in_docs;
}

void ProjectSettings::set_builtin_order(const String& p_name) {
    MutexGuard<Mutex> guard(lock);
    Map<StringName, VariantContainer>::Element* E = props.find(StringName(p_name));
    if (E && E->get().order >= NO_BUILTIN_ORDER_BASE) E->get().order = last_builtin_order++;
}

int ProjectSettings::get_order(const String& p_name) const {
    MutexGuard<Mutex> guard(lock);
    const Map<StringName, VariantContainer>::Element* E = props.find(StringName(p_name));
    return E ? E->get().order : -1;
}

// --- Packs ----------------------------------------------------------------------

bool ProjectSettings::_load_resource_pack(const String& p_pack, bool p_replace_files, int p_offset) {
    ERR_FAIL_COND_V_MSG(p_offset < 0, false, "A pack cannot begin before the start of its file.");
    PackedData* pd = PackedData::get_singleton();
    if (!pd || pd->are_lookups_disabled()) return false;
    if (pd->add_pack(p_pack, p_replace_files, uint64_t(p_offset)) != OK) return false;
    // From now on "res://" directories are the packs' directories.
    DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
    return true;
}

Variant _GLOBAL_DEF(const String& p_var, const Variant& p_default, bool p_restart_if_changed,
                    bool p_ignore_value_in_docs) {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    if (!ps) return p_default;
    if (!ps->has_setting(p_var)) ps->set_setting(p_var, p_default);
    Variant ret = ps->get_setting(p_var);
    ps->set_initial_value(p_var, p_default);
    ps->set_builtin_order(p_var);
    ps->set_restart_if_changed(p_var, p_restart_if_changed);
    ps->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
    return ret;
}
