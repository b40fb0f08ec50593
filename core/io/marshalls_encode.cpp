// Writing the binary value encoding. One walk both measures and writes: with
// a null buffer every branch only adds its size, so measuring costs no
// allocation and encoding costs the caller's one buffer.

#include <climits>

#include "core/io/marshalls.h"
#include "core/object.h"
#include "core/property_info.h"

namespace {

// Zero bytes after a run of p_len bytes up to the next multiple of 4.
inline int marshall_pad_of(int64_t p_len) {
    return int((4 - (p_len & 3)) & 3);
}

struct EncodeCursor {
    uint8_t* buf; // null while measuring
    int64_t len = 0;

    void put32(uint32_t p_word) {
        if (buf) buf += encode_uint32(p_word, buf);
        len += 4;
    }
    void put64(uint64_t p_word) {
        if (buf) buf += encode_uint64(p_word, buf);
        len += 8;
    }
    void put_float(float p_value) {
        if (buf) buf += encode_float(p_value, buf);
        len += 4;
    }
    void put_reals(const real_t* p_values, int p_count) {
        for (int i = 0; i < p_count; i++) put_float(p_values[i]);
    }
    // Raw bytes, then zero padding to the next multiple of 4.
    void put_bytes_padded(const void* p_src, int64_t p_count) {
        int pad = marshall_pad_of(p_count);
        if (buf) {
            if (p_count) memcpy(buf, p_src, size_t(p_count));
            buf += p_count;
            for (int i = 0; i < pad; i++) *buf++ = 0;
        }
        len += p_count + pad;
    }
    void put_string(const String& p_string) {
        CharString utf8 = p_string.utf8();
        put32(uint32_t(utf8.length()));
        put_bytes_padded(utf8.get_data(), utf8.length());
    }
};

Error marshall_encode_value(const Variant& p_variant, EncodeCursor& c, bool p_full_objects, int p_depth);

Error marshall_encode_nested(const Variant& p_variant, EncodeCursor& c, bool p_full_objects, int p_depth) {
    EncodeCursor inner{c.buf};
    Error err = marshall_encode_value(p_variant, inner, p_full_objects, p_depth + 1);
    if (err != OK) return err;
    ERR_FAIL_COND_V(inner.len % 4, ERR_BUG);
    c.buf = inner.buf;
    c.len += inner.len;
    return OK;
}

void marshall_put_node_path(const NodePath& p_path, EncodeCursor& c) {
    int names = p_path.get_name_count();
    int subnames = p_path.get_subname_count();
    c.put32(uint32_t(names) | 0x80000000u);
    c.put32(uint32_t(subnames));
    c.put32(p_path.is_absolute() ? 1 : 0);
    // The padding after each name is written as zeros like every other
    // string record, so no stale memory reaches files or packets.
    for (int i = 0; i < names + subnames; i++) {
        c.put_string(i < names ? String(p_path.get_name(i)) : String(p_path.get_subname(i - names)));
    }
}

Error marshall_put_object(Object* p_object, EncodeCursor& c, bool p_full_objects, int p_depth) {
    if (!p_full_objects) {
        c.put64(p_object->get_instance_id());
        return OK;
    }
    c.put_string(p_object->get_class());
    List<PropertyInfo> props;
    p_object->get_property_list(&props);
    uint32_t count = 0;
    for (const List<PropertyInfo>::Element* e = props.front(); e; e = e->next()) {
        if (e->get().usage & PROPERTY_USAGE_STORAGE) count++;
    }
    c.put32(count);
    for (const List<PropertyInfo>::Element* e = props.front(); e; e = e->next()) {
        const PropertyInfo& p = e->get();
        if (!(p.usage & PROPERTY_USAGE_STORAGE)) continue;
        c.put_string(p.name);
        Error err = marshall_encode_nested(p_object->get(p.name), c, true, p_depth);
        if (err != OK) return err;
    }
    return OK;
}

template <class T> void marshall_put_pool_plain(const PoolVector<T>& p_array, EncodeCursor& c) {
    // Elements are float32/int32 words and the host is little-endian: the
    // in-memory layout already is the encoded layout.
    int count = p_array.size();
    c.put32(uint32_t(count));
    int64_t bytes = int64_t(count) * int64_t(sizeof(T));
    if (c.buf && count) {
        typename PoolVector<T>::Read r = p_array.read();
        memcpy(c.buf, r.ptr(), size_t(bytes));
        c.buf += bytes;
    }
    c.len += bytes;
}

void marshall_put_pool_strings(const PoolVector<String>& p_array, EncodeCursor& c) {
    int count = p_array.size();
    c.put32(uint32_t(count));
    typename PoolVector<String>::Read r = p_array.read();
    for (int i = 0; i < count; i++) {
        // Pool string elements carry their terminating zero in the record.
        CharString utf8 = r[i].utf8();
        c.put32(uint32_t(utf8.length() + 1));
        c.put_bytes_padded(utf8.get_data(), utf8.length() + 1);
    }
}

Error marshall_encode_value(const Variant& p_variant, EncodeCursor& c, bool p_full_objects, int p_depth) {
    ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY,
                        "Potential infinite recursion detected. Bailing.");

