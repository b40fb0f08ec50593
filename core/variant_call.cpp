// The method tables of the value types: registration, the call path and the
// queries that script compilers and tools ask of them.

#include "core/variant_call.h"

#include "core/object.h"
#include "core/property_info.h"

namespace variant_call {

Tables* tables = nullptr;

void add_method(Variant::Type p_type, bool p_const, const StringName& p_name, MethodAdapter p_adapter, Ret p_ret,
                std::initializer_list<Arg> p_args, const Vector<Variant>& p_defaults) {
    ERR_FAIL_NULL(tables);
    ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
    FuncData funcdata;
    funcdata.default_values = p_defaults;
    funcdata.is_const = p_const;
    funcdata.has_result = p_ret.has_result;
    funcdata.result_type = p_ret.type;
    funcdata.adapter = p_adapter;
    // The first unnamed argument ends the list.
    for (const Arg& a : p_args) {
        if (!a.name || !a.name[0]) break;
        funcdata.argument_types.push_back(a.type);
    }
    funcdata.argument_count = funcdata.argument_types.size();
    ERR_FAIL_COND_MSG(funcdata.default_values.size() > funcdata.argument_count,
                      "More default values than arguments for '" + String(p_name) + "'.");
    tables->type_funcs[p_type].methods[p_name] = funcdata;
}

namespace {

// Builds each type's lookup from its finished map: at most half full, so a
// probe for an absent name ends soon.
void build_lookup(TypeFunc& p_funcs) {
    const int count = p_funcs.methods.size();
    if (count == 0) return;
    uint32_t capacity = 8;
    while (capacity < uint32_t(count) * 2) capacity <<= 1;
    TypeFunc::Slot* slots = static_cast<TypeFunc::Slot*>(memalloc(sizeof(TypeFunc::Slot) * capacity));
    ERR_FAIL_NULL(slots);
    for (uint32_t i = 0; i < capacity; i++) slots[i] = TypeFunc::Slot();
    const uint32_t mask = capacity - 1;
    for (const Map<StringName, FuncData>::Element* e = p_funcs.methods.front(); e; e = e->next()) {
        uint32_t i = e->key().hash() & mask;
        while (slots[i].key) i = (i + 1) & mask;
        slots[i].key = e->key().data_unique_pointer();
        slots[i].data = &e->value();
    }
    p_funcs.slots = slots;
    p_funcs.mask = mask;
}

void free_lookup(TypeFunc& p_funcs) {
    if (p_funcs.slots) memfree(p_funcs.slots);
    p_funcs.slots = nullptr;
    p_funcs.mask = 0;
}

const FuncData* find_method(Variant::Type p_type, const StringName& p_method) {
    if (!tables) return nullptr;
    return tables->type_funcs[p_type].find(p_method);
}

} // namespace

} // namespace variant_call

void register_variant_methods() {
    ERR_FAIL_COND_MSG(variant_call::tables, "The value types' methods are already registered.");
    variant_call::tables = memnew(variant_call::Tables);
    ERR_FAIL_NULL(variant_call::tables);

    variant_call::register_string_methods();
    variant_call::register_color_methods();
    variant_call::register_node_path_methods();
    variant_call::register_dictionary_methods();
    variant_call::register_array_methods();
    variant_call::register_vector2_methods();
    variant_call::register_vector3_methods();
    variant_call::register_aabb_methods();
    variant_call::register_transform_2d_methods();
    variant_call::register_basis_methods();
    variant_call::register_transform_methods();
    variant_call::register_pool_array_methods();
    variant_call::register_pool_byte_array_methods();

    variant_call::register_constructors();
    variant_call::register_constants();

    // Only now, with every table complete, is each one's lookup built.
    for (int i = 0; i < Variant::VARIANT_MAX; i++) variant_call::build_lookup(variant_call::tables->type_funcs[i]);
}

void unregister_variant_methods() {
    if (!variant_call::tables) return;
    for (int i = 0; i < Variant::VARIANT_MAX; i++) variant_call::free_lookup(variant_call::tables->type_funcs[i]);
    memdelete(variant_call::tables);
    variant_call::tables = nullptr;
}

// --- Calls ----------------------------------------------------------------------------

