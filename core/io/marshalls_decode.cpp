// Reading the binary value encoding. Input comes from files and the network,
// so every count is checked against the bytes that remain before anything is
// sized from it; arrays, dictionaries and string lists grow element by
// element, so a huge claimed count over a few bytes fails at the first
// missing element without reserving memory.

#include "core/class_db.h"
#include "core/io/marshalls.h"
#include "core/object.h"

namespace {

struct DecodeCursor {
    const uint8_t* buf;
    int left;     // bytes still available
    int used = 0; // bytes consumed, what *r_len reports

    bool has(int p_bytes) const { return left >= p_bytes; }
    void skip(int p_bytes) {
        buf += p_bytes;
        left -= p_bytes;
        used += p_bytes;
    }
    uint32_t take32() {
        uint32_t v = decode_uint32(buf);
        skip(4);
        return v;
    }
    uint64_t take64() {
        uint64_t v = decode_uint64(buf);
        skip(8);
        return v;
    }
    float take_float() {
        float v = decode_float(buf);
        skip(4);
        return v;
    }
    void take_reals(real_t* r_values, int p_count) {
        for (int i = 0; i < p_count; i++) r_values[i] = take_float();
    }
    Error take_string(String& r_string) {
        int consumed = 0;
        Error err = _decode_string(buf, left, &consumed, r_string);
        if (err == OK) used += consumed;
        return err;
    }
    // A nested value: consumes what it used, never more than remains.
    Error take_value(Variant& r_value, bool p_allow_objects, int p_depth) {
        int consumed = 0;
        Error err = decode_variant(r_value, buf, left, &consumed, p_allow_objects, p_depth + 1);
        if (err != OK) return err;
        // A pool byte array whose padding was cut off reports more than it
        // had: the rest of this container then finds nothing left.
        int step = consumed < left ? consumed : left;
        buf += step;
        left -= step;
        used += consumed;
        return OK;
    }
};

// The fixed payload sizes, checked before any read.
#define MARSHALL_NEED(m_bytes) ERR_FAIL_COND_V(!c.has(m_bytes), ERR_INVALID_DATA)

Error marshall_take_node_path(DecodeCursor& c, Variant& r_value) {
    MARSHALL_NEED(12);
    uint32_t names = c.take32();
    // The older plain-string form has bit 31 clear.
    ERR_FAIL_COND_V(!(names & 0x80000000u), ERR_INVALID_DATA);
    names &= 0x7FFFFFFFu;
    uint32_t subnames = c.take32();
    uint32_t flags = c.take32();
    if (flags & 2) subnames++; // older layout: a trailing property kept apart from the subnames
    Vector<StringName> name_list;
    Vector<StringName> subname_list;
    // Every record takes at least 4 bytes, so the counts end the loop at the input's end.
    for (uint64_t i = 0; i < uint64_t(names) + subnames; i++) {
        String part;
        Error err = c.take_string(part);
        if (err != OK) return err;
        if (i < names)
            name_list.push_back(StringName(part));
        else
            subname_list.push_back(StringName(part));
    }
    r_value = NodePath(name_list, subname_list, flags & 1);
    return OK;
}

Error marshall_take_full_object(DecodeCursor& c, Variant& r_value, bool p_allow_objects, int p_depth) {
    ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);
    String class_name;
    Error err = c.take_string(class_name);
    if (err != OK) return err;
    if (class_name.empty()) {
        r_value = Variant(static_cast<Object*>(nullptr));
        return OK;
    }
    Object* obj = ClassDB::instance(class_name);
    ERR_FAIL_COND_V_MSG(!obj, ERR_UNAVAILABLE, "Can't instance class '" + class_name + "'.");
    // Holding the object in a value from here on: a counted one is freed
    // with the value when a later property fails; a plain one is freed here.
    Variant held(obj);
    bool counted = held.is_ref();
    auto drop = [&](Error p_err) {
        if (!counted) memdelete(obj);
        return p_err;
    };
    if (!c.has(4)) return drop(ERR_INVALID_DATA);
    int32_t count = int32_t(c.take32());
    for (int32_t i = 0; i < count; i++) {
        String name;
        err = c.take_string(name);
        if (err != OK) return drop(err);
        Variant value;
        err = c.take_value(value, true, p_depth);
        if (err != OK) return drop(err);
        obj->set(StringName(name), value);
    }
    r_value = held;
    return OK;
}

Error marshall_take_object(DecodeCursor& c, uint32_t p_header, Variant& r_value, bool p_allow_objects,
                           int p_depth) {
    if (!(p_header & ENCODE_FLAG_OBJECT_AS_ID))
        return marshall_take_full_object(c, r_value, p_allow_objects, p_depth);
    MARSHALL_NEED(8);
    uint64_t id = c.take64();
    if (id == 0) {
        r_value = Variant(static_cast<Object*>(nullptr));
        return OK;
    }
    Ref<EncodedObjectAsID> stand_in;
    stand_in.instance();
    stand_in->set_object_id(id);
    r_value = stand_in;
    return OK;
}

