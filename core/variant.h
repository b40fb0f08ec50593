#pragma once

// Variant: the engine's dynamic value, a 32-bit type tag and a 16-byte
// payload holding one value of 27 types. Values that fit (numbers, the small
// math types, colours, handles) are stored inline; Transform2D, AABB, Basis
// and Transform are boxed, one box per Variant. Strings and pool arrays are
// shared copy-on-write; Array and Dictionary are shared by reference.
//
// An OBJECT payload holds either the object's tracker record (plain
// objects: the Variant sees the object's deletion through it) or a counted
// reference (Reference objects), never both.

#include "core/array.h"
#include "core/color.h"
#include "core/dictionary.h"
#include "core/list.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/quat.h"
#include "core/math/rect2.h"
#include "core/math/transform.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/node_path.h"
#include "core/pool_vector.h"
#include "core/ref_ptr.h"
#include "core/rid.h"
#include "core/string_name.h"
#include "core/ustring.h"

class Object;
struct ObjectTracker;
class IP_Address;
class Node;
class Control;
struct PropertyInfo;
struct MethodInfo;

typedef PoolVector<uint8_t> PoolByteArray;
typedef PoolVector<int> PoolIntArray;
typedef PoolVector<float> PoolRealArray;
typedef PoolVector<String> PoolStringArray;
typedef PoolVector<Vector2> PoolVector2Array;
typedef PoolVector<Vector3> PoolVector3Array;
typedef PoolVector<Color> PoolColorArray;

class Variant {
public:
    // The order is fixed: it is the tag stored in every value and the order
    // in which values of different types compare.
    enum Type : int {
        NIL,
        BOOL,
        INT,
        REAL,
        STRING,
        VECTOR2,
        RECT2,
        VECTOR3,
        TRANSFORM2D,
        PLANE,
        QUAT,
        AABB,
        BASIS,
        TRANSFORM,
        COLOR,
        NODE_PATH,
        RID,
        OBJECT,
        DICTIONARY,
        ARRAY,
        POOL_BYTE_ARRAY,
        POOL_INT_ARRAY,
        POOL_REAL_ARRAY,
        POOL_STRING_ARRAY,
        POOL_VECTOR2_ARRAY,
        POOL_VECTOR3_ARRAY,
        POOL_COLOR_ARRAY,
        VARIANT_MAX
    };

    // The order is fixed: scripts see these numbers as constants.
    enum Operator : int {
        OP_EQUAL,
        OP_NOT_EQUAL,
        OP_LESS,
        OP_LESS_EQUAL,
        OP_GREATER,
        OP_GREATER_EQUAL,
        OP_ADD,
        OP_SUBTRACT,
        OP_MULTIPLY,
        OP_DIVIDE,
        OP_NEGATE,
        OP_POSITIVE,
        OP_MODULE,
        OP_STRING_CONCAT,
        OP_SHIFT_LEFT,
        OP_SHIFT_RIGHT,
        OP_BIT_AND,
        OP_BIT_OR,
        OP_BIT_XOR,
        OP_BIT_NEGATE,
        OP_AND,
        OP_OR,
        OP_XOR,
        OP_NOT,
        OP_IN,
        OP_MAX
    };

    struct CallError {
        enum Error {
            CALL_OK,
            CALL_ERROR_INVALID_METHOD,
            CALL_ERROR_INVALID_ARGUMENT,
            CALL_ERROR_TOO_MANY_ARGUMENTS,
            CALL_ERROR_TOO_FEW_ARGUMENTS,
            CALL_ERROR_INSTANCE_IS_NULL,
        };
        Error error = CALL_OK;
        int argument = 0;
        Type expected = NIL;
    };

    // Nesting deeper than this is refused: by the binary encoding of values,
    // and by hashing, key comparison and deep duplication, which would
    // otherwise follow a container that holds itself until the stack ends.
    static constexpr int MAX_RECURSION_DEPTH = 1024;

private:
    struct ObjData {
        ObjectTracker* tracker;
        RefPtr ref;
    };

    Type type = NIL;

    union {
        bool _bool;
        int64_t _int;
        double _real;
        ::Transform2D* _transform2d;
        ::AABB* _aabb;
        Basis* _basis;
        Transform* _transform;
        void* _ptr;
        alignas(8) uint8_t _mem[sizeof(real_t) * 4];
    } _data alignas(8);

