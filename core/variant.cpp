// Variant storage: construction, copy, assignment, release, the zero and
// one tests and the by-name call.

#include "core/variant.h"

#include "core/object.h"

String Variant::get_type_name(Type p_type) {
    static const char* const names[VARIANT_MAX] = {
        "Nil",           "bool",         "int",           "float",           "String",           "Vector2",
        "Rect2",         "Vector3",      "Transform2D",   "Plane",           "Quat",             "AABB",
        "Basis",         "Transform",    "Color",         "NodePath",        "RID",              "Object",
        "Dictionary",    "Array",        "PoolByteArray", "PoolIntArray",    "PoolRealArray",    "PoolStringArray",
        "PoolVector2Array", "PoolVector3Array", "PoolColorArray"};
    if (unsigned(p_type) >= unsigned(VARIANT_MAX)) return "";
    return names[p_type];
}

void Variant::_init_pool_from(Type p_type, const Variant& p_src) {
    switch (p_type) {
        case POOL_BYTE_ARRAY: _init(*p_src._get<PoolByteArray>()); break;
        case POOL_INT_ARRAY: _init(*p_src._get<PoolIntArray>()); break;
        case POOL_REAL_ARRAY: _init(*p_src._get<PoolRealArray>()); break;
        case POOL_STRING_ARRAY: _init(*p_src._get<PoolStringArray>()); break;
        case POOL_VECTOR2_ARRAY: _init(*p_src._get<PoolVector2Array>()); break;
        case POOL_VECTOR3_ARRAY: _init(*p_src._get<PoolVector3Array>()); break;
        case POOL_COLOR_ARRAY: _init(*p_src._get<PoolColorArray>()); break;
        default: break;
    }
}

void Variant::reference(const Variant& p_variant) {
    if (type != NIL) clear();
    type = p_variant.type;
    switch (p_variant.type) {
        case NIL: break;
        case BOOL: _data._bool = p_variant._data._bool; break;
        case INT:
        case REAL:
        case VECTOR2:
        case RID:
        case VECTOR3:
        case RECT2:
        case PLANE:
        case QUAT:
        case COLOR: memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem)); break;
        case STRING: _init(*p_variant._get<String>()); break;
        case NODE_PATH: _init(*p_variant._get<NodePath>()); break;
        case DICTIONARY: _init(*p_variant._get<Dictionary>()); break;
        case ARRAY: _init(*p_variant._get<Array>()); break;
        case TRANSFORM2D: _data._transform2d = memnew(::Transform2D(*p_variant._data._transform2d)); break;
        case AABB: _data._aabb = memnew(::AABB(*p_variant._data._aabb)); break;
        case BASIS: _data._basis = memnew(Basis(*p_variant._data._basis)); break;
        case TRANSFORM: _data._transform = memnew(Transform(*p_variant._data._transform)); break;
        case OBJECT: {
            ObjData* o = new (_data._mem) ObjData{p_variant._obj().tracker, p_variant._obj().ref};
            if (o->tracker) o->tracker->users.fetch_add(1);
        } break;
        default: _init_pool_from(type, p_variant); break;
    }
}

void Variant::_clear_internal() {
    switch (type) {
        case STRING: _get<String>()->~String(); break;
        case NODE_PATH: _get<NodePath>()->~NodePath(); break;
        case DICTIONARY: _get<Dictionary>()->~Dictionary(); break;
        case ARRAY: _get<Array>()->~Array(); break;
        case TRANSFORM2D: memdelete(_data._transform2d); break;
        case AABB: memdelete(_data._aabb); break;
        case BASIS: memdelete(_data._basis); break;
        case TRANSFORM: memdelete(_data._transform); break;
        case OBJECT: {
            ObjData& o = _obj();
            if (o.tracker) ObjectTracker::release(o.tracker);
            o.~ObjData();
        } break;
        case POOL_BYTE_ARRAY: _get<PoolByteArray>()->~PoolByteArray(); break;
        case POOL_INT_ARRAY: _get<PoolIntArray>()->~PoolIntArray(); break;
        case POOL_REAL_ARRAY: _get<PoolRealArray>()->~PoolRealArray(); break;
        case POOL_STRING_ARRAY: _get<PoolStringArray>()->~PoolStringArray(); break;
        case POOL_VECTOR2_ARRAY: _get<PoolVector2Array>()->~PoolVector2Array(); break;
        case POOL_VECTOR3_ARRAY: _get<PoolVector3Array>()->~PoolVector3Array(); break;
        case POOL_COLOR_ARRAY: _get<PoolColorArray>()->~PoolColorArray(); break;
        default: break;
    }
}

