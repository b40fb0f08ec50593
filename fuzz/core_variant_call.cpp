// Built-in method calls by name with values from outside (scripts): no
// method name and no argument list may crash a call, whatever the receiver.
// The bytes choose the receiver, the method (one of its type's methods, or
// a name made of the bytes) and up to six arguments of any kind.

#include <cstddef>
#include <cstdint>

#include "core/pool_vector.h"
#include "core/property_info.h"
#include "core/string_name.h"
#include "core/variant_call.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    // Arrays made to hold themselves: emptied at the end, or they would never be freed.
    Vector<Array> cycles;
    uint8_t next() { return pos < size ? data[pos++] : 0; }
    int64_t next_int() {
        // Mostly small numbers, and now and then the ends of the ranges.
        static const int64_t extremes[] = {INT64_MIN, INT64_MAX, INT32_MIN, INT32_MAX, -1, 0, 1, 1 << 20};
        const uint8_t kind = next();
        if (kind < 32) return extremes[kind % 8];
        return int64_t(int8_t(next()));
    }
    real_t next_real() { return real_t(int8_t(next())) / 4; }
    Vector3 next_vector3() { return Vector3(next_real(), next_real(), next_real()); }
    String next_text() {
        const int len = next() % 12;
        String s;
        for (int i = 0; i < len; i++) {
            static const char alphabet[] = "ab.:/\\%_{}*?0x1 -e\n&#;";
            const uint8_t c = next();
            s += c < 200 ? CharType(alphabet[c % (sizeof(alphabet) - 1)]) : CharType(0x80 + c * 97);
        }
        return s;
    }
};

Variant make_value(Bytes& p_in, int p_depth) {
    switch (p_in.next() % 24) {
        case 0: return Variant();
        case 1: return bool(p_in.next() & 1);
        case 2: return p_in.next_int();
        case 3: return double(p_in.next_int()) / double((p_in.next() % 7) + 1);
        case 4: return p_in.next_text();
        case 5: return Vector2(real_t(p_in.next_int()), real_t(p_in.next_int()));
        case 6: return Color(p_in.next() / 100.0f, p_in.next() / 100.0f, p_in.next() / 100.0f, p_in.next() / 100.0f);
        case 7: return NodePath(p_in.next_text());
        case 8: return static_cast<Object*>(nullptr);
        case 9: {
            Array a;
            const int n = p_depth < 3 ? p_in.next() % 5 : 0;
            for (int i = 0; i < n; i++) a.push_back(make_value(p_in, p_depth + 1));
            if (p_in.next() == 7) {
                a.push_back(a);
                p_in.cycles.push_back(a);
            }
            return a;
        }
        case 10: {
            Dictionary d;
            const int n = p_depth < 3 ? p_in.next() % 4 : 0;
            for (int i = 0; i < n; i++) d[make_value(p_in, p_depth + 1)] = make_value(p_in, p_depth + 1);
            return d;
        }
        case 11: {
            PoolStringArray a;
            const int n = p_in.next() % 4;
            for (int i = 0; i < n; i++) a.push_back(p_in.next_text());
            return a;
        }
        case 12: return Vector3(real_t(p_in.next_int()), 0, real_t(p_in.next_int()));
        case 13: return ::RID();
        case 14: return Rect2(p_in.next_real(), p_in.next_real(), p_in.next_real(), p_in.next_real());
        case 15: return Plane(p_in.next_real(), p_in.next_real(), p_in.next_real(), p_in.next_real());
        case 16: return Quat(p_in.next_real(), p_in.next_real(), p_in.next_real(), p_in.next_real());
        case 17: return AABB(p_in.next_vector3(), p_in.next_vector3());
        case 18: return Transform2D(p_in.next_real(), p_in.next_real(), p_in.next_real(), p_in.next_real(),
                                    p_in.next_real(), p_in.next_real());
        case 19: return Basis(p_in.next_vector3(), p_in.next_vector3(), p_in.next_vector3());
        case 20: return Transform(Basis(p_in.next_vector3(), p_in.next_vector3(), p_in.next_vector3()), p_in.next_vector3());
        case 21: {
            PoolByteArray a;
            const int n = p_in.next() % 40;
            for (int i = 0; i < n; i++) a.push_back(p_in.next());
            return a;
        }
        case 22: {
            PoolVector3Array a;
            const int n = p_in.next() % 4;
            for (int i = 0; i < n; i++) a.push_back(p_in.next_vector3());
            return a;
        }
        default: {
            PoolVector2Array a;
            const int n = p_in.next() % 4;
            for (int i = 0; i < n; i++) a.push_back(Vector2(p_in.next_real(), p_in.next_real()));
            return a;
        }
    }
}

// Methods whose size arguments allocate in proportion to them: kept small,
// so that the fuzzer hunts faults instead of running out of memory.
bool sizes_memory(const String& p_method) {
    return p_method == "repeat" || p_method == "pad_zeros" || p_method == "pad_decimals" || p_method == "resize" ||
           p_method == "humanize_size" || p_method == "decompress" || p_method == "insert";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MemoryPool::setup(65536);
        StringName::setup();
        register_variant_methods();
        return true;
    }();
    (void)ready;

    Bytes in{data, size};
    static const Variant::Type receivers[] = {
        Variant::STRING,      Variant::ARRAY,  Variant::DICTIONARY, Variant::COLOR,     Variant::NODE_PATH,
        Variant::RID,         Variant::INT,    Variant::VECTOR2,    Variant::VECTOR3,   Variant::RECT2,
        Variant::PLANE,       Variant::QUAT,   Variant::AABB,       Variant::TRANSFORM2D, Variant::BASIS,
        Variant::TRANSFORM,   Variant::POOL_BYTE_ARRAY, Variant::POOL_STRING_ARRAY, Variant::POOL_VECTOR3_ARRAY,
        Variant::POOL_VECTOR2_ARRAY};
    constexpr int receiver_count = int(sizeof(receivers) / sizeof(receivers[0]));
    Variant self;
    do {
        self = make_value(in, 0);
    } while (self.get_type() != receivers[in.next() % receiver_count] && in.pos < in.size);

    List<MethodInfo> methods;
    self.get_method_list(&methods);
    String method;
    if (methods.size() && in.next() < 230) {
        int pick = in.next() % methods.size();
        const List<MethodInfo>::Element* e = methods.front();
        while (pick--) e = e->next();
        method = e->get().name;
    } else {
        method = in.next_text();
    }

    const int argc = in.next() % 7;
    Variant args[6];
    const Variant* ptrs[6];
    for (int i = 0; i < argc; i++) {
        args[i] = make_value(in, 0);
        const bool number = args[i].get_type() == Variant::INT || args[i].get_type() == Variant::REAL;
        if (sizes_memory(method) && number) args[i] = int64_t(args[i]) % 1000;
        ptrs[i] = &args[i];
    }
    Variant::CallError err;
    Variant result = self.call(StringName(method), ptrs, argc, err);
    (void)String(result);
    for (int i = 0; i < in.cycles.size(); i++) Array(in.cycles[i]).clear();
    return 0;
}
