#include "core/class_db.h"

namespace {

template <class T> T& make_table() {
    return *memnew(T);
}

} // namespace

HashMap<StringName, ClassDB::ClassInfo, StringName::Hasher>& ClassDB::classes =
    make_table<HashMap<StringName, ClassInfo, StringName::Hasher>>();
HashMap<StringName, StringName, StringName::Hasher>& ClassDB::compat_classes =
    make_table<HashMap<StringName, StringName, StringName::Hasher>>();
HashMap<StringName, StringName, StringName::Hasher>& ClassDB::resource_base_extensions =
    make_table<HashMap<StringName, StringName, StringName::Hasher>>();
HashMap<StringName, HashMap<StringName, Variant, StringName::Hasher>,
        StringName::Hasher>& ClassDB::default_values =
    make_table<HashMap<StringName, HashMap<StringName, Variant, StringName::Hasher>, StringName::Hasher>>();
Set<StringName>& ClassDB::default_values_cached = make_table<Set<StringName>>();
ClassDB::APIType ClassDB::current_api = API_CORE;
ReadWriteLock ClassDB::lock;

void ClassDB::_add_class2(const StringName& p_class, const StringName& p_inherits) {
    WriteLockGuard guard(lock);
    const StringName& name = p_class;
    ERR_FAIL_COND_MSG(classes.has(name), "Class '" + String(p_class) + "' already exists.");

    ClassInfo& ti = classes[name];
    ti.name = name;
    ti.inherits = p_inherits;
    ti.api = current_api;
    if (ti.inherits.empty()) return;
    ERR_FAIL_COND(!classes.has(ti.inherits)); // the record stays, without a parent link
    ti.inherits_ptr = &classes[ti.inherits];
}

bool ClassDB::class_exists(const StringName& p_class) {
    ReadLockGuard guard(lock);
    return classes.has(p_class);
}

void ClassDB::get_class_list(List<StringName>* p_classes) {
    ReadLockGuard guard(lock);
    for (const StringName* k = classes.next(nullptr); k; k = classes.next(k)) p_classes->push_back(*k);
    p_classes->sort();
}

StringName ClassDB::_get_parent_class(const StringName& p_class) {
    const ClassInfo* ti = classes.getptr(p_class);
    ERR_FAIL_COND_V_MSG(!ti, StringName(), "Cannot get class '" + String(p_class) + "'.");
    return ti->inherits;
}

StringName ClassDB::get_parent_class(const StringName& p_class) {
    ReadLockGuard guard(lock);
    return _get_parent_class(p_class);
}

StringName ClassDB::get_parent_class_nocheck(const StringName& p_class) {
    ReadLockGuard guard(lock);
    const ClassInfo* ti = classes.getptr(p_class);
    return ti ? ti->inherits : StringName();
}

bool ClassDB::_is_parent_class(const StringName& p_class, const StringName& p_inherits) {
    // Each step needs a registered class and the table has no cycles (a
    // class is entered after its parent), so the walk ends.
    StringName inherits = p_class;
    while (!inherits.empty()) {
        if (inherits == p_inherits) return true;
        inherits = _get_parent_class(inherits);
    }
    return false;
}

bool ClassDB::is_parent_class(const StringName& p_class, const StringName& p_inherits) {
    ReadLockGuard guard(lock);
    return _is_parent_class(p_class, p_inherits);
}

void ClassDB::get_inheriters_from_class(const StringName& p_class, List<StringName>* p_classes) {
    ReadLockGuard guard(lock);
    for (const StringName* k = classes.next(nullptr); k; k = classes.next(k)) {
        if (*k != p_class && _is_parent_class(*k, p_class)) p_classes->push_back(*k);
    }
}

void ClassDB::get_direct_inheriters_from_class(const StringName& p_class, List<StringName>* p_classes) {
    ReadLockGuard guard(lock);
    for (const StringName* k = classes.next(nullptr); k; k = classes.next(k)) {
        if (*k != p_class && _get_parent_class(*k) == p_class) p_classes->push_back(*k);
    }
}