    uint32_t flags = 0;
    Object* object = nullptr;
    switch (p_variant.get_type()) {
    case Variant::INT: {
        int64_t v = p_variant;
        if (v < INT32_MIN || v > INT32_MAX) flags |= ENCODE_FLAG_64;
    } break;
    case Variant::REAL: {
        double d = p_variant;
        float f = float(d);
        if (double(f) != d) flags |= ENCODE_FLAG_64; // NaN too; infinities stay narrow
    } break;
    case Variant::OBJECT: {
        object = p_variant;
        if (!object) {
            // A value without a live object travels as Nil.
            c.put32(Variant::NIL);
            return OK;
        }
        if (!p_full_objects) flags |= ENCODE_FLAG_OBJECT_AS_ID;
    } break;
    default:
        break;
    }

    c.put32(uint32_t(p_variant.get_type()) | flags);

    switch (p_variant.get_type()) {
    case Variant::NIL:
    case Variant::RID:
        break;
    case Variant::BOOL:
        c.put32(bool(p_variant) ? 1 : 0);
        break;
    case Variant::INT: {
        int64_t v = p_variant;
        if (flags & ENCODE_FLAG_64)
            c.put64(uint64_t(v));
        else
            c.put32(uint32_t(int32_t(v)));
    } break;
    case Variant::REAL: {
        double d = p_variant;
        if (flags & ENCODE_FLAG_64) {
            uint64_t bits;
            memcpy(&bits, &d, 8);
            c.put64(bits);
        } else {
            c.put_float(float(d));
        }
    } break;
    case Variant::STRING:
        c.put_string(p_variant);
        break;
    case Variant::VECTOR2: {
        Vector2 v = p_variant;
        real_t parts[2] = {v.x, v.y};
        c.put_reals(parts, 2);
    } break;
    case Variant::RECT2: {
        Rect2 r = p_variant;
        real_t parts[4] = {r.position.x, r.position.y, r.size.x, r.size.y};
        c.put_reals(parts, 4);
    } break;
    case Variant::VECTOR3: {
        Vector3 v = p_variant;
        real_t parts[3] = {v.x, v.y, v.z};
        c.put_reals(parts, 3);
    } break;
    case Variant::TRANSFORM2D: {
        Transform2D t = p_variant;
        real_t parts[6] = {t.elements[0].x, t.elements[0].y, t.elements[1].x,
                           t.elements[1].y, t.elements[2].x, t.elements[2].y};
        c.put_reals(parts, 6);
    } break;
    case Variant::PLANE: {
        Plane p = p_variant;
        real_t parts[4] = {p.normal.x, p.normal.y, p.normal.z, p.d};
        c.put_reals(parts, 4);
    } break;
    case Variant::QUAT: {
        Quat q = p_variant;
        real_t parts[4] = {q.x, q.y, q.z, q.w};
        c.put_reals(parts, 4);
    } break;
    case Variant::AABB: {
        ::AABB a = p_variant;
        real_t parts[6] = {a.position.x, a.position.y, a.position.z, a.size.x, a.size.y, a.size.z};
        c.put_reals(parts, 6);
    } break;
    case Variant::BASIS:
    case Variant::TRANSFORM: {
        Transform t = p_variant.get_type() == Variant::BASIS ? Transform(Basis(p_variant), Vector3())
                                                             : Transform(p_variant);
        for (int i = 0; i < 3; i++) {
            real_t row[3] = {t.basis.elements[i].x, t.basis.elements[i].y, t.basis.elements[i].z};
            c.put_reals(row, 3);
        }
        if (p_variant.get_type() == Variant::TRANSFORM) {
            real_t origin[3] = {t.origin.x, t.origin.y, t.origin.z};
            c.put_reals(origin, 3);
        }
    } break;
    case Variant::COLOR: {
        Color col = p_variant;
        real_t parts[4] = {col.r, col.g, col.b, col.a};
        c.put_reals(parts, 4);
    } break;
    case Variant::NODE_PATH:
        marshall_put_node_path(p_variant, c);
        break;
    case Variant::OBJECT:
        return marshall_put_object(object, c, p_full_objects, p_depth);
    case Variant::DICTIONARY: {
        Dictionary d = p_variant;
        List<Variant> keys;
        d.get_key_list(&keys);
        c.put32(uint32_t(d.size()));
        for (const List<Variant>::Element* e = keys.front(); e; e = e->next()) {
            Error err = marshall_encode_nested(e->get(), c, p_full_objects, p_depth);
            if (err != OK) return err;
            const Variant* value = d.getptr(e->get());
            err = marshall_encode_nested(value ? *value : Variant(), c, p_full_objects, p_depth);
            if (err != OK) return err;
        }
    } break;
    case Variant::ARRAY: {
        Array a = p_variant;
        int count = a.size();
        c.put32(uint32_t(count));
        for (int i = 0; i < count; i++) {
            Error err = marshall_encode_nested(a[i], c, p_full_objects, p_depth);
            if (err != OK) return err;
        }
    } break;
    case Variant::POOL_BYTE_ARRAY: {
        PoolVector<uint8_t> bytes = p_variant;
        int count = bytes.size();
        c.put32(uint32_t(count));
        PoolVector<uint8_t>::Read r = bytes.read();
        c.put_bytes_padded(r.ptr(), count);
    } break;
    case Variant::POOL_INT_ARRAY:
        marshall_put_pool_plain(PoolVector<int>(p_variant), c);
        break;
    case Variant::POOL_REAL_ARRAY:
        marshall_put_pool_plain(PoolVector<float>(p_variant), c);
        break;
    case Variant::POOL_STRING_ARRAY:
        marshall_put_pool_strings(p_variant, c);
        break;
    case Variant::POOL_VECTOR2_ARRAY:
        marshall_put_pool_plain(PoolVector<Vector2>(p_variant), c);
        break;
    case Variant::POOL_VECTOR3_ARRAY:
        marshall_put_pool_plain(PoolVector<Vector3>(p_variant), c);
        break;
    case Variant::POOL_COLOR_ARRAY:
        marshall_put_pool_plain(PoolVector<Color>(p_variant), c);
        break;
    case Variant::VARIANT_MAX:
        ERR_FAIL_V(ERR_BUG);
    }
    return OK;
}

} // namespace

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Color) == 16,
              "pool arrays are copied as packed float32 words");

void _encode_string(const String& p_string, uint8_t*& r_cursor, int& r_len) {
    EncodeCursor c{r_cursor};
    c.put_string(p_string);
    r_cursor = c.buf;
    r_len += int(c.len);
}

Error encode_variant(const Variant& p_variant, uint8_t* r_buffer, int& r_len, bool p_full_objects,
                     int p_depth) {
    ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY,
                        "Potential infinite recursion detected. Bailing.");
    r_len = 0;
    EncodeCursor c{r_buffer};
    Error err = marshall_encode_value(p_variant, c, p_full_objects, p_depth);
    if (err != OK) return err;
    // The length is handed out as an int: a value this large cannot be described.
    ERR_FAIL_COND_V_MSG(c.len > INT_MAX, ERR_OUT_OF_MEMORY, "Encoded value is larger than 2 GiB.");
    r_len = int(c.len);
    return OK;
}
