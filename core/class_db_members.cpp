#include "core/class_db.h"

namespace {

// The enum a constant is filed under: of "Outer.Inner", only "Inner".
StringName enum_key(const StringName& p_enum) {
    String text = p_enum;
    if (text.find(".") < 0) return p_enum;
    return text.get_slicec('.', 1);
}

} // namespace

MethodBind* ClassDB::bind_methodfi(uint32_t p_flags, MethodBind* p_bind, const char* p_name,
                                   const Variant** p_defs, int p_defcount) {
    StringName mdname = StaticCString::create(p_name);
    WriteLockGuard guard(lock);
    ERR_FAIL_COND_V(!p_bind, nullptr);
    p_bind->set_name(mdname);

    String instance_type = p_bind->get_instance_class();
    ClassInfo* type = classes.getptr(instance_type);
    if (!type) {
        memdelete(p_bind);
        ERR_FAIL_V_MSG(nullptr,
                       "Couldn't bind method '" + String(mdname) + "' for instance '" + instance_type + "'.");
    }
    if (type->method_map.has(mdname)) {
        memdelete(p_bind);
        ERR_FAIL_V_MSG(nullptr, "Method already bound '" + instance_type + "::" + String(mdname) + "'.");
    }
    type->method_map[mdname] = p_bind;

    Vector<Variant> defvals;
    defvals.resize(p_defcount);
    for (int i = 0; i < p_defcount; i++) defvals.writer[i] = *p_defs[p_defcount - i - 1];
    p_bind->set_default_arguments(defvals);
    p_bind->set_hint_flags(p_flags);
    return p_bind;
}

MethodBind* ClassDB::_bind_vararg_method(MethodBind* p_bind, const char* p_name,
                                         const Vector<Variant>& p_default_args) {
    StringName mdname = StaticCString::create(p_name);
    p_bind->set_name(mdname);
    p_bind->set_default_arguments(p_default_args);

    String instance_type = p_bind->get_instance_class();
    WriteLockGuard guard(lock);
    ClassInfo* type = classes.getptr(instance_type);
    if (!type) {
        memdelete(p_bind);
        ERR_FAIL_COND_V(!type, nullptr);
    }
    if (type->method_map.has(mdname)) {
        memdelete(p_bind);
        ERR_FAIL_V_MSG(nullptr, "Method already bound: " + instance_type + "::" + String(mdname) + ".");
    }
    type->method_map[mdname] = p_bind;
    return p_bind;
}

void ClassDB::set_method_flags(const StringName& p_class, const StringName& p_method, int p_flags) {
    WriteLockGuard guard(lock);
    ClassInfo* check = classes.getptr(p_class);
    ERR_FAIL_COND(!check);
    ERR_FAIL_COND(!check->method_map.has(p_method));
    check->method_map[p_method]->set_hint_flags(uint32_t(p_flags));
}

MethodBind* ClassDB::get_method(const StringName& p_class, const StringName& p_name) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        MethodBind** method = type->method_map.getptr(p_name);
        if (method && *method) return *method;
    }
    return nullptr;
}

bool ClassDB::has_method(const StringName& p_class, const StringName& p_method, bool p_no_inheritance) {
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        if (type->method_map.has(p_method)) return true;
        if (p_no_inheritance) return false;
    }
    return false;
}

namespace {

MethodInfo info_from_bind(const MethodBind* p_bind) {
    MethodInfo minfo;
    minfo.name = p_bind->get_name();
    minfo.id = p_bind->get_method_id();
    for (int i = 0; i < p_bind->get_argument_count(); i++)
        minfo.arguments.push_back(p_bind->get_argument_info(i));
    minfo.return_value = p_bind->get_return_info();
    minfo.flags = p_bind->get_hint_flags();
    if (p_bind->is_const()) minfo.flags |= METHOD_FLAG_CONST;
    if (p_bind->is_vararg()) minfo.flags |= METHOD_FLAG_VARARG;
    for (int i = 0; i < p_bind->get_argument_count(); i++) {
        if (p_bind->has_default_argument(i))
            minfo.default_arguments.push_back(p_bind->get_default_argument(i));
    }
    return minfo;
}

} // namespace

void ClassDB::get_method_list(const StringName& p_class, List<MethodInfo>* p_methods, bool p_no_inheritance,
                              bool) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        if (!type->disabled) {
            for (const StringName* k = type->method_map.next(nullptr); k; k = type->method_map.next(k)) {
                p_methods->push_back(info_from_bind(type->method_map[*k]));
            }
        }
        if (p_no_inheritance) break;
    }
}