void Variant::clear() {
    _clear_internal();
    type = NIL;
}

Variant& Variant::operator=(const Variant& p_variant) {
    if (this == &p_variant) return *this;
    if (type != p_variant.type) {
        reference(p_variant);
        return *this;
    }
    switch (type) {
        case NIL: break;
        case BOOL: _data._bool = p_variant._data._bool; break;
        case INT:
        case REAL:
        case VECTOR2:
        case RID:
        case VECTOR3:
        case RECT2:
        case PLANE:
        case QUAT:
        case COLOR: memcpy(_data._mem, p_variant._data._mem, sizeof(_data._mem)); break;
        case STRING: *_get<String>() = *p_variant._get<String>(); break;
        case NODE_PATH: *_get<NodePath>() = *p_variant._get<NodePath>(); break;
        case DICTIONARY: *_get<Dictionary>() = *p_variant._get<Dictionary>(); break;
        case ARRAY: *_get<Array>() = *p_variant._get<Array>(); break;
        // Same type: the box is reused, no allocation.
        case TRANSFORM2D: *_data._transform2d = *p_variant._data._transform2d; break;
        case AABB: *_data._aabb = *p_variant._data._aabb; break;
        case BASIS: *_data._basis = *p_variant._data._basis; break;
        case TRANSFORM: *_data._transform = *p_variant._data._transform; break;
        case OBJECT: {
            ObjData& o = _obj();
            ObjectTracker* incoming = p_variant._obj().tracker;
            // Raise first: the incoming tracker may be the one being released.
            if (incoming) incoming->users.fetch_add(1);
            if (o.tracker) ObjectTracker::release(o.tracker);
            o.tracker = incoming;
            o.ref = p_variant._obj().ref;
        } break;
        case POOL_BYTE_ARRAY: *_get<PoolByteArray>() = *p_variant._get<PoolByteArray>(); break;
        case POOL_INT_ARRAY: *_get<PoolIntArray>() = *p_variant._get<PoolIntArray>(); break;
        case POOL_REAL_ARRAY: *_get<PoolRealArray>() = *p_variant._get<PoolRealArray>(); break;
        case POOL_STRING_ARRAY: *_get<PoolStringArray>() = *p_variant._get<PoolStringArray>(); break;
        case POOL_VECTOR2_ARRAY: *_get<PoolVector2Array>() = *p_variant._get<PoolVector2Array>(); break;
        case POOL_VECTOR3_ARRAY: *_get<PoolVector3Array>() = *p_variant._get<PoolVector3Array>(); break;
        case POOL_COLOR_ARRAY: *_get<PoolColorArray>() = *p_variant._get<PoolColorArray>(); break;
        default: break;
    }
    return *this;
}

Variant::Variant(const Variant& p_variant) { reference(p_variant); }

Variant::Variant(bool p_bool) : type(BOOL) { _data._bool = p_bool; }
Variant::Variant(signed int p_int) : type(INT) { _data._int = p_int; }
Variant::Variant(unsigned int p_int) : type(INT) { _data._int = p_int; }
Variant::Variant(long p_int) : type(INT) { _data._int = p_int; }
Variant::Variant(unsigned long p_int) : type(INT) { _data._int = int64_t(p_int); }
Variant::Variant(long long p_int) : type(INT) { _data._int = p_int; }
Variant::Variant(unsigned long long p_int) : type(INT) { _data._int = int64_t(p_int); }
Variant::Variant(signed short p_short) : type(INT) { _data._int = p_short; }
Variant::Variant(unsigned short p_short) : type(INT) { _data._int = p_short; }
Variant::Variant(signed char p_char) : type(INT) { _data._int = p_char; }
Variant::Variant(unsigned char p_char) : type(INT) { _data._int = p_char; }
Variant::Variant(float p_float) : type(REAL) { _data._real = p_float; }
Variant::Variant(double p_double) : type(REAL) { _data._real = p_double; }
Variant::Variant(const String& p_string) : type(STRING) { _init(p_string); }
Variant::Variant(const StringName& p_string) : type(STRING) { _init(String(p_string)); }
Variant::Variant(const char* p_string) : type(STRING) { _init(String(p_string)); }
Variant::Variant(const wchar_t* p_wstring) : type(STRING) { _init(String(p_wstring)); }
Variant::Variant(const Vector2& p_vector2) : type(VECTOR2) { _init(p_vector2); }
Variant::Variant(const Rect2& p_rect2) : type(RECT2) { _init(p_rect2); }
Variant::Variant(const Vector3& p_vector3) : type(VECTOR3) { _init(p_vector3); }
Variant::Variant(const Plane& p_plane) : type(PLANE) { _init(p_plane); }
Variant::Variant(const ::AABB& p_aabb) : type(AABB) { _data._aabb = memnew(::AABB(p_aabb)); }
Variant::Variant(const Quat& p_quat) : type(QUAT) { _init(p_quat); }
Variant::Variant(const Basis& p_matrix) : type(BASIS) { _data._basis = memnew(Basis(p_matrix)); }
Variant::Variant(const Transform2D& p_transform) : type(TRANSFORM2D) {
    _data._transform2d = memnew(::Transform2D(p_transform));
}
Variant::Variant(const Transform& p_transform) : type(TRANSFORM) { _data._transform = memnew(Transform(p_transform)); }
Variant::Variant(const Color& p_color) : type(COLOR) { _init(p_color); }
Variant::Variant(const NodePath& p_node_path) : type(NODE_PATH) { _init(p_node_path); }
Variant::Variant(const ::RID& p_rid) : type(RID) { _init(p_rid); }
Variant::Variant(const RefPtr& p_ref) : type(OBJECT) { new (_data._mem) ObjData{nullptr, p_ref}; }