    template <class T>
    T* _get() {
        return std::launder(reinterpret_cast<T*>(_data._mem));
    }
    template <class T>
    const T* _get() const {
        return std::launder(reinterpret_cast<const T*>(_data._mem));
    }
    template <class T>
    void _init(const T& p_value) {
        new (_data._mem) T(p_value);
    }

    ObjData& _obj() { return *_get<ObjData>(); }
    const ObjData& _obj() const { return *_get<ObjData>(); }

    void reference(const Variant& p_variant);
    void _clear_internal();
    void _init_pool_from(Type p_type, const Variant& p_src);

    // The operator handlers read the payload in place.
    friend struct VariantOps;

    // The recursive forms carry the nesting depth for the limit above.
    friend class Array;
    friend class Dictionary;
    uint32_t recursive_hash(int p_depth) const;
    // Set when a walk passed the depth limit: the rest of that walk stops at
    // once, so a container holding itself several times costs no more than
    // one that holds itself once.
    static thread_local bool hash_walk_stopped;
    static thread_local bool duplicate_walk_stopped;
    // The same for deep comparison, which nests through arrays and dictionaries.
    static thread_local bool deep_walk_stopped;
    static thread_local int deep_walk_nesting;
    static bool deep_limit_reached();
    bool recursive_hash_compare(const Variant& p_other, int p_depth) const;
    Variant recursive_duplicate(bool p_deep, int p_depth) const;

public:
    Type get_type() const { return type; }
    static String get_type_name(Type p_type);
    static bool can_convert(Type p_from, Type p_to);
    static bool can_convert_strict(Type p_from, Type p_to);

    bool is_ref() const;
    bool is_shared() const { return type == OBJECT || type == DICTIONARY || type == ARRAY; }
    bool is_zero() const;
    bool is_one() const;
    void zero();
    bool booleanize() const { return !is_zero(); }
    uint64_t get_object_instance_id() const;
    bool is_invalid_object() const;
    // The identity of the held object: the tracker, else the referenced object; null for none.
    const void* get_object_identity() const;

    // --- Conversions -----------------------------------------------------------
    operator bool() const { return booleanize(); }
    operator signed int() const;
    operator unsigned int() const;
    operator signed short() const;
    operator unsigned short() const;
    operator signed char() const;
    operator unsigned char() const;
    operator int64_t() const;
    operator uint64_t() const;
    operator wchar_t() const;
    operator float() const;
    operator double() const;
    operator String() const;
    operator StringName() const;
    operator NodePath() const;
    operator Vector2() const;
    operator Rect2() const;
    operator Vector3() const;
    operator Plane() const;
    operator ::AABB() const;
    operator Quat() const;
    operator Basis() const;
    operator Transform() const;
    operator Transform2D() const;
    operator Color() const;
    operator ::RID() const;
    operator RefPtr() const;
    operator Object*() const;
    operator Dictionary() const;
    operator Array() const;
    operator PoolVector<uint8_t>() const;
    operator PoolVector<int>() const;
    operator PoolVector<float>() const;
    operator PoolVector<String>() const;
    operator PoolVector<Vector2>() const;
    operator PoolVector<Vector3>() const;
    operator PoolVector<Color>() const;
    operator PoolVector<Plane>() const;
    operator Vector<Variant>() const;
    operator Vector<Plane>() const;
    operator Vector<::RID>() const;
    operator Vector<String>() const;
    operator Vector<StringName>() const;
    operator Vector<uint8_t>() const;
    operator Vector<int>() const;
    operator Vector<float>() const;
    operator Vector<Vector2>() const;
    operator Vector<Vector3>() const;
    operator Vector<Color>() const;