void ClassDB::add_virtual_method(const StringName& p_class, const MethodInfo&, bool) {
    ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
}

void ClassDB::get_virtual_methods(const StringName& p_class, List<MethodInfo>*, bool) {
    ERR_FAIL_COND_MSG(!classes.has(p_class), "Request for nonexistent class '" + String(p_class) + "'.");
}

// --- Constants and enums -------------------------------------------------------------

void ClassDB::bind_integer_constant(const StringName& p_class, const StringName& p_enum,
                                    const StringName& p_name, int p_constant) {
    WriteLockGuard guard(lock);
    ClassInfo* type = classes.getptr(p_class);
    ERR_FAIL_COND(!type);
    if (type->constant_map.has(p_name)) {
        ERR_FAIL(); // the first value stays
    }
    type->constant_map[p_name] = p_constant;
    if (p_enum.empty()) return;

    StringName key = enum_key(p_enum);
    type->enum_map[key].push_back(p_name);
}

int ClassDB::get_integer_constant(const StringName& p_class, const StringName& p_name, bool* p_success) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        const int* constant = type->constant_map.getptr(p_name);
        if (constant) {
            if (p_success) *p_success = true;
            return *constant;
        }
    }
    if (p_success) *p_success = false;
    return 0;
}

void ClassDB::get_integer_constant_list(const StringName& p_class, List<String>* p_constants,
                                        bool p_no_inheritance) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        for (const StringName* k = type->constant_map.next(nullptr); k; k = type->constant_map.next(k)) {
            p_constants->push_back(*k);
        }
        if (p_no_inheritance) break;
    }
}

StringName ClassDB::get_integer_constant_enum(const StringName& p_class, const StringName& p_name,
                                              bool p_no_inheritance) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        for (const StringName* k = type->enum_map.next(nullptr); k; k = type->enum_map.next(k)) {
            if (type->enum_map[*k].find(p_name)) return *k;
        }
        if (p_no_inheritance) break;
    }
    return StringName();
}

void ClassDB::get_enum_list(const StringName& p_class, List<StringName>* p_enums, bool p_no_inheritance) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        for (const StringName* k = type->enum_map.next(nullptr); k; k = type->enum_map.next(k))
            p_enums->push_back(*k);
        if (p_no_inheritance) break;
    }
}

void ClassDB::get_enum_constants(const StringName& p_class, const StringName& p_enum,
                                 List<StringName>* p_constants, bool p_no_inheritance) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        const List<StringName>* constants = type->enum_map.getptr(p_enum);
        if (constants) {
            for (const List<StringName>::Element* E = constants->front(); E; E = E->next()) {
                p_constants->push_back(E->get());
            }
        }
        if (p_no_inheritance) break;
    }
}

bool ClassDB::has_enum(const StringName& p_class, const StringName& p_name, bool p_no_inheritance) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        if (type->enum_map.has(p_name)) return true;
        if (p_no_inheritance) break;
    }
    return false;
}

// --- Signals ----------------------------------------------------------------------------

void ClassDB::add_signal(const StringName& p_class, const MethodInfo& p_signal) {
    WriteLockGuard guard(lock);
    ClassInfo* type = classes.getptr(p_class);
    ERR_FAIL_COND(!type);
    type->signal_map[StringName(p_signal.name)] = p_signal;
}

bool ClassDB::has_signal(const StringName& p_class, const StringName& p_signal) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        if (type->signal_map.has(p_signal)) return true;
    }
    return false;
}

bool ClassDB::get_signal(const StringName& p_class, const StringName& p_signal, MethodInfo* r_signal) {
    ReadLockGuard guard(lock);
    for (ClassInfo* type = classes.getptr(p_class); type; type = type->inherits_ptr) {
        const MethodInfo* signal = type->signal_map.getptr(p_signal);
        if (signal) {
            if (r_signal) *r_signal = *signal;
            return true;
        }
    }
    return false;
}

void ClassDB::get_signal_list(const StringName& p_class, List<MethodInfo>* p_signals, bool p_no_inheritance) {
    ReadLockGuard guard(lock);
    ClassInfo* type = classes.getptr(p_class);
    ERR_FAIL_COND(!type);
    for (; type; type = type->inherits_ptr) {
        for (const StringName* k = type->signal_map.next(nullptr); k; k = type->signal_map.next(k)) {
            p_signals->push_back(type->signal_map[*k]);
        }
        if (p_no_inheritance) break;
    }
}

// No API hash is computed: every API answers 0.
uint64_t ClassDB::get_api_hash(APIType) {
    ReadLockGuard guard(lock);
    return 0;
}
