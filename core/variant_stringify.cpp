// The human-readable text of values, used by printing, conversion to
// String and messages. A container that holds itself prints a marker
// instead of recursing: the identities of the containers being printed are
// kept on a stack.

#include "core/object.h"
#include "core/sort_array.h"
#include "core/variant.h"

namespace {

struct VariantStrPair {
    String key;
    String value;
    bool operator<(const VariantStrPair& p_other) const { return key < p_other.key; }
};

String vector2_text(const Vector2& p_v) { return "(" + String(p_v) + ")"; }

template <class C>
String stringify_list(const C& p_list, List<const void*>& p_stack) {
    String str("[");
    const int len = p_list.size();
    for (int i = 0; i < len; i++) {
        if (i > 0) str += ", ";
        str += Variant(p_list.get(i)).stringify(p_stack);
    }
    str += "]";
    return str;
}

} // namespace

String Variant::stringify(List<const void*>& p_stack) const {
    switch (type) {
        case NIL: return "Null";
        case BOOL: return _data._bool ? "True" : "False";
        case INT: return itos(_data._int);
        case REAL: return rtos(_data._real);
        case STRING: return *_get<String>();
        case VECTOR2: return vector2_text(*_get<Vector2>());
        case RECT2: {
            const Rect2& r = *_get<Rect2>();
            return "(" + String(r.position) + ", " + String(r.size) + ")";
        }
        case VECTOR3: return "(" + String(*_get<Vector3>()) + ")";
        case TRANSFORM2D: {
            const ::Transform2D& t = *_data._transform2d;
            return "(" + vector2_text(t.elements[0]) + ", " + vector2_text(t.elements[1]) + ", " +
                   vector2_text(t.elements[2]) + ")";
        }
        case PLANE: return String(*_get<Plane>());
        case QUAT: return "(" + String(*_get<Quat>()) + ")";
        case AABB: return String(*_data._aabb);
        case BASIS: {
            String str("(");
            for (int i = 0; i < 3; i++) {
                if (i != 0) str += ", ";
                str += "(";
                for (int j = 0; j < 3; j++) {
                    if (j != 0) str += ", ";
                    str += Variant(_data._basis->elements[i][j]).stringify(p_stack);
                }
                str += ")";
            }
            return str + ")";
        }
        case TRANSFORM: return String(*_data._transform);
        case COLOR: {
            const Color& c = *_get<Color>();
            return String::num(c.r) + "," + String::num(c.g) + "," + String::num(c.b) + "," + String::num(c.a);
        }
        case NODE_PATH: return String(*_get<NodePath>());
        case OBJECT: {
            if (_obj().tracker) {
                Object* obj = _obj().tracker->instance.load();
                if (!obj) return "[Deleted Object]";
                return obj->to_string();
            }
            if (_obj().ref.is_null()) return "[Object:null]";
            return static_cast<Object*>(_obj().ref.get())->to_string();
        }
        case DICTIONARY: {
            const Dictionary& d = *_get<Dictionary>();
            if (p_stack.find(d.id())) return "{...}";
            p_stack.push_back(d.id());

            List<Variant> keys;
            d.get_key_list(&keys);
            Vector<VariantStrPair> pairs;
            for (List<Variant>::Element* E = keys.front(); E; E = E->next()) {
                VariantStrPair sp;
                sp.key = E->get().stringify(p_stack);
                sp.value = d[E->get()].stringify(p_stack);
                pairs.push_back(sp);
            }
            pairs.sort();
            String str("{");
            for (int i = 0; i < pairs.size(); i++) {
                if (i > 0) str += ", ";
                str += pairs[i].key + ":" + pairs[i].value;
            }
            str += "}";
            p_stack.erase(d.id());
            return str;
        }
        case ARRAY: {
            const Array& arr = *_get<Array>();
            if (p_stack.find(arr.id())) return "[...]";
            p_stack.push_back(arr.id());
            String str = stringify_list(arr, p_stack);
            p_stack.erase(arr.id());
            return str;
        }
        case POOL_BYTE_ARRAY: return stringify_list(*_get<PoolByteArray>(), p_stack);
        case POOL_INT_ARRAY: return stringify_list(*_get<PoolIntArray>(), p_stack);
        case POOL_REAL_ARRAY: return stringify_list(*_get<PoolRealArray>(), p_stack);
        case POOL_STRING_ARRAY: return stringify_list(*_get<PoolStringArray>(), p_stack);
        case POOL_VECTOR2_ARRAY: return stringify_list(*_get<PoolVector2Array>(), p_stack);
        case POOL_VECTOR3_ARRAY: return stringify_list(*_get<PoolVector3Array>(), p_stack);
        case POOL_COLOR_ARRAY: return stringify_list(*_get<PoolColorArray>(), p_stack);
        default: return "[" + get_type_name(type) + "]";
    }
}

Variant::operator String() const {
    List<const void*> stack;
    return stringify(stack);
}

String vformat(const String& p_text, const Variant& p1, const Variant& p2, const Variant& p3, const Variant& p4,
               const Variant& p5) {
    const Variant* values[5] = {&p1, &p2, &p3, &p4, &p5};
    Array args;
    for (const Variant* v : values) {
        if (v->get_type() == Variant::NIL) break; // a Nil hides every value after it
        args.push_back(*v);
    }
    bool error = false;
    String fmt = p_text.sprintf(args, &error);
    ERR_FAIL_COND_V_MSG(error, String(), fmt);
    return fmt;
}