ClassDB::APIType ClassDB::get_api_type(const StringName& p_class) {
    ReadLockGuard guard(lock);
    const ClassInfo* ti = classes.getptr(p_class);
    ERR_FAIL_COND_V_MSG(!ti, API_NONE, "Cannot get class '" + String(p_class) + "'.");
    return ti->api;
}

bool ClassDB::can_instance(const StringName& p_class) {
    ReadLockGuard guard(lock);
    const ClassInfo* ti = classes.getptr(p_class);
    ERR_FAIL_COND_V_MSG(!ti, false, "Cannot get class '" + String(p_class) + "'.");
    return !ti->disabled && ti->creation_func != nullptr;
}

Object* ClassDB::instance(const StringName& p_class) {
    Object* (*creation_func)() = nullptr;
    {
        ReadLockGuard guard(lock);
        ClassInfo* ti = classes.getptr(p_class);
        if (!ti || ti->disabled || !ti->creation_func) {
            const StringName* fallback = compat_classes.getptr(p_class);
            if (fallback) ti = classes.getptr(*fallback);
        }
        ERR_FAIL_COND_V_MSG(!ti, nullptr, "Cannot get class '" + String(p_class) + "'.");
        ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, "Class '" + String(p_class) + "' is disabled.");
        ERR_FAIL_COND_V_MSG(!ti->creation_func, nullptr,
                            "Class '" + String(p_class) + "' or its base class cannot be instantiated.");
        creation_func = ti->creation_func;
    }
    // Made without the lock: a new object may enter classes, which writes.
    return creation_func();
}

bool ClassDB::is_class_enabled(const StringName& p_class) {
    ReadLockGuard guard(lock);
    const ClassInfo* ti = classes.getptr(p_class);
    if (!ti || !ti->creation_func) {
        const StringName* fallback = compat_classes.getptr(p_class);
        if (fallback) ti = classes.getptr(*fallback);
    }
    ERR_FAIL_COND_V_MSG(!ti, false, "Cannot get class '" + String(p_class) + "'.");
    return !ti->disabled;
}

void ClassDB::set_class_enabled(const StringName& p_class, bool p_enable) {
    WriteLockGuard guard(lock);
    ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
    classes[p_class].disabled = !p_enable;
}

bool ClassDB::is_class_exposed(const StringName& p_class) {
    ReadLockGuard guard(lock);
    const ClassInfo* ti = classes.getptr(p_class);
    ERR_FAIL_COND_V_MSG(!ti, false, "Cannot get class '" + String(p_class) + "'.");
    return ti->exposed;
}

StringName ClassDB::get_category(const StringName& p_node) {
    ERR_FAIL_COND_V(!classes.has(p_node), StringName());
    return StringName();
}

void ClassDB::add_compatibility_class(const StringName& p_class, const StringName& p_fallback) {
    WriteLockGuard guard(lock);
    compat_classes[p_class] = p_fallback;
}

void ClassDB::add_resource_base_extension(const StringName& p_extension, const StringName& p_class) {
    if (resource_base_extensions.has(p_extension)) return; // the first class keeps it
    resource_base_extensions[p_extension] = p_class;
}

void ClassDB::get_resource_base_extensions(List<String>* p_extensions) {
    for (const StringName* k = resource_base_extensions.next(nullptr); k;
         k = resource_base_extensions.next(k)) {
        p_extensions->push_back(*k);
    }
}

void ClassDB::get_extensions_for_type(const StringName& p_class, List<String>* p_extensions) {
    for (const StringName* k = resource_base_extensions.next(nullptr); k;
         k = resource_base_extensions.next(k)) {
        const StringName& cls = resource_base_extensions[*k];
        if (is_parent_class(p_class, cls) || is_parent_class(cls, p_class)) p_extensions->push_back(*k);
    }
}

void ClassDB::cleanup() {
    for (const StringName* k = classes.next(nullptr); k; k = classes.next(k)) {
        ClassInfo& ti = classes[*k];
        for (const StringName* m = ti.method_map.next(nullptr); m; m = ti.method_map.next(m)) {
            memdelete(ti.method_map[*m]);
        }
    }
    classes.clear();
    resource_base_extensions.clear();
    compat_classes.clear();
}
