// The built-ins on objects and types: weak and function references, looking
// objects up by id, type tests and conversion, hashing, deep comparison and
// length.

#include "core/class_db.h"
#include "core/dictionary.h"
#include "core/array.h"
#include "core/func_ref.h"
#include "core/object.h"
#include "core/pool_vector.h"
#include "core/reference.h"
#include "core/translation.h"
#include "modules/ovscript/ovscript_functions_call.h"

namespace {

using ovscript_builtins::check_type;
using ovscript_builtins::fail_argument;

void ovobject_weakref(const Variant& p_value, Variant& r_ret, Variant::CallError& r_error) {
    if (p_value.get_type() != Variant::OBJECT && p_value.get_type() != Variant::NIL) {
        fail_argument(r_error, 0, Variant::OBJECT);
        r_ret = Variant();
        return;
    }
    Ref<WeakRef> weak;
    weak.instance();
    if (p_value.get_type() == Variant::OBJECT) {
        if (p_value.is_ref()) {
            Ref<Reference> target = p_value;
            if (target.is_valid()) weak->set_ref(target);
        } else {
            // A freed object reads as null and leaves the reference without target.
            Object* target = p_value;
            if (target) weak->set_obj(target);
        }
    }
    r_ret = weak;
}

void ovobject_funcref(const Variant** p_args, Variant& r_ret, Variant::CallError& r_error) {
    if (!check_type(p_args, 0, Variant::OBJECT, Variant::OBJECT, r_ret, r_error)) return;
    const Variant::Type name_type = p_args[1]->get_type();
    if (name_type != Variant::STRING && name_type != Variant::NODE_PATH) {
        fail_argument(r_error, 1, Variant::STRING);
        r_ret = Variant();
        return;
    }
    Ref<FuncRef> ref;
    ref.instance();
    ref->set_instance(*p_args[0]);
    ref->set_function(StringName(*p_args[1]));
    r_ret = ref;
}

void ovobject_instance_from_id(const Variant& p_id, Variant& r_ret, Variant::CallError& r_error) {
    if (p_id.get_type() != Variant::INT && p_id.get_type() != Variant::REAL) {
        fail_argument(r_error, 0, Variant::INT);
        r_ret = Variant();
        return;
    }
    // Only the low 32 bits of the value name the object.
    const uint32_t id = uint32_t(p_id);
    r_ret = Variant(ObjectDB::get_instance(ObjectID(id)));
}

// The element count of the containers and texts; -1 for any other type.
int64_t ovobject_length(const Variant& p_value) {
    switch (p_value.get_type()) {
        case Variant::STRING: return String(p_value).length();
        case Variant::DICTIONARY: return Dictionary(p_value).size();
        case Variant::ARRAY: return Array(p_value).size();
        case Variant::POOL_BYTE_ARRAY: return PoolVector<uint8_t>(p_value).size();
        case Variant::POOL_INT_ARRAY: return PoolVector<int>(p_value).size();
        case Variant::POOL_REAL_ARRAY: return PoolVector<float>(p_value).size();
        case Variant::POOL_STRING_ARRAY: return PoolVector<String>(p_value).size();
        case Variant::POOL_VECTOR2_ARRAY: return PoolVector<Vector2>(p_value).size();
        case Variant::POOL_VECTOR3_ARRAY: return PoolVector<Vector3>(p_value).size();
        case Variant::POOL_COLOR_ARRAY: return PoolVector<Color>(p_value).size();
        default: return -1;
    }
}

void ovobject_convert(const Variant** p_args, Variant& r_ret, Variant::CallError& r_error) {
    const uint32_t type = uint32_t(int32_t(*p_args[1]));
    if (type >= uint32_t(Variant::VARIANT_MAX)) {
        fail_argument(r_error, 1, Variant::INT);
        r_ret = RTR("Invalid type argument to convert(), use TYPE_* constants.");
        return;
    }
    // The construction's own failure stays in the record.
    r_ret = Variant::construct(Variant::Type(type), p_args, 1, r_error, true);
}

} // namespace

void ovscript_builtins::call_object(Function p_func, const Variant** p_args, int, Variant& r_ret,
                                    Variant::CallError& r_error) {
    using F = OVScriptFunctions;
    switch (p_func) {
        case F::OBJ_WEAKREF: ovobject_weakref(*p_args[0], r_ret, r_error); return;
        case F::FUNC_FUNCREF: ovobject_funcref(p_args, r_ret, r_error); return;
        case F::TYPE_CONVERT: ovobject_convert(p_args, r_ret, r_error); return;
        case F::TYPE_OF: r_ret = int64_t(p_args[0]->get_type()); return;
        case F::TYPE_EXISTS: r_ret = ClassDB::class_exists(StringName(*p_args[0])); return;
        case F::HASH: r_ret = p_args[0]->hash(); return;
        case F::DEEP_EQUAL: r_ret = p_args[0]->deep_equal(*p_args[1], 0); return;
        case F::INSTANCE_FROM_ID: ovobject_instance_from_id(*p_args[0], r_ret, r_error); return;
        case F::IS_INSTANCE_VALID: {
            const bool valid = p_args[0]->get_type() == Variant::OBJECT && static_cast<Object*>(*p_args[0]) != nullptr;
            r_ret = valid;
            return;
        }
        case F::LEN: {
            const int64_t length = ovobject_length(*p_args[0]);
            if (length < 0) {
                fail_argument(r_error, 0, Variant::OBJECT);
                r_ret = RTR("Object can't provide a length.");
                return;
            }
            r_ret = length;
            return;
        }
        default: return;
    }
}