Variant::Variant(const Object* p_object) : type(OBJECT) {
    ObjData* o = new (_data._mem) ObjData{nullptr, RefPtr()};
    if (!p_object) return;
    Object* obj = const_cast<Object*>(p_object);
    if (Reference* ref = dynamic_cast<Reference*>(obj)) {
        // Like a new Ref: the first holder of a new object ends with one count.
        o->ref = RefPtr(ref);
        return;
    }
    o->tracker = obj->_use_rc();
}

Variant::Variant(const Dictionary& p_dictionary) : type(DICTIONARY) { _init(p_dictionary); }
Variant::Variant(const Array& p_array) : type(ARRAY) { _init(p_array); }
Variant::Variant(const PoolVector<uint8_t>& p_array) : type(POOL_BYTE_ARRAY) { _init(p_array); }
Variant::Variant(const PoolVector<int>& p_array) : type(POOL_INT_ARRAY) { _init(p_array); }
Variant::Variant(const PoolVector<float>& p_array) : type(POOL_REAL_ARRAY) { _init(p_array); }
Variant::Variant(const PoolVector<String>& p_array) : type(POOL_STRING_ARRAY) { _init(p_array); }
Variant::Variant(const PoolVector<Vector2>& p_array) : type(POOL_VECTOR2_ARRAY) { _init(p_array); }
Variant::Variant(const PoolVector<Vector3>& p_array) : type(POOL_VECTOR3_ARRAY) { _init(p_array); }
Variant::Variant(const PoolVector<Color>& p_array) : type(POOL_COLOR_ARRAY) { _init(p_array); }

bool Variant::is_ref() const { return type == OBJECT && !_obj().ref.is_null(); }

const void* Variant::get_object_identity() const {
    if (type != OBJECT) return nullptr;
    if (_obj().tracker) return _obj().tracker;
    return _obj().ref.get();
}

uint64_t Variant::get_object_instance_id() const {
    if (type != OBJECT) return 0;
    if (_obj().tracker) return _obj().tracker->instance_id;
    if (!_obj().ref.is_null()) return _obj().ref.get()->get_instance_id();
    return 0;
}

bool Variant::is_invalid_object() const {
    return type == OBJECT && _obj().tracker && _obj().tracker->instance.load() == nullptr;
}

bool Variant::is_zero() const {
    switch (type) {
        case NIL: return true;
        case BOOL: return !_data._bool;
        case INT: return _data._int == 0;
        case REAL: return _data._real == 0.0;
        case STRING: return *_get<String>() == String();
        case VECTOR2: return *_get<Vector2>() == Vector2();
        case RECT2: return *_get<Rect2>() == Rect2();
        case VECTOR3: return *_get<Vector3>() == Vector3();
        case PLANE: return *_get<Plane>() == Plane();
        case QUAT: return *_get<Quat>() == Quat();
        case COLOR: return *_get<Color>() == Color();
        case TRANSFORM2D: return *_data._transform2d == ::Transform2D();
        case AABB: return *_data._aabb == ::AABB();
        case BASIS: return *_data._basis == Basis();
        case TRANSFORM: return *_data._transform == Transform();
        case NODE_PATH: return _get<NodePath>()->is_empty();
        case RID: return *_get<::RID>() == ::RID();
        case OBJECT: return !_obj().tracker && _obj().ref.is_null();
        case DICTIONARY: return _get<Dictionary>()->empty();
        case ARRAY: return _get<Array>()->empty();
        case POOL_BYTE_ARRAY: return _get<PoolByteArray>()->size() == 0;
        case POOL_INT_ARRAY: return _get<PoolIntArray>()->size() == 0;
        case POOL_REAL_ARRAY: return _get<PoolRealArray>()->size() == 0;
        case POOL_STRING_ARRAY: return _get<PoolStringArray>()->size() == 0;
        case POOL_VECTOR2_ARRAY: return _get<PoolVector2Array>()->size() == 0;
        case POOL_VECTOR3_ARRAY: return _get<PoolVector3Array>()->size() == 0;
        case POOL_COLOR_ARRAY: return _get<PoolColorArray>()->size() == 0;
        default: return false;
    }
}

