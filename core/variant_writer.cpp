#include "core/variant_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/object.h"
#include "core/variant_payload.h"

namespace {

// Room for any real or integer text of this syntax.
constexpr int NUMBER_TEXT_SIZE = 64;
// Up to 17 significant digits: enough for any double.
constexpr int MAX_REAL_DIGITS = 17;

// Whether the reader of the text syntax gives back exactly the value.
bool reads_back(const char* p_text, double p_value, bool p_single) {
    const double back = String::to_double(p_text);
    return p_single ? float(back) == float(p_value) : back == p_value;
}

// C's "%.<digits>lg" text of the value, zero-terminated; returns its length.
int general_text(double p_value, int p_digits, char* r_buf) {
    const std::to_chars_result r =
        std::to_chars(r_buf, r_buf + NUMBER_TEXT_SIZE - 1, p_value, std::chars_format::general, p_digits);
    *r.ptr = 0;
    return int(r.ptr - r_buf);
}

// The fewest significant digits that some decimal text needs to read back
// as the value: no text with fewer digits can.
int shortest_digits(double p_value, bool p_single) {
    char buf[NUMBER_TEXT_SIZE];
    const std::to_chars_result r =
        p_single ? std::to_chars(buf, buf + sizeof(buf), float(p_value), std::chars_format::scientific)
                 : std::to_chars(buf, buf + sizeof(buf), p_value, std::chars_format::scientific);
    int digits = 0;
    for (const char* c = buf; c < r.ptr && *c != 'e'; c++) {
        if (*c >= '0' && *c <= '9') digits++;
    }
    return digits;
}

// Whether the value rounded to p_digits significant digits gives the
// digits of its shortest round trip: that text reads back exactly, so it
// need not be read to be checked.
bool rounds_to_shortest(double p_value, int p_digits) {
    char shortest[NUMBER_TEXT_SIZE];
    char rounded[NUMBER_TEXT_SIZE];
    const std::to_chars_result a =
        std::to_chars(shortest, shortest + sizeof(shortest), p_value, std::chars_format::scientific);
    const std::to_chars_result b =
        std::to_chars(rounded, rounded + sizeof(rounded), p_value, std::chars_format::scientific, p_digits - 1);
    const size_t na = size_t(a.ptr - shortest);
    return na == size_t(b.ptr - rounded) && memcmp(shortest, rounded, na) == 0;
}

// The text of a real (see VariantWriter::real_text) into r_buf; returns its length.
int real_chars(double p_value, bool p_single, char* r_buf) {
    const char* fixed = nullptr;
    if (p_value == 0.0)
        fixed = "0";
    else if (std::isnan(p_value))
        fixed = "nan";
    else if (std::isinf(p_value))
        fixed = p_value > 0 ? "inf" : "inf_neg";
    if (fixed) {
        strcpy(r_buf, fixed);
        return int(strlen(fixed));
    }
    // The "%lg" text when it reads back, else the fewest digits that do.
    // No text shorter than the shortest round trip can read back, so the
    // search starts there.
    const int shortest = shortest_digits(p_value, p_single);
    if (shortest <= 6) {
        const int len = general_text(p_value, 6, r_buf);
        if (reads_back(r_buf, p_value, p_single)) return len;
    }
    int len = 0;
    if (!p_single && shortest > 6 && rounds_to_shortest(p_value, shortest)) {
        return general_text(p_value, shortest, r_buf);
    }
    for (int digits = MAX(7, shortest); digits <= MAX_REAL_DIGITS; digits++) {
        len = general_text(p_value, digits, r_buf);
        if (reads_back(r_buf, p_value, p_single)) break;
    }
    return len;
}

int int_chars(int64_t p_value, char* r_buf) {
    const std::to_chars_result r = std::to_chars(r_buf, r_buf + NUMBER_TEXT_SIZE - 1, p_value);
    *r.ptr = 0;
    return int(r.ptr - r_buf);
}

String ascii_string(const char* p_text, int p_count) {
    String s;
    if (p_count == 0 || s.resize(p_count + 1) != OK) return s;
    CharType* w = s.ptrw();
    for (int i = 0; i < p_count; i++) w[i] = CharType(uint8_t(p_text[i]));
    w[p_count] = 0;
    return s;
}

// The value order of dictionary keys, answered directly for the common
// string and integer keys; it agrees with Variant::operator< on every pair,
// so the sort gives the same order.
struct KeyOrder {
    bool operator()(const Variant& p_a, const Variant& p_b) const {
        const Variant::Type ta = p_a.get_type();
        if (ta == p_b.get_type()) {
            if (ta == Variant::STRING) return VariantPayload::get<String>(p_a) < VariantPayload::get<String>(p_b);
            if (ta == Variant::INT) return int64_t(p_a) < int64_t(p_b);
        }
        return p_a < p_b;
    }
};

// The text being built by write_to_string, grown by doubling so that a
// long run of small appends stays linear.
struct StringSink {
    String text;
    CharType* data = nullptr;
    int length = 0;
    int capacity = 0;
    bool failed = false;

