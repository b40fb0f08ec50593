#include "core/variant_writer.h"

#include <cmath>
#include <cstdio>

#include "core/object.h"
#include "core/variant_payload.h"

namespace {

// Whether the reader of the text syntax gives back exactly the value.
bool reads_back(const char* p_text, double p_value, bool p_single) {
    const double back = String::to_double(p_text);
    return p_single ? float(back) == float(p_value) : back == p_value;
}

String widen(const char* p_text) {
    return String(p_text);
}

// Hands each piece to the store function; the first failed store ends the
// write and its error is kept.
struct Writer {
    VariantWriter::StoreStringFunc store;
    void* ud;
    Error error = OK;

    void put(const String& p_text) {
        if (error == OK) error = store(ud, p_text);
    }
    void put(const char* p_text) { put(String(p_text)); }

    void reals(const float* p_values, int p_count) {
        for (int i = 0; i < p_count; i++) {
            if (i > 0) put(", ");
            put(VariantWriter::real_text(p_values[i], true));
        }
    }

    template <int N> void form(const char* p_name, const float (&p_values)[N]) {
        put(String(p_name) + "( ");
        reals(p_values, N);
        put(" )");
    }

    template <class T, class F> void pool(const char* p_name, const PoolVector<T>& p_pool, F p_elem) {
        put(String(p_name) + "( ");
        const int len = p_pool.size();
        typename PoolVector<T>::Read r = p_pool.read();
        for (int i = 0; i < len && error == OK; i++) {
            if (i > 0) put(", ");
            p_elem(r[i]);
        }
        put(" )");
    }

    void object(const Variant& p_value, int p_depth);
    void value(const Variant& p_value, int p_depth);
};

// Property lists are not part of the object model yet, so an object is
// written with its class and no stored properties.
void Writer::object(const Variant& p_value, int) {
    Object* obj = p_value.operator Object*();
    if (!obj) {
        put("null");
        return;
    }
    put("Object(" + obj->get_class() + ",");
    put(")\n");
}

void Writer::value(const Variant& p_value, int p_depth) {
    typedef Variant V;
    const V::Type t = p_value.get_type();
    if ((t == V::ARRAY || t == V::DICTIONARY || t == V::OBJECT) &&
        p_depth >= VariantWriter::MAX_NESTING_DEPTH) {
        put("null");
        return;
    }
    switch (t) {
    case V::NIL:
        put("null");
        return;
    case V::BOOL:
        put(bool(p_value) ? "true" : "false");
        return;
    case V::INT:
        put(itos(int64_t(p_value)));
        return;
    case V::REAL: {
        String s = VariantWriter::real_text(double(p_value), false);
        if (s != "inf" && s != "inf_neg" && s != "nan" && s.find(".") < 0 && s.find("e") < 0) s += ".0";
        put(s);
        return;
    }
    case V::STRING:
        put("\"" + VariantPayload::get<String>(p_value).c_escape_multiline() + "\"");
        return;
    case V::VECTOR2: {
        const Vector2& v = VariantPayload::get<Vector2>(p_value);
        form("Vector2", {v.x, v.y});
        return;
    }
    case V::RECT2: {
        const Rect2& r = VariantPayload::get<Rect2>(p_value);
        form("Rect2", {r.position.x, r.position.y, r.size.x, r.size.y});
        return;
    }
    case V::VECTOR3: {
        const Vector3& v = VariantPayload::get<Vector3>(p_value);
        form("Vector3", {v.x, v.y, v.z});
        return;
    }
    case V::TRANSFORM2D: {
        const Transform2D& m = VariantPayload::transform2d(p_value);
        form("Transform2D", {m.elements[0].x, m.elements[0].y, m.elements[1].x, m.elements[1].y,
                             m.elements[2].x, m.elements[2].y});
        return;
    }
    case V::PLANE: {
        const Plane& p = VariantPayload::get<Plane>(p_value);
        form("Plane", {p.normal.x, p.normal.y, p.normal.z, p.d});
        return;
    }
    case V::QUAT: {
        const Quat& q = VariantPayload::get<Quat>(p_value);
        form("Quat", {q.x, q.y, q.z, q.w});
        return;
    }
    case V::AABB: {
        const ::AABB& b = VariantPayload::aabb(p_value);
        form("AABB", {b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z});
        return;
    }
    case V::BASIS: {
        const Basis& b = VariantPayload::basis(p_value);
        float e[9];
        for (int i = 0; i < 9; i++) e[i] = b.elements[i / 3][i % 3];
        form("Basis", e);
        return;
    }
    case V::TRANSFORM: {
        const Transform& t3 = VariantPayload::transform(p_value);
        float e[12];
        for (int i = 0; i < 9; i++) e[i] = t3.basis.elements[i / 3][i % 3];
        e[9] = t3.origin.x;
        e[10] = t3.origin.y;
        e[11] = t3.origin.z;
        form("Transform", e);
        return;
    }
    case V::COLOR: {
        const Color& c = VariantPayload::get<Color>(p_value);
        form("Color", {c.r, c.g, c.b, c.a});
        return;
    }
    case V::NODE_PATH:
        put("NodePath(\"" + String(p_value).c_escape() + "\")");
        return;
    case V::OBJECT:
        object(p_value, p_depth);
        return;
    case V::DICTIONARY: {
        const Dictionary& d = VariantPayload::get<Dictionary>(p_value);
        List<Variant> keys;
        d.get_key_list(&keys);
        keys.sort();
        put("{\n");
        for (List<Variant>::Element* E = keys.front(); E && error == OK; E = E->next()) {
            value(E->get(), p_depth + 1);
            put(": ");
            value(d[E->get()], p_depth + 1);
            put(E->next() ? ",\n" : "\n");
        }
        put("}");
        return;
    }
    case V::ARRAY: {
        const Array& a = VariantPayload::get<Array>(p_value);
        put("[ ");
        const int len = a.size();
        for (int i = 0; i < len && error == OK; i++) {
            if (i > 0) put(", ");
            value(a[i], p_depth + 1);
        }
        put(" ]");
        return;
    }
    case V::POOL_BYTE_ARRAY:
        pool("PoolByteArray", VariantPayload::get<PoolByteArray>(p_value),
             [this](uint8_t b) { put(itos(b)); });
        return;
    case V::POOL_INT_ARRAY:
        pool("PoolIntArray", VariantPayload::get<PoolIntArray>(p_value), [this](int i) { put(itos(i)); });
        return;
    case V::POOL_REAL_ARRAY:
        pool("PoolRealArray", VariantPayload::get<PoolRealArray>(p_value),
             [this](float f) { put(VariantWriter::real_text(f, true)); });
        return;
    case V::POOL_STRING_ARRAY:
        pool("PoolStringArray", VariantPayload::get<PoolStringArray>(p_value),
             [this](const String& s) { put("\"" + s.c_escape() + "\""); });
        return;
    case V::POOL_VECTOR2_ARRAY:
        pool("PoolVector2Array", VariantPayload::get<PoolVector2Array>(p_value),
             [this](const Vector2& v) { reals(&v.x, 2); });
        return;
    case V::POOL_VECTOR3_ARRAY:
        pool("PoolVector3Array", VariantPayload::get<PoolVector3Array>(p_value), [this](const Vector3& v) {
            const float c[3] = {v.x, v.y, v.z};
            reals(c, 3);
        });
        return;
    case V::POOL_COLOR_ARRAY:
        pool("PoolColorArray", VariantPayload::get<PoolColorArray>(p_value), [this](const Color& c) {
            const float ch[4] = {c.r, c.g, c.b, c.a};
            reals(ch, 4);
        });
        return;
    default:
        return; // RID and unknown tags write nothing
    }
}

// Appends with doubling capacity, so writing a large value stays linear.
struct StringSink {
    String text;
    int length = 0;