bool Variant::is_one() const {
    switch (type) {
        case NIL: return true;
        case BOOL: return _data._bool;
        case INT: return _data._int == 1;
        case REAL: return _data._real == 1.0;
        case VECTOR2: return *_get<Vector2>() == Vector2(1, 1);
        case RECT2: return *_get<Rect2>() == Rect2(1, 1, 1, 1);
        case VECTOR3: return *_get<Vector3>() == Vector3(1, 1, 1);
        case PLANE: return *_get<Plane>() == Plane(1, 1, 1, 1);
        case COLOR: return *_get<Color>() == Color(1, 1, 1, 1);
        default: return !is_zero();
    }
}

void Variant::zero() {
    switch (type) {
        case NIL: break;
        case BOOL: _data._bool = false; break;
        case INT: _data._int = 0; break;
        case REAL: _data._real = 0; break;
        case VECTOR2: *_get<Vector2>() = Vector2(); break;
        case RECT2: *_get<Rect2>() = Rect2(); break;
        case VECTOR3: *_get<Vector3>() = Vector3(); break;
        case PLANE: *_get<Plane>() = Plane(); break;
        case QUAT: *_get<Quat>() = Quat(); break;
        case COLOR: *_get<Color>() = Color(); break;
        default: clear(); break;
    }
}

Variant Variant::recursive_duplicate(bool p_deep, int p_depth) const {
    switch (type) {
        case DICTIONARY: return _get<Dictionary>()->recursive_duplicate(p_deep, p_depth);
        case ARRAY: return _get<Array>()->recursive_duplicate(p_deep, p_depth);
        default: return *this;
    }
}

thread_local bool Variant::duplicate_walk_stopped = false;

Variant Variant::duplicate(bool p_deep) const {
    duplicate_walk_stopped = false;
    Variant copy = recursive_duplicate(p_deep, 0);
    duplicate_walk_stopped = false;
    return copy;
}

Variant Variant::call(const StringName& p_method, const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3,
                      const Variant& p_arg4, const Variant& p_arg5, const Variant& p_arg6, const Variant& p_arg7,
                      const Variant& p_arg8) {
    // The first Nil ends the list: it and every argument after it are left out.
    const Variant* all[8] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    int argc = 0;
    while (argc < 8 && all[argc]->get_type() != NIL) argc++;

    CallError error;
    Variant ret = call(p_method, all, argc, error);
    switch (error.error) {
        case CallError::CALL_ERROR_INVALID_ARGUMENT:
            ERR_PRINT("Invalid type for argument #" + itos(error.argument) + ", expected '" +
                      get_type_name(error.expected) + "'.");
            break;
        case CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
            ERR_PRINT("Too many arguments for method '" + String(p_method) + "'");
            break;
        case CallError::CALL_ERROR_INVALID_METHOD:
            ERR_PRINT("Invalid method '" + String(p_method) + "' for type '" + get_type_name(type) + "'.");
            break;
        default: break;
    }
    return ret;
}

Vector<Variant> varray() { return Vector<Variant>(); }
Vector<Variant> varray(const Variant& p_arg1) { return Vector<Variant>{p_arg1}; }
Vector<Variant> varray(const Variant& p_arg1, const Variant& p_arg2) { return Vector<Variant>{p_arg1, p_arg2}; }
Vector<Variant> varray(const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3) {
    return Vector<Variant>{p_arg1, p_arg2, p_arg3};
}
Vector<Variant> varray(const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4) {
    return Vector<Variant>{p_arg1, p_arg2, p_arg3, p_arg4};
}
Vector<Variant> varray(const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4,
                       const Variant& p_arg5) {
    return Vector<Variant>{p_arg1, p_arg2, p_arg3, p_arg4, p_arg5};
}