Error marshall_take_dictionary(DecodeCursor& c, Variant& r_value, bool p_allow_objects, int p_depth) {
    MARSHALL_NEED(4);
    uint32_t count = c.take32() & 0x7FFFFFFFu;
    Dictionary d;
    for (uint32_t i = 0; i < count; i++) {
        Variant key, value;
        Error err = c.take_value(key, p_allow_objects, p_depth);
        ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
        err = c.take_value(value, p_allow_objects, p_depth);
        ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
        d[key] = value;
    }
    r_value = d;
    return OK;
}

Error marshall_take_array(DecodeCursor& c, Variant& r_value, bool p_allow_objects, int p_depth) {
    MARSHALL_NEED(4);
    uint32_t count = c.take32() & 0x7FFFFFFFu;
    Array a;
    for (uint32_t i = 0; i < count; i++) {
        Variant element;
        Error err = c.take_value(element, p_allow_objects, p_depth);
        ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
        a.push_back(element);
    }
    r_value = a;
    return OK;
}

Error marshall_take_bytes(DecodeCursor& c, Variant& r_value) {
    MARSHALL_NEED(4);
    int32_t count = int32_t(c.take32());
    ERR_FAIL_COND_V(count < 0 || count > c.left, ERR_INVALID_DATA);
    PoolVector<uint8_t> bytes;
    if (count) {
        ERR_FAIL_COND_V(bytes.resize(count) != OK, ERR_OUT_OF_MEMORY);
        PoolVector<uint8_t>::Write w = bytes.write();
        ERR_FAIL_COND_V(!w.ptr(), ERR_OUT_OF_MEMORY);
        memcpy(w.ptr(), c.buf, size_t(count));
    }
    // The padding counts as used even when the input ends before it.
    int pad = int((4 - (count & 3)) & 3);
    int present = pad < c.left - count ? pad : c.left - count;
    c.skip(count + present);
    c.used += pad - present;
    r_value = bytes;
    return OK;
}

// Fixed-size elements of p_words float32/int32 words each, stored as the
// host lays them out (little-endian).
template <class T> Error marshall_take_pool_plain(DecodeCursor& c, Variant& r_value) {
    MARSHALL_NEED(4);
    int32_t count = int32_t(c.take32());
    ERR_FAIL_COND_V(count < 0, ERR_INVALID_DATA);
    int64_t bytes = int64_t(count) * int64_t(sizeof(T));
    ERR_FAIL_COND_V(bytes > INT32_MAX || bytes > c.left, ERR_INVALID_DATA);
    PoolVector<T> array;
    if (count) {
        ERR_FAIL_COND_V(array.resize(count) != OK, ERR_OUT_OF_MEMORY);
        typename PoolVector<T>::Write w = array.write();
        ERR_FAIL_COND_V(!w.ptr(), ERR_OUT_OF_MEMORY);
        memcpy(static_cast<void*>(w.ptr()), c.buf, size_t(bytes));
    }
    c.skip(int(bytes));
    r_value = array;
    return OK;
}

Error marshall_take_pool_strings(DecodeCursor& c, Variant& r_value) {
    MARSHALL_NEED(4);
    int32_t count = int32_t(c.take32());
    PoolVector<String> strings;
    for (int32_t i = 0; i < count; i++) { // a negative count reads as empty
        String s;
        Error err = c.take_string(s);
        if (err != OK) return err;
        ERR_FAIL_COND_V(strings.push_back(s), ERR_OUT_OF_MEMORY);
    }
    r_value = strings;
    return OK;
}

Error marshall_take_math(DecodeCursor& c, Variant::Type p_type, Variant& r_value) {
    real_t v[12];
    switch (p_type) {
    case Variant::VECTOR2:
        MARSHALL_NEED(8);
        c.take_reals(v, 2);
        r_value = Vector2(v[0], v[1]);
        return OK;
    case Variant::RECT2:
        MARSHALL_NEED(16);
        c.take_reals(v, 4);
        r_value = Rect2(v[0], v[1], v[2], v[3]);
        return OK;
    case Variant::VECTOR3:
        MARSHALL_NEED(12);
        c.take_reals(v, 3);
        r_value = Vector3(v[0], v[1], v[2]);
        return OK;
    case Variant::TRANSFORM2D: {
        MARSHALL_NEED(24);
        c.take_reals(v, 6);
        Transform2D t;
        for (int i = 0; i < 3; i++) t.elements[i] = Vector2(v[i * 2], v[i * 2 + 1]);
        r_value = t;
        return OK;
    }
    case Variant::PLANE:
        MARSHALL_NEED(16);
        c.take_reals(v, 4);
        r_value = Plane(v[0], v[1], v[2], v[3]);
        return OK;
    case Variant::QUAT:
        MARSHALL_NEED(16);
        c.take_reals(v, 4);
        r_value = Quat(v[0], v[1], v[2], v[3]);
        return OK;
    case Variant::AABB:
        MARSHALL_NEED(24);
        c.take_reals(v, 6);
        r_value = ::AABB(Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5]));
        return OK;
    case Variant::BASIS:
    case Variant::TRANSFORM: {
        bool with_origin = p_type == Variant::TRANSFORM;
        MARSHALL_NEED(with_origin ? 48 : 36);
        c.take_reals(v, with_origin ? 12 : 9);
        Basis b(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
        if (with_origin)
            r_value = Transform(b, Vector3(v[9], v[10], v[11]));
        else
            r_value = b;
        return OK;
    }
    case Variant::COLOR:
        MARSHALL_NEED(16);
        c.take_reals(v, 4);
        r_value = Color(v[0], v[1], v[2], v[3]);
        return OK;
    default:
        ERR_FAIL_V(ERR_BUG);
    }
}