    // --- Construction ------------------------------------------------------------
    Variant() { _data._int = 0; }
    Variant(const Variant& p_variant);
    Variant(bool p_bool);
    Variant(signed int p_int);
    Variant(unsigned int p_int);
    Variant(long p_int);
    Variant(unsigned long p_int);
    Variant(long long p_int);
    Variant(unsigned long long p_int);
    Variant(signed short p_short);
    Variant(unsigned short p_short);
    Variant(signed char p_char);
    Variant(unsigned char p_char);
    Variant(float p_float);
    Variant(double p_double);
    Variant(const String& p_string);
    Variant(const StringName& p_string);
    Variant(const char* p_string);
    Variant(const wchar_t* p_wstring);
    Variant(const Vector2& p_vector2);
    Variant(const Rect2& p_rect2);
    Variant(const Vector3& p_vector3);
    Variant(const Plane& p_plane);
    Variant(const ::AABB& p_aabb);
    Variant(const Quat& p_quat);
    Variant(const Basis& p_matrix);
    Variant(const Transform2D& p_transform);
    Variant(const Transform& p_transform);
    Variant(const Color& p_color);
    Variant(const NodePath& p_node_path);
    Variant(const ::RID& p_rid);
    Variant(const RefPtr& p_ref);
    Variant(const Object* p_object);
    Variant(const Dictionary& p_dictionary);
    Variant(const Array& p_array);
    Variant(const PoolVector<uint8_t>& p_raw_array);
    Variant(const PoolVector<int>& p_int_array);
    Variant(const PoolVector<float>& p_real_array);
    Variant(const PoolVector<String>& p_string_array);
    Variant(const PoolVector<Vector2>& p_vector2_array);
    Variant(const PoolVector<Vector3>& p_vector3_array);
    Variant(const PoolVector<Color>& p_color_array);
    Variant(const PoolVector<Plane>& p_array);
    Variant(const Vector<Variant>& p_array);
    Variant(const Vector<Plane>& p_array);
    Variant(const Vector<::RID>& p_array);
    Variant(const Vector<String>& p_array);
    Variant(const Vector<StringName>& p_array);
    Variant(const Vector<uint8_t>& p_array);
    Variant(const Vector<int>& p_array);
    Variant(const Vector<float>& p_array);
    Variant(const Vector<Vector2>& p_array);
    Variant(const Vector<Vector3>& p_array);
    Variant(const Vector<Color>& p_array);

    Variant& operator=(const Variant& p_variant);
    ~Variant() {
        if (type != NIL) clear();
    }

    void clear();
    Variant duplicate(bool p_deep = false) const;
    void static_assign(const Variant&) {}
    static void construct_from_string(const String&, Variant& r_value, void* = nullptr, void* = nullptr) {
        r_value = Variant();
    }

    // --- Operators ---------------------------------------------------------------
    static String get_operator_name(Operator p_op);
    static void evaluate(const Operator& p_op, const Variant& p_a, const Variant& p_b, Variant& r_ret, bool& r_valid);
    static Variant evaluate(const Operator& p_op, const Variant& p_a, const Variant& p_b) {
        bool valid = true;
        Variant res;
        evaluate(p_op, p_a, p_b, res, valid);
        return res;
    }
    // Whether p_value is contained in this value (the right operand of `in`).
    bool in(const Variant& p_value, bool* r_valid = nullptr) const;