void Variant::call_ptr(const StringName& p_method, const Variant** p_args, int p_argcount, Variant* r_ret,
                       CallError& r_error) {
    if (type == OBJECT) {
        Object* obj = operator Object*();
        if (!obj) {
            r_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
            return;
        }
        Variant ret = obj->call(p_method, p_args, p_argcount, r_error);
        if (r_error.error == CallError::CALL_OK && r_ret) *r_ret = ret;
        return;
    }
    r_error.error = CallError::CALL_OK;
    const variant_call::FuncData* f = variant_call::find_method(type, p_method);
    if (!f) {
        r_error.error = CallError::CALL_ERROR_INVALID_METHOD;
        return;
    }
    const Variant** args = p_args;
    const Variant* filled[8];
    if (p_argcount < f->argument_count) {
        const int default_count = f->default_values.size();
        const int required = f->argument_count - default_count;
        if (p_argcount < required) {
            r_error.error = CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
            r_error.argument = required;
            return;
        }
        if (p_argcount > 8) {
            // Cannot happen with at most five declared arguments; the filled
            // argument list below holds eight.
            _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"p_argcount > 8\" is true.");
            if (r_ret) *r_ret = Variant();
            return;
        }
        for (int i = 0; i < p_argcount; i++) filled[i] = p_args[i];
        const Variant* defaults = f->default_values.ptr();
        for (int i = p_argcount; i < f->argument_count; i++) filled[i] = &defaults[i - required];
        args = filled;
    }
    // Every check is behind us: the adapter may write the caller's result
    // directly. It computes its whole result before storing it, so a result
    // slot that is also the receiver or an argument is read first.
    if (r_ret) {
        f->adapter(*r_ret, *this, args);
        if (!f->has_result) *r_ret = Variant();
    } else {
        Variant ignored;
        f->adapter(ignored, *this, args);
    }
}

Variant Variant::call(const StringName& p_method, const Variant** p_args, int p_argcount, CallError& r_error) {
    Variant ret;
    call_ptr(p_method, p_args, p_argcount, &ret, r_error);
    return ret;
}

// --- Queries -----------------------------------------------------------------------------

bool Variant::has_method(const StringName& p_method) const {
    if (type == OBJECT) {
        Object* obj = operator Object*();
        return obj && obj->has_method(p_method);
    }
    return variant_call::find_method(type, p_method) != nullptr;
}

#define VARIANT_CALL_CHECK_TYPE(m_fn, m_ret)                                                                  \
    if (unlikely(uint32_t(p_type) >= uint32_t(VARIANT_MAX))) {                                               \
        _err_print_index_error(m_fn, __FILE__, __LINE__, p_type, VARIANT_MAX, "p_type",           \
                               "Variant::VARIANT_MAX");                                                      \
        return m_ret;                                                                                         \
    }

bool Variant::is_method_const(Variant::Type p_type, const StringName& p_method) {
    VARIANT_CALL_CHECK_TYPE("is_method_const", false);
    const variant_call::FuncData* f = variant_call::find_method(p_type, p_method);
    return f && f->is_const;
}

Vector<StringName> Variant::get_method_argument_names(Variant::Type p_type, const StringName& p_method) {
    VARIANT_CALL_CHECK_TYPE("get_method_argument_names", Vector<StringName>());
    const variant_call::FuncData* f = variant_call::find_method(p_type, p_method);
    return f ? f->argument_names : Vector<StringName>();
}

Vector<Variant::Type> Variant::get_method_argument_types(Variant::Type p_type, const StringName& p_method) {
    VARIANT_CALL_CHECK_TYPE("get_method_argument_types", Vector<Variant::Type>());
    const variant_call::FuncData* f = variant_call::find_method(p_type, p_method);
    return f ? f->argument_types : Vector<Variant::Type>();
}

Vector<Variant> Variant::get_method_default_arguments(Variant::Type p_type, const StringName& p_method) {
    VARIANT_CALL_CHECK_TYPE("get_method_default_arguments", Vector<Variant>());
    const variant_call::FuncData* f = variant_call::find_method(p_type, p_method);
    if (!f) {
        _err_print_error("get_method_default_arguments", __FILE__, __LINE__,
                         "Condition \"!E\" is true. Returned: Vector<Variant>()");
        return Vector<Variant>();
    }
    return f->default_values;
}

Variant::Type Variant::get_method_return_type(Variant::Type p_type, const StringName& p_method, bool* r_has_return) {
    VARIANT_CALL_CHECK_TYPE("get_method_return_type", Variant::NIL);
    const variant_call::FuncData* f = variant_call::find_method(p_type, p_method);
    if (!f) return Variant::NIL;
    if (r_has_return) *r_has_return = f->has_result;
    return f->result_type;
}

#undef VARIANT_CALL_CHECK_TYPE

void Variant::get_method_list(List<MethodInfo>* p_list) const {
    if (!variant_call::tables || type == OBJECT) return;
    const Map<StringName, variant_call::FuncData>& methods = variant_call::tables->type_funcs[type].methods;
    for (const Map<StringName, variant_call::FuncData>::Element* e = methods.front(); e; e = e->next()) {
        const variant_call::FuncData& fd = e->value();
        MethodInfo mi;
        mi.name = e->key();
        mi.flags = METHOD_FLAG_NORMAL | (fd.is_const ? METHOD_FLAG_CONST : 0);
        for (int i = 0; i < fd.argument_types.size(); i++) {
            PropertyInfo pi;
            pi.type = fd.argument_types[i];
            mi.arguments.push_back(pi);
        }
        mi.default_arguments = fd.default_values;
        p_list->push_back(mi);
    }
}