    // Room for p_count more characters and the terminating zero.
    bool reserve(int p_count) {
        if (failed) return false;
        if (int64_t(length) + p_count + 1 <= capacity) return true;
        int64_t grown = MAX(int64_t(capacity) * 2, int64_t(length) + p_count + 1);
        grown = MAX(grown, int64_t(256));
        if (grown > INT32_MAX / int64_t(sizeof(CharType)) || text.resize(int(grown)) != OK) {
            failed = true;
            return false;
        }
        data = text.ptrw();
        capacity = int(grown);
        return true;
    }

    void ascii(const char* p_text, int p_count) {
        if (!reserve(p_count)) return;
        for (int i = 0; i < p_count; i++) data[length + i] = CharType(uint8_t(p_text[i]));
        length += p_count;
    }

    void chars(const CharType* p_text, int p_count) {
        if (p_count <= 0 || !reserve(p_count)) return; // an empty String has no buffer at all
        memcpy(data + length, p_text, size_t(p_count) * sizeof(CharType));
        length += p_count;
    }

    String finish() {
        if (length == 0 || failed) return String();
        text.resize(length + 1);
        text.ptrw()[length] = 0;
        return text;
    }
};

// Hands each piece to the store function, or appends it straight to the
// string of write_to_string; the first failed store ends the write and its
// error is kept.
struct Writer {
    VariantWriter::StoreStringFunc store = nullptr;
    void* ud = nullptr;
    StringSink* sink = nullptr;
    VariantWriter::EncodeResourceFunc encode_res = nullptr;
    void* encode_res_ud = nullptr;
    Error error = OK;

    void put(const String& p_text) {
        if (sink) {
            sink->chars(p_text.ptr(), p_text.length());
        } else if (error == OK) {
            error = store(ud, p_text);
        }
    }
    void put(const char* p_text, int p_count) {
        if (sink) {
            sink->ascii(p_text, p_count);
        } else if (error == OK) {
            error = store(ud, ascii_string(p_text, p_count));
        }
    }
    void put(const char* p_text) { put(p_text, int(strlen(p_text))); }

    void integer(int64_t p_value) {
        char buf[NUMBER_TEXT_SIZE];
        put(buf, int_chars(p_value, buf));
    }
    void real(double p_value, bool p_single) {
        char buf[NUMBER_TEXT_SIZE];
        put(buf, real_chars(p_value, p_single, buf));
    }

    void reals(const float* p_values, int p_count) {
        for (int i = 0; i < p_count; i++) {
            if (i > 0) put(", ", 2);
            real(p_values[i], true);
        }
    }

    template <int N> void form(const char* p_name, const float (&p_values)[N]) {
        put(p_name);
        put("( ", 2);
        reals(p_values, N);
        put(" )", 2);
    }

    template <class T, class F> void pool(const char* p_name, const PoolVector<T>& p_pool, F p_elem) {
        put(p_name);
        put("( ", 2);
        const int len = p_pool.size();
        typename PoolVector<T>::Read r = p_pool.read();
        for (int i = 0; i < len && error == OK; i++) {
            if (i > 0) put(", ", 2);
            p_elem(r[i]);
        }
        put(" )", 2);
    }

    void quoted_multiline(const String& p_text);
    bool resource(const Variant& p_value, Object* p_object);
    void object(const Variant& p_value, int p_depth);
    void dictionary(const Dictionary& p_dict, int p_depth);
    void value(const Variant& p_value, int p_depth);
};

// A double quote, the text with each backslash doubled and a backslash put
// before each double quote, and a double quote: what c_escape_multiline
// gives, without building the escaped copy when nothing needs escaping.
void Writer::quoted_multiline(const String& p_text) {
    const CharType* s = p_text.ptr();
    const int len = p_text.length();
    bool plain = true;
    for (int i = 0; i < len && plain; i++) plain = s[i] != '\\' && s[i] != '"';
    put("\"", 1);
    if (plain) {
        put(p_text);
    } else {
        put(p_text.c_escape_multiline());
    }
    put("\"", 1);
}

// A counted resource as the encoder's text or a reference to its file;
// false when neither gives a text.
bool Writer::resource(const Variant& p_value, Object* p_object) {
    Resource* res = p_value.is_ref() ? Object::cast_to<Resource>(p_object) : nullptr;
    if (!res) return false;
    String text;
    if (encode_res) text = encode_res(encode_res_ud, RES(res));
    if (text.empty() && res->get_path().is_resource_file()) text = "Resource( \"" + res->get_path() + "\")";
    if (text.empty()) return false;
    put(text);
    return true;
}

// Anything else is written as its class and its stored properties.
void Writer::object(const Variant& p_value, int p_depth) {
    Object* obj = p_value.operator Object*();
    if (!obj) {
        put("null", 4);
        return;
    }
    if (resource(p_value, obj)) return;
    put("Object(");
    put(obj->get_class());
    put(",", 1);
    List<PropertyInfo> props;
    obj->get_property_list(&props);
    bool first = true;
    for (const List<PropertyInfo>::Element* E = props.front(); E && error == OK; E = E->next()) {
        const PropertyInfo& pi = E->get();
        if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) continue;
        if (!first) put(",", 1);
        first = false;
        put("\"", 1);
        put(pi.name);
        put("\":", 2);
        value(obj->get(pi.name), p_depth + 1);
    }
    put(")\n", 2);
}

