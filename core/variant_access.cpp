// Reading and writing one member of a value: by an index, a member name held
// as a String, a dictionary key or an object's key (get/set), or by an
// interned name (get_named/set_named); and listing the named members of a
// value's type. Nothing here prints: a failure is the validity flag and a Nil
// read, and a refused write changes nothing.

#include <cmath>

#include "core/core_string_names.h"
#include "core/object.h"
#include "core/variant_payload.h"

namespace {

typedef Variant V;

enum Member {
    M_X,
    M_Y,
    M_Z,
    M_W,
    M_R,
    M_G,
    M_B,
    M_A,
    M_POSITION,
    M_SIZE,
    M_END,
    M_BASIS,
    M_ORIGIN,
    M_NORMAL,
    M_D,
    M_H,
    M_S,
    M_V,
    M_R8,
    M_G8,
    M_B8,
    M_A8,
    M_COUNT,
    M_NONE = M_COUNT
};

const char* const member_text[M_COUNT] = {"x",        "y",    "z",   "w",     "r",      "g",      "b", "a",
                                          "position", "size", "end", "basis", "origin", "normal", "d", "h",
                                          "s",        "v",    "r8",  "g8",    "b8",     "a8"};

Member member_of_text(const String& p_key) {
    for (int i = 0; i < M_COUNT; i++) {
        if (p_key == member_text[i]) return Member(i);
    }
    return M_NONE;
}

Member member_of_name(const StringName& p_name) {
    const CoreStringNames* n = CoreStringNames::get_singleton();
    if (!n) return M_NONE;
    const StringName* names[M_COUNT] = {&n->x,      &n->y,      &n->z,        &n->w,    &n->r,   &n->g,
                                        &n->b,      &n->a,      &n->position, &n->size, &n->end, &n->basis,
                                        &n->origin, &n->normal, &n->d,        &n->h,    &n->s,   &n->v,
                                        &n->r8,     &n->g8,     &n->b8,       &n->a8};
    for (int i = 0; i < M_COUNT; i++) {
        if (p_name == *names[i]) return Member(i);
    }
    return M_NONE;
}

bool is_number(const V& p_v) {
    return p_v.get_type() == V::INT || p_v.get_type() == V::REAL;
}

template <class T> const T& P(const V& p_v) {
    return VariantPayload::get<T>(p_v);
}
template <class T> T& W(V& p_v) {
    return VariantPayload::get<T>(p_v);
}

// A component index 0..2 for x, y, z (and w for 3), or -1.
int axis_of(Member p_m, int p_count) {
    const int i = int(p_m) - int(M_X);
    return (i >= 0 && i < p_count) ? i : -1;
}

int channel_of(Member p_m, Member p_first) {
    const int i = int(p_m) - int(p_first);
    return (i >= 0 && i < 4) ? i : -1;
}

// --- Members ---------------------------------------------------------------------------

bool read_member(const V& p_v, Member p_m, V& r_out) {
    int i;
    switch (p_v.get_type()) {
    case V::VECTOR2:
        if ((i = axis_of(p_m, 2)) < 0) return false;
        r_out = P<Vector2>(p_v)[i];
        return true;
    case V::RECT2: {
        const Rect2& r = P<Rect2>(p_v);
        if (p_m == M_POSITION)
            r_out = r.position;
        else if (p_m == M_SIZE)
            r_out = r.size;
        else if (p_m == M_END)
            r_out = r.get_end();
        else
            return false;
        return true;
    }
    case V::VECTOR3:
        if ((i = axis_of(p_m, 3)) < 0) return false;
        r_out = P<Vector3>(p_v)[i];
        return true;
    case V::TRANSFORM2D:
        if (p_m == M_ORIGIN)
            i = 2;
        else if ((i = axis_of(p_m, 2)) < 0)
            return false;
        r_out = VariantPayload::transform2d(p_v).elements[i];
        return true;
    case V::PLANE: {
        const Plane& pl = P<Plane>(p_v);
        if (p_m == M_NORMAL)
            r_out = pl.normal;
        else if (p_m == M_D)
            r_out = pl.d;
        else if ((i = axis_of(p_m, 3)) >= 0)
            r_out = pl.normal[i];
        else
            return false;
        return true;
    }
    case V::QUAT:
        if ((i = axis_of(p_m, 4)) < 0) return false;
        r_out = P<Quat>(p_v)[i];
        return true;
    case V::AABB: {
        const ::AABB& b = VariantPayload::aabb(p_v);
        if (p_m == M_POSITION)
            r_out = b.position;
        else if (p_m == M_SIZE)
            r_out = b.size;
        else if (p_m == M_END)
            r_out = b.get_end();
        else
            return false;
        return true;
    }
    case V::BASIS:
        if ((i = axis_of(p_m, 3)) < 0) return false;
        r_out = VariantPayload::basis(p_v).get_axis(i);
        return true;
    case V::TRANSFORM:
        if (p_m == M_BASIS)
            r_out = VariantPayload::transform(p_v).basis;
        else if (p_m == M_ORIGIN)
            r_out = VariantPayload::transform(p_v).origin;
        else
            return false;
        return true;
    case V::COLOR: {
        const Color& c = P<Color>(p_v);
        if ((i = channel_of(p_m, M_R)) >= 0)
            r_out = c[i];
        else if (p_m == M_H)
            r_out = c.get_h();
        else if (p_m == M_S)
            r_out = c.get_s();
        else if (p_m == M_V)
            r_out = c.get_v();
        else if ((i = channel_of(p_m, M_R8)) >= 0)
            r_out = int64_t(std::round(double(c[i]) * 255.0));
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

// `named` selects the interned-name path, whose value checks are stricter
// for the plane's d and whose 8-bit channels divide in double precision.
bool write_member(V& p_v, Member p_m, const V& p_value, bool p_named) {
    const V::Type vt = p_value.get_type();
    const bool number = is_number(p_value);
    int i;
    switch (p_v.get_type()) {
    case V::VECTOR2:
        if (!number || (i = axis_of(p_m, 2)) < 0) return false;
        W<Vector2>(p_v)[i] = float(p_value);
        return true;
    case V::RECT2: {
        if (vt != V::VECTOR2) return false;
        Rect2& r = W<Rect2>(p_v);
        if (p_m == M_POSITION)
            r.position = P<Vector2>(p_value);
        else if (p_m == M_SIZE)
            r.size = P<Vector2>(p_value);
        else if (p_m == M_END)
            r.size = P<Vector2>(p_value) - r.position;
        else
            return false;
        return true;
    }
    case V::VECTOR3:
        if (!number || (i = axis_of(p_m, 3)) < 0) return false;
        W<Vector3>(p_v)[i] = float(p_value);
        return true;
    case V::TRANSFORM2D:
        if (vt != V::VECTOR2) return false;
        if (p_m == M_ORIGIN)
            i = 2;
        else if ((i = axis_of(p_m, 2)) < 0)
            return false;
        VariantPayload::transform2d(p_v).elements[i] = P<Vector2>(p_value);
        return true;
    case V::PLANE: {
        Plane& pl = W<Plane>(p_v);
        if (p_m == M_NORMAL) {
            if (vt != V::VECTOR3) return false;
            pl.normal = P<Vector3>(p_value);
        } else if (p_m == M_D) {
            if (p_named && !number) return false;
            pl.d = float(p_value);
        } else if ((i = axis_of(p_m, 3)) >= 0) {
            if (!number) return false;
            pl.normal[i] = float(p_value);
        } else {
            return false;
        }
        return true;
    }
    case V::QUAT: {
        if (!number || (i = axis_of(p_m, 4)) < 0) return false;
        Quat& q = W<Quat>(p_v);
        float* const components[4] = {&q.x, &q.y, &q.z, &q.w};
        *components[i] = float(p_value);
        return true;
    }
    case V::AABB: {
        if (vt != V::VECTOR3) return false;
        ::AABB& b = VariantPayload::aabb(p_v);
        if (p_m == M_POSITION)
            b.position = P<Vector3>(p_value);
        else if (p_m == M_SIZE)
            b.size = P<Vector3>(p_value);
        else if (p_m == M_END)
            b.size = P<Vector3>(p_value) - b.position;
        else
            return false;
        return true;
    }
    case V::BASIS:
        if (vt != V::VECTOR3 || (i = axis_of(p_m, 3)) < 0) return false;
        VariantPayload::basis(p_v).set_axis(i, P<Vector3>(p_value));
        return true;
    case V::TRANSFORM:
        if (p_m == M_BASIS && vt == V::BASIS)
            VariantPayload::transform(p_v).basis = VariantPayload::basis(p_value);
        else if (p_m == M_ORIGIN && vt == V::VECTOR3)
            VariantPayload::transform(p_v).origin = P<Vector3>(p_value);
        else
            return false;
        return true;
    case V::COLOR: {
        if (!number) return false;
        Color& c = W<Color>(p_v);
        const float h = c.get_h(), s = c.get_s(), v = c.get_v();
        if ((i = channel_of(p_m, M_R)) >= 0)
            c[i] = float(p_value);
        else if (p_m == M_H)
            c.set_hsv(float(p_value), s, v, c.a);
        else if (p_m == M_S)
            c.set_hsv(h, float(p_value), v, c.a);
        else if (p_m == M_V)
            c.set_hsv(h, s, float(p_value), c.a);
        else if ((i = channel_of(p_m, M_R8)) >= 0)
            c[i] = p_named ? float(double(p_value) / 255.0) : float(p_value) / 255.0f;
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

bool has_members(V::Type p_type) {
    switch (p_type) {
    case V::VECTOR2:
    case V::RECT2:
    case V::VECTOR3:
    case V::TRANSFORM2D:
    case V::PLANE:
    case V::QUAT:
    case V::AABB:
    case V::BASIS:
    case V::TRANSFORM:
    case V::COLOR:
        return true;
    default:
        return false;
    }
}

// --- Index keys -----------------------------------------------------------------------------

// The index for a key of an indexable value: the count added once to a
// negative index, then it must lie in 0..count-1. -1 when refused.
int index_of(const V& p_key, int p_count, bool p_int_only) {
    const V::Type kt = p_key.get_type();
    if (kt != V::INT && (p_int_only || kt != V::REAL)) return -1;
    int64_t idx = int64_t(p_key);
    if (idx < 0) idx += p_count;
    if (idx < 0 || idx >= p_count) return -1;
    return int(idx);
}

template <class T> bool pool_read(const V& p_v, const V& p_key, V& r_out) {
    const PoolVector<T>& pool = P<PoolVector<T>>(p_v);
    const int idx = index_of(p_key, pool.size(), false);
    if (idx < 0) return false;
    r_out = pool.get(idx);
    return true;
}

template <class T, class Convert> bool pool_write(V& p_v, const V& p_key, Convert p_convert) {
    PoolVector<T>& pool = W<PoolVector<T>>(p_v);
    const int idx = index_of(p_key, pool.size(), false);
    if (idx < 0) return false;
    pool.set(idx, p_convert());
    return true;
}

bool read_index(const V& p_v, const V& p_key, V& r_out) {
    int i;
    switch (p_v.get_type()) {
    case V::STRING: {
        const String& s = P<String>(p_v);
        if ((i = index_of(p_key, s.length(), false)) < 0) return false;
        r_out = s.substr(i, 1);
        return true;
    }
    case V::VECTOR2:
        if ((i = index_of(p_key, 2, false)) < 0) return false;
        r_out = P<Vector2>(p_v)[i];
        return true;
    case V::VECTOR3:
        if ((i = index_of(p_key, 3, false)) < 0) return false;
        r_out = P<Vector3>(p_v)[i];
        return true;
    case V::TRANSFORM2D:
        if ((i = index_of(p_key, 3, false)) < 0) return false;
        r_out = VariantPayload::transform2d(p_v).elements[i];
        return true;
    case V::BASIS:
        if ((i = index_of(p_key, 3, false)) < 0) return false;
        r_out = VariantPayload::basis(p_v).get_axis(i);
        return true;
    case V::TRANSFORM: {
        if ((i = index_of(p_key, 4, false)) < 0) return false;
        const Transform& t = VariantPayload::transform(p_v);
        r_out = i == 3 ? t.origin : t.basis.get_axis(i);
        return true;
    }
    case V::COLOR:
        if ((i = index_of(p_key, 4, true)) < 0) return false;
        r_out = P<Color>(p_v)[i];
        return true;
    case V::ARRAY: {
        const Array& arr = P<Array>(p_v);
        if ((i = index_of(p_key, arr.size(), false)) < 0) return false;
        r_out = arr.get(i);
        return true;
    }
    case V::POOL_BYTE_ARRAY:
        return pool_read<uint8_t>(p_v, p_key, r_out);
    case V::POOL_INT_ARRAY:
        return pool_read<int>(p_v, p_key, r_out);
    case V::POOL_REAL_ARRAY:
        return pool_read<float>(p_v, p_key, r_out);
    case V::POOL_STRING_ARRAY:
        return pool_read<String>(p_v, p_key, r_out);
    case V::POOL_VECTOR2_ARRAY:
        return pool_read<Vector2>(p_v, p_key, r_out);
    case V::POOL_VECTOR3_ARRAY:
        return pool_read<Vector3>(p_v, p_key, r_out);
    case V::POOL_COLOR_ARRAY:
        return pool_read<Color>(p_v, p_key, r_out);
    default:
        return false;
    }
}

bool write_string_char(V& p_v, const V& p_key, const V& p_value) {
    const String& s = P<String>(p_v);
    const int i = index_of(p_key, s.length(), false);
    if (i < 0) return false;
    String inserted;
    if (is_number(p_value))
        inserted = String::chr(wchar_t(p_value));
    else if (p_value.get_type() == V::STRING)
        inserted = P<String>(p_value);
    else
        return false;
    String result = s.substr(0, i) + inserted + s.substr(i + 1, s.length());
    W<String>(p_v) = result;
    return true;
}

bool write_index(V& p_v, const V& p_key, const V& p_value) {
    const V::Type vt = p_value.get_type();
    const bool number = is_number(p_value);
    int i;
    switch (p_v.get_type()) {
    case V::STRING:
        return write_string_char(p_v, p_key, p_value);
    case V::VECTOR2:
        if (!number || (i = index_of(p_key, 2, false)) < 0) return false;
        W<Vector2>(p_v)[i] = float(p_value);
        return true;
    case V::VECTOR3:
        if (!number || (i = index_of(p_key, 3, false)) < 0) return false;
        W<Vector3>(p_v)[i] = float(p_value);
        return true;
    case V::TRANSFORM2D:
        if (vt != V::VECTOR2 || (i = index_of(p_key, 3, false)) < 0) return false;
        VariantPayload::transform2d(p_v).elements[i] = P<Vector2>(p_value);
        return true;
    case V::BASIS:
        if (vt != V::VECTOR3 || (i = index_of(p_key, 3, false)) < 0) return false;
        VariantPayload::basis(p_v).set_axis(i, P<Vector3>(p_value));
        return true;
    case V::TRANSFORM: {
        if (vt != V::VECTOR3 || (i = index_of(p_key, 4, false)) < 0) return false;
        Transform& t = VariantPayload::transform(p_v);
        if (i == 3)
            t.origin = P<Vector3>(p_value);
        else
            t.basis.set_axis(i, P<Vector3>(p_value));
        return true;
    }
    case V::COLOR:
        if (!number || (i = index_of(p_key, 4, true)) < 0) return false;
        W<Color>(p_v)[i] = float(p_value);
        return true;
    case V::ARRAY: {
        Array& arr = W<Array>(p_v);
        if ((i = index_of(p_key, arr.size(), false)) < 0) return false;
        arr.set(i, p_value);
        return true;
    }
    case V::POOL_BYTE_ARRAY:
        return number && pool_write<uint8_t>(p_v, p_key, [&] { return uint8_t(p_value); });
    case V::POOL_INT_ARRAY:
        return number && pool_write<int>(p_v, p_key, [&] { return int(p_value); });
    case V::POOL_REAL_ARRAY:
        return number && pool_write<float>(p_v, p_key, [&] { return float(p_value); });
    case V::POOL_STRING_ARRAY:
        return vt == V::STRING && pool_write<String>(p_v, p_key, [&] { return P<String>(p_value); });
    case V::POOL_VECTOR2_ARRAY:
        return vt == V::VECTOR2 && pool_write<Vector2>(p_v, p_key, [&] { return P<Vector2>(p_value); });
    case V::POOL_VECTOR3_ARRAY:
        return vt == V::VECTOR3 && pool_write<Vector3>(p_v, p_key, [&] { return P<Vector3>(p_value); });
    case V::POOL_COLOR_ARRAY:
        return vt == V::COLOR && pool_write<Color>(p_v, p_key, [&] { return P<Color>(p_value); });
    default:
        return false;
    }
}

} // namespace

Variant Variant::get(const Variant& p_key, bool* r_valid) const {
    if (r_valid) *r_valid = false;
    Variant out;
    bool ok = false;
    if (type == OBJECT) {
        Object* obj = operator Object*();
        if (!obj) return Variant();
        if (p_key.type == STRING) return obj->get(p_key.operator StringName(), r_valid);
        return obj->getvar(p_key, r_valid);
    }
    if (type == DICTIONARY) {
        const Variant* found = VariantPayload::get<Dictionary>(*this).getptr(p_key);
        if (!found) return Variant();
        out = *found;
        ok = true;
    } else if (p_key.type == STRING && has_members(type)) {
        ok = read_member(*this, member_of_text(VariantPayload::get<String>(p_key)), out);
    } else {
        ok = read_index(*this, p_key, out);
    }
    if (!ok) return Variant();
    if (r_valid) *r_valid = true;
    return out;
}

void Variant::set(const Variant& p_key, const Variant& p_value, bool* r_valid) {
    if (r_valid) *r_valid = false;
    bool ok;
    if (type == OBJECT) {
        Object* obj = operator Object*();
        if (!obj) return;
        if (p_key.type == STRING)
            obj->set(p_key.operator StringName(), p_value, r_valid);
        else
            obj->setvar(p_key, p_value, r_valid);
        return;
    }
    if (type == DICTIONARY) {
        VariantPayload::get<Dictionary>(*this)[p_key] = p_value;
        ok = true;
    } else if (p_key.type == STRING && has_members(type)) {
        ok = write_member(*this, member_of_text(VariantPayload::get<String>(p_key)), p_value, false);
    } else {
        ok = write_index(*this, p_key, p_value);
    }
    if (ok && r_valid) *r_valid = true;
}

Variant Variant::get_named(const StringName& p_name, bool* r_valid) const {
    if (r_valid) *r_valid = true;
    if (type == OBJECT) {
        Object* obj = operator Object*();
        if (!obj) {
            if (r_valid) *r_valid = false;
            return Variant();
        }
        return obj->get(p_name, r_valid);
    }
    if (!has_members(type)) return get(Variant(String(p_name)), r_valid);
    Variant out;
    if (!read_member(*this, member_of_name(p_name), out)) {
        if (r_valid) *r_valid = false;
        return Variant();
    }
    return out;
}

void Variant::set_named(const StringName& p_name, const Variant& p_value, bool* r_valid) {
    bool valid = false;
    if (type == OBJECT) {
        Object* obj = operator Object*();
        if (obj) obj->set(p_name, p_value, &valid);
    } else if (!has_members(type)) {
        set(Variant(String(p_name)), p_value, &valid);
    } else {
        valid = write_member(*this, member_of_name(p_name), p_value, true);
    }
    if (r_valid) *r_valid = valid;
}

namespace {

struct MemberEntry {
    const char* name;
    Variant::Type type;
};

// The members of one type in the order they are listed.
template <int N> void list_members(List<PropertyInfo>* p_list, const MemberEntry (&p_entries)[N]) {
    for (const MemberEntry& e : p_entries) p_list->push_back(PropertyInfo(e.type, e.name));
}

} // namespace

void Variant::get_property_list(List<PropertyInfo>* p_list) const {
    switch (type) {
    case VECTOR2:
        list_members(p_list, {{"x", REAL}, {"y", REAL}});
        return;
    case RECT2:
        list_members(p_list, {{"position", VECTOR2}, {"size", VECTOR2}, {"end", VECTOR2}});
        return;
    case VECTOR3:
        list_members(p_list, {{"x", REAL}, {"y", REAL}, {"z", REAL}});
        return;
    case TRANSFORM2D:
        list_members(p_list, {{"x", VECTOR2}, {"y", VECTOR2}, {"origin", VECTOR2}});
        return;
    case PLANE:
        list_members(p_list, {{"normal", VECTOR3}, {"x", REAL}, {"y", REAL}, {"z", REAL}, {"d", REAL}});
        return;
    case QUAT:
        list_members(p_list, {{"x", REAL}, {"y", REAL}, {"z", REAL}, {"w", REAL}});
        return;
    case AABB:
        list_members(p_list, {{"position", VECTOR3}, {"size", VECTOR3}, {"end", VECTOR3}});
        return;
    case BASIS:
        list_members(p_list, {{"x", VECTOR3}, {"y", VECTOR3}, {"z", VECTOR3}});
        return;
    case TRANSFORM:
        list_members(p_list, {{"basis", BASIS}, {"origin", VECTOR3}});
        return;
    case COLOR:
        list_members(p_list, {{"r", REAL},
                              {"g", REAL},
                              {"b", REAL},
                              {"a", REAL},
                              {"h", REAL},
                              {"s", REAL},
                              {"v", REAL},
                              {"r8", INT},
                              {"g8", INT},
                              {"b8", INT},
                              {"a8", INT}});
        return;
    case OBJECT: {
        const Object* obj = operator Object*();
        if (obj) obj->get_property_list(p_list, false);
        return;
    }
    case DICTIONARY: {
        List<Variant> keys;
        VariantPayload::get<Dictionary>(*this).get_key_list(&keys);
        for (const List<Variant>::Element* E = keys.front(); E; E = E->next()) {
            if (E->get().type == STRING) p_list->push_back(PropertyInfo(STRING, E->get()));
        }
        return;
    }
    default:
        return;
    }
}