Error marshall_take_payload(DecodeCursor& c, uint32_t p_header, Variant& r_value, bool p_allow_objects,
                            int p_depth) {
    Variant::Type type = Variant::Type(p_header & ENCODE_TYPE_MASK);
    bool wide = p_header & ENCODE_FLAG_64;
    switch (type) {
    case Variant::NIL:
        r_value = Variant();
        return OK;
    case Variant::RID:
        r_value = ::RID();
        return OK;
    case Variant::BOOL:
        MARSHALL_NEED(4);
        r_value = c.take32() != 0;
        return OK;
    case Variant::INT:
        MARSHALL_NEED(wide ? 8 : 4);
        r_value = wide ? int64_t(c.take64()) : int64_t(int32_t(c.take32()));
        return OK;
    case Variant::REAL:
        MARSHALL_NEED(wide ? 8 : 4);
        if (wide) {
            uint64_t bits = c.take64();
            double d;
            memcpy(&d, &bits, 8);
            r_value = d;
        } else {
            r_value = double(c.take_float());
        }
        return OK;
    case Variant::STRING: {
        String s;
        Error err = c.take_string(s);
        if (err != OK) return err;
        r_value = s;
        return OK;
    }
    case Variant::NODE_PATH:
        return marshall_take_node_path(c, r_value);
    case Variant::OBJECT:
        return marshall_take_object(c, p_header, r_value, p_allow_objects, p_depth);
    case Variant::DICTIONARY:
        return marshall_take_dictionary(c, r_value, p_allow_objects, p_depth);
    case Variant::ARRAY:
        return marshall_take_array(c, r_value, p_allow_objects, p_depth);
    case Variant::POOL_BYTE_ARRAY:
        return marshall_take_bytes(c, r_value);
    case Variant::POOL_INT_ARRAY:
        return marshall_take_pool_plain<int>(c, r_value);
    case Variant::POOL_REAL_ARRAY:
        return marshall_take_pool_plain<float>(c, r_value);
    case Variant::POOL_STRING_ARRAY:
        return marshall_take_pool_strings(c, r_value);
    case Variant::POOL_VECTOR2_ARRAY:
        return marshall_take_pool_plain<Vector2>(c, r_value);
    case Variant::POOL_VECTOR3_ARRAY:
        return marshall_take_pool_plain<Vector3>(c, r_value);
    case Variant::POOL_COLOR_ARRAY:
        return marshall_take_pool_plain<Color>(c, r_value);
    default:
        return marshall_take_math(c, type, r_value);
    }
}

#undef MARSHALL_NEED

} // namespace

Error _decode_string(const uint8_t*& p_cursor, int& p_len, int* r_len, String& r_string) {
    ERR_FAIL_COND_V(p_len < 4, ERR_INVALID_DATA);
    int32_t n = int32_t(decode_uint32(p_cursor));
    ERR_FAIL_COND_V(n < 0, ERR_FILE_EOF);
    int64_t pad = (n % 4) ? 4 - n % 4 : 0;
    int64_t total = int64_t(n) + pad;
    ERR_FAIL_COND_V(total > INT32_MAX, ERR_FILE_EOF);
    ERR_FAIL_COND_V(total > int64_t(p_len) - 4, ERR_FILE_EOF);
    String text;
    ERR_FAIL_COND_V(text.parse_utf8(reinterpret_cast<const char*>(p_cursor + 4), n), ERR_INVALID_DATA);
    r_string = text;
    p_cursor += 4 + total;
    p_len -= int(4 + total);
    if (r_len) *r_len += int(4 + total);
    return OK;
}

Error decode_variant(Variant& r_variant, const uint8_t* p_buffer, int p_len, int* r_len, bool p_allow_objects,
                     int p_depth) {
    ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY,
                        "Variant is too deep. Bailing.");
    ERR_FAIL_COND_V(p_len < 4, ERR_INVALID_DATA);
    uint32_t header = decode_uint32(p_buffer);
    ERR_FAIL_COND_V((header & ENCODE_TYPE_MASK) >= uint32_t(Variant::VARIANT_MAX), ERR_INVALID_DATA);

    DecodeCursor c{p_buffer, p_len};
    c.skip(4);
    if (r_len) *r_len = 4;
    Variant value;
    Error err = marshall_take_payload(c, header, value, p_allow_objects, p_depth);
    if (r_len) *r_len = c.used;
    if (err != OK) return err;
    r_variant = value;
    return OK;
}