    void append(const String& p_piece) {
        const int n = p_piece.length();
        if (n == 0) return;
        if (length + n + 1 > text.size()) {
            const int grown = MAX(text.size() * 2, length + n + 1);
            if (text.resize(MAX(grown, 64)) != OK) return;
        }
        CharType* w = text.ptrw();
        const CharType* src = p_piece.c_str();
        for (int i = 0; i < n; i++) w[length + i] = src[i];
        length += n;
    }

    String finish() {
        if (length == 0) return String();
        text.resize(length + 1);
        text.ptrw()[length] = 0;
        return text;
    }
};

Error store_to_sink(void* p_ud, const String& p_string) {
    static_cast<StringSink*>(p_ud)->append(p_string);
    return OK;
}

} // namespace

String VariantWriter::real_text(double p_value, bool p_single) {
    if (p_value == 0.0) return "0";
    if (std::isnan(p_value)) return "nan";
    if (std::isinf(p_value)) return p_value > 0 ? "inf" : "inf_neg";
    char buf[64];
    snprintf(buf, sizeof(buf), "%lg", p_value);
    if (reads_back(buf, p_value, p_single)) return widen(buf);
    // Up to 17 significant digits: enough for any double.
    constexpr int MAX_DIGITS = 17;
    for (int digits = 7; digits <= MAX_DIGITS; digits++) {
        snprintf(buf, sizeof(buf), "%.*lg", digits, p_value);
        if (reads_back(buf, p_value, p_single)) break;
    }
    return widen(buf);
}

Error VariantWriter::write(const Variant& p_variant, StoreStringFunc p_store_string_func,
                           void* p_store_string_ud) {
    Writer w{p_store_string_func, p_store_string_ud};
    w.value(p_variant, 0);
    return w.error;
}

Error VariantWriter::write_to_string(const Variant& p_variant, String& r_string) {
    StringSink sink;
    Error err = write(p_variant, store_to_sink, &sink);
    r_string = sink.finish();
    return err;
}
