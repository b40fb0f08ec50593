#include "core/method_bind.h"

#include <atomic>

namespace {

// Classes may be set up on any thread that makes their first object.
std::atomic<int> last_method_id{0};

const Variant nil_default;

} // namespace

MethodBind::MethodBind() : method_id(last_method_id.fetch_add(1, std::memory_order_relaxed)) {}

MethodBind::~MethodBind() {
    if (argument_types) memdelete_arr(argument_types);
}

void MethodBind::_generate_argument_types(int p_count) {
    if (argument_types) memdelete_arr(argument_types);
    argument_count = p_count;
    argument_types = memnew_arr(Variant::Type, size_t(p_count) + 1);
    if (!argument_types) return;
    for (int i = -1; i < p_count; i++) argument_types[i + 1] = _gen_argument_type(i);
}

void MethodBind::set_default_arguments(const Vector<Variant>& p_defargs) {
    default_arguments = p_defargs;
    default_argument_count = default_arguments.size();
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
    ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
    return _gen_argument_type_info(p_argument);
}

const Variant& MethodBind::get_default_argument(int p_arg) const {
    int idx = argument_count - p_arg - 1;
    if (idx < 0 || idx >= default_arguments.size()) return nil_default;
    return default_arguments[idx];
}

MethodBindFixed::MethodBindFixed(int p_argument_count, bool p_returns, const Variant::Type* p_types,
                                 const TypeInfoFunc* p_infos, const String& p_instance_class)
    : type_table(p_types), info_table(p_infos), instance_class(p_instance_class) {
    _generate_argument_types(p_argument_count);
    _set_returns(p_returns);
}

Variant::Type MethodBindFixed::_gen_argument_type(int p_arg) const {
    if (p_arg < -1 || p_arg >= get_argument_count()) return Variant::NIL;
    return type_table[p_arg + 1];
}

PropertyInfo MethodBindFixed::_gen_argument_type_info(int p_arg) const {
    if (p_arg < -1 || p_arg >= get_argument_count()) return PropertyInfo();
    return info_table[p_arg + 1]();
}

MethodBindVarArg::MethodBindVarArg(NativeCall p_method, const String& p_instance_class,
                                   const MethodInfo& p_info, bool p_return_nil_is_variant)
    : call_method(p_method), instance_class(p_instance_class), method_info(p_info) {
    _set_returns(true);
    if (p_return_nil_is_variant) method_info.return_value.usage |= PROPERTY_USAGE_ANY_TYPE;
    _generate_argument_types(method_info.arguments.size());
}

PropertyInfo MethodBindVarArg::_gen_argument_type_info(int p_arg) const {
    if (p_arg < 0) return method_info.return_value;
    if (p_arg < method_info.arguments.size()) {
        const List<PropertyInfo>::Element* E = method_info.arguments.front();
        for (int i = 0; i < p_arg; i++) E = E->next();
        return E->get();
    }
    return PropertyInfo(Variant::NIL, "arg_" + itos(p_arg), PROPERTY_HINT_NONE, String(),
                        PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ANY_TYPE);
}

void MethodBindVarArg::ptrcall(Object*, const void**, void*) {
    ERR_FAIL();
}