// Entries in ascending key order, one per line.
void Writer::dictionary(const Dictionary& p_dict, int p_depth) {
    List<Variant> keys;
    p_dict.get_key_list(&keys);
    keys.sort_custom<KeyOrder>();
    put("{\n", 2);
    for (List<Variant>::Element* E = keys.front(); E && error == OK; E = E->next()) {
        value(E->get(), p_depth + 1);
        put(": ", 2);
        value(p_dict[E->get()], p_depth + 1);
        if (E->next()) {
            put(",\n", 2);
        } else {
            put("\n", 1);
        }
    }
    put("}", 1);
}

void Writer::value(const Variant& p_value, int p_depth) {
    typedef Variant V;
    const V::Type t = p_value.get_type();
    if ((t == V::ARRAY || t == V::DICTIONARY || t == V::OBJECT) &&
        p_depth >= VariantWriter::MAX_NESTING_DEPTH) {
        put("null", 4);
        return;
    }
    switch (t) {
    case V::NIL:
        put("null", 4);
        return;
    case V::BOOL:
        if (bool(p_value)) {
            put("true", 4);
        } else {
            put("false", 5);
        }
        return;
    case V::INT:
        integer(int64_t(p_value));
        return;
    case V::REAL: {
        char buf[NUMBER_TEXT_SIZE + 2];
        int len = real_chars(double(p_value), false, buf);
        // A real keeps a point so that it reads back as a real, not an integer.
        const bool word = buf[0] == 'i' || buf[0] == 'n';
        if (!word && !memchr(buf, '.', size_t(len)) && !memchr(buf, 'e', size_t(len))) {
            buf[len++] = '.';
            buf[len++] = '0';
        }
        put(buf, len);
        return;
    }
    case V::STRING:
        quoted_multiline(VariantPayload::get<String>(p_value));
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
        put("NodePath(\"");
        put(String(p_value).c_escape());
        put("\")", 2);
        return;
    case V::OBJECT:
        object(p_value, p_depth);
        return;
    case V::DICTIONARY:
        dictionary(VariantPayload::get<Dictionary>(p_value), p_depth);
        return;
    case V::ARRAY: {
        const Array& a = VariantPayload::get<Array>(p_value);
        put("[ ", 2);
        const int len = a.size();
        for (int i = 0; i < len && error == OK; i++) {
            if (i > 0) put(", ", 2);
            value(a[i], p_depth + 1);
        }
        put(" ]", 2);
        return;
    }
    case V::POOL_BYTE_ARRAY:
        pool("PoolByteArray", VariantPayload::get<PoolByteArray>(p_value), [this](uint8_t b) { integer(b); });
        return;
    case V::POOL_INT_ARRAY:
        pool("PoolIntArray", VariantPayload::get<PoolIntArray>(p_value), [this](int i) { integer(i); });
        return;
    case V::POOL_REAL_ARRAY:
        pool("PoolRealArray", VariantPayload::get<PoolRealArray>(p_value),
             [this](float f) { real(f, true); });
        return;
    case V::POOL_STRING_ARRAY:
        pool("PoolStringArray", VariantPayload::get<PoolStringArray>(p_value), [this](const String& s) {
            put("\"", 1);
            put(s.c_escape());
            put("\"", 1);
        });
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

} // namespace

String VariantWriter::real_text(double p_value, bool p_single) {
    char buf[NUMBER_TEXT_SIZE];
    return ascii_string(buf, real_chars(p_value, p_single, buf));
}

Error VariantWriter::write(const Variant& p_variant, StoreStringFunc p_store_string_func, void* p_store_string_ud,
                           EncodeResourceFunc p_encode_res_func, void* p_encode_res_ud) {
    Writer w;
    w.store = p_store_string_func;
    w.ud = p_store_string_ud;
    w.encode_res = p_encode_res_func;
    w.encode_res_ud = p_encode_res_ud;
    w.value(p_variant, 0);
    return w.error;
}

Error VariantWriter::write_to_string(const Variant& p_variant, String& r_string, EncodeResourceFunc p_encode_res_func,
                                     void* p_encode_res_ud) {
    StringSink sink;
    Writer w;
    w.sink = &sink;
    w.encode_res = p_encode_res_func;
    w.encode_res_ud = p_encode_res_ud;
    w.value(p_variant, 0);
    r_string = sink.finish();
    return sink.failed ? ERR_OUT_OF_MEMORY : OK;
}
