#include "core/func_ref.h"

#include "core/class_db.h"

Variant FuncRef::call_func(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    Object* obj = id ? ObjectDB::get_instance(id) : nullptr;
    if (!obj) {
        r_error.error = Variant::CallError::CALL_ERROR_INSTANCE_IS_NULL;
        return Variant();
    }
    return obj->call(function, p_args, p_argcount, r_error);
}

Variant FuncRef::call_funcv(const Array& p_args) {
    ERR_FAIL_COND_V(id == 0, Variant());
    Object* obj = ObjectDB::get_instance(id);
    ERR_FAIL_COND_V(!obj, Variant());
    return obj->callv(function, p_args);
}

void FuncRef::set_instance(Object* p_obj) {
    ERR_FAIL_NULL(p_obj);
    id = p_obj->get_instance_id();
}

bool FuncRef::is_valid() const {
    if (id == 0) return false;
    Object* obj = ObjectDB::get_instance(id);
    return obj && obj->has_method(function);
}

void FuncRef::_bind_methods() {
    MethodInfo info;
    info.name = "call_func";
    ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_func", &FuncRef::call_func, info);
    ClassDB::bind_method("call_funcv", &FuncRef::call_funcv);
    ClassDB::bind_method("set_instance", &FuncRef::set_instance);
    ClassDB::bind_method("is_valid", &FuncRef::is_valid);
    ClassDB::bind_method("set_function", &FuncRef::set_function);
    ClassDB::bind_method("get_function", &FuncRef::get_function);
    ClassDB::add_property("FuncRef", PropertyInfo(Variant::STRING, "function"), "set_function",
                          "get_function");
}