    // --- Calls, construction and the method tables (variant_call*.cpp) ------------------
    // An OBJECT value answers through its object; every other type through
    // the method table of its type. Missing trailing arguments come from the
    // registered defaults, surplus ones are ignored, and no argument is
    // refused for its type: each is converted to the declared one. After an
    // error the result is left untouched.
    void call_ptr(const StringName& p_method, const Variant** p_args, int p_argcount, Variant* r_ret,
                  CallError& r_error);
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount, CallError& r_error);
    Variant call(const StringName& p_method, const Variant& p_arg1 = Variant(), const Variant& p_arg2 = Variant(),
                 const Variant& p_arg3 = Variant(), const Variant& p_arg4 = Variant(),
                 const Variant& p_arg5 = Variant(), const Variant& p_arg6 = Variant(),
                 const Variant& p_arg7 = Variant(), const Variant& p_arg8 = Variant());

    bool has_method(const StringName& p_method) const;
    void get_method_list(List<MethodInfo>* p_list) const;
    static bool is_method_const(Variant::Type p_type, const StringName& p_method);
    static Vector<StringName> get_method_argument_names(Variant::Type p_type, const StringName& p_method);
    static Vector<Variant::Type> get_method_argument_types(Variant::Type p_type, const StringName& p_method);
    static Vector<Variant> get_method_default_arguments(Variant::Type p_type, const StringName& p_method);
    static Variant::Type get_method_return_type(Variant::Type p_type, const StringName& p_method,
                                                bool* r_has_return = nullptr);

    // A value of a type from arguments: the default for none, a copy or a
    // conversion for one (any conversion when p_strict is false), otherwise
    // the registered constructor with that many arguments.
    static Variant construct(Variant::Type p_type, const Variant** p_args, int p_argcount, CallError& r_error,
                             bool p_strict = true);
    static void get_constructor_list(Variant::Type p_type, List<MethodInfo>* p_list);

    // The named constants of the value types (Vector3.UP, Color.aliceblue).
    static void get_constants_for_type(Variant::Type p_type, List<StringName>* p_constants);
    static bool has_constant(Variant::Type p_type, const StringName& p_value);
    static Variant get_constant_value(Variant::Type p_type, const StringName& p_value, bool* r_valid = nullptr);

    // --- Hashing and comparison ----------------------------------------------------
    uint32_t hash() const;
    bool hash_compare(const Variant& p_variant) const;
    bool operator==(const Variant& p_variant) const;
    bool operator!=(const Variant& p_variant) const;
    bool operator<(const Variant& p_variant) const;
    bool deep_equal(const Variant& p_variant, int p_recursion_count = 0) const;

    // --- Text form ---------------------------------------------------------------------
    String stringify(List<const void*>& p_stack) const;

    // --- Types beyond the value set -----------------------------------------------------
    // Node and Control are cast at run time; their conversions are defined
    // by the scene library beside the classes. An address converts to and
    // from its text; triangles travel as a flat list of their vertices.
    operator Node*() const;
    operator Control*() const;
    operator Orientation() const;
    operator Margin() const;
    operator IP_Address() const;
    operator PoolVector<Face3>() const;
    Variant(const IP_Address& p_address);
    Variant(const PoolVector<Face3>& p_face_array);
    // The value in the text syntax of values.
    String get_construct_string() const;

    // --- Member access, iteration, interpolation and call messages ---------------------
    // Defined beside their own concerns (variant_access, variant_iter,
    // variant_interp, variant_call_error); they read the payload in place.
    friend struct VariantPayload;
    Variant get(const Variant& p_key, bool* r_valid = nullptr) const;
    void set(const Variant& p_key, const Variant& p_value, bool* r_valid = nullptr);
    Variant get_named(const StringName& p_name, bool* r_valid = nullptr) const;
    void set_named(const StringName& p_name, const Variant& p_value, bool* r_valid = nullptr);
    // Appends the named members of the value's type (an object's own list, a dictionary's String keys).
    void get_property_list(List<PropertyInfo>* p_list) const;
    bool iter_init(Variant& r_iter, bool& r_valid) const;
    bool iter_next(Variant& r_iter, bool& r_valid) const;
    Variant iter_get(const Variant& p_iter, bool& r_valid) const;
    static void interpolate(const Variant& p_a, const Variant& p_b, float p_c, Variant& r_dst);
    static void blend(const Variant& p_a, const Variant& p_b, float p_c, Variant& r_dst);
    static String get_call_error_text(Object* p_base, const StringName& p_method, const Variant** p_argptrs,
                                      int p_argcount, const CallError& p_error);
};

// The hasher and key equality of hash maps keyed by values.
struct VariantHasher {
    static _FORCE_INLINE_ uint32_t hash(const Variant& p_variant) { return p_variant.hash(); }
};

struct VariantComparator {
    static _FORCE_INLINE_ bool compare(const Variant& p_lhs, const Variant& p_rhs) { return p_lhs.hash_compare(p_rhs); }
};

Vector<Variant> varray();
Vector<Variant> varray(const Variant& p_arg1);
Vector<Variant> varray(const Variant& p_arg1, const Variant& p_arg2);
Vector<Variant> varray(const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3);
Vector<Variant> varray(const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4);
Vector<Variant> varray(const Variant& p_arg1, const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4,
                       const Variant& p_arg5);

// Fills a printf-style format with up to five values (a Nil value ends the
// list); a fault in the format is reported and gives the empty string.
String vformat(const String& p_text, const Variant& p1 = Variant(), const Variant& p2 = Variant(),
               const Variant& p3 = Variant(), const Variant& p4 = Variant(), const Variant& p5 = Variant());
