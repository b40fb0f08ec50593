#pragma once

// The built-in methods, constructors and constants of the value types.
//
// register_variant_methods fills, once at start-up, one method table per
// Variant type (name -> FuncData), one constructor list per type and two
// constant maps per type; unregister_variant_methods frees them. In between
// the tables are only read, without locks, by Variant::call_ptr, the method
// queries, Variant::construct and the constant queries.
//
// Each type group registers its methods from one function (a MethodTable
// builder, one row per method). A row binds the type's own operation
// through `bind<&T::op>`, which converts every argument with the Variant
// conversion operator of its C++ type and stores the result, or names an
// explicit adapter for the rows that compute their own result. A new type
// group adds its function to register_variant_methods and nothing else.

#include <tuple>
#include <type_traits>
#include <utility>

#include "core/map.h"
#include "core/variant.h"
#include "core/variant_payload.h"

void register_variant_methods();
void unregister_variant_methods();

namespace variant_call {

// An adapter: the result slot, the receiving value (passed as itself, so an
// operation that changes it changes the caller's value) and the arguments.
// It reads exactly the declared number of arguments.
using MethodAdapter = void (*)(Variant& r_ret, Variant& p_self, const Variant** p_args);
// A constructor adapter builds its value straight into the returned Variant.
using ConstructAdapter = Variant (*)(const Variant** p_args);

struct FuncData {
    int argument_count = 0;
    Vector<Variant> default_values; // for the last arguments, in argument order
    Vector<Variant::Type> argument_types;
    Vector<StringName> argument_names; // kept empty: names only count the arguments
    Variant::Type result_type = Variant::NIL;
    bool is_const = false;
    bool has_result = false;
    MethodAdapter adapter = nullptr;
};

// The method table of one type. `methods` orders names by identity; `slots`
// is the lookup built from it once registration is over (open addressing on
// the name's stored hash, compared by identity).
struct TypeFunc {
    struct Slot {
        const void* key = nullptr;
        const FuncData* data = nullptr;
    };
    Map<StringName, FuncData> methods;
    Slot* slots = nullptr;
    uint32_t mask = 0;

    const FuncData* find(const StringName& p_name) const {
        if (!slots) return nullptr;
        const void* key = p_name.data_unique_pointer();
        if (!key) return nullptr;
        for (uint32_t i = p_name.hash() & mask;; i = (i + 1) & mask) {
            if (slots[i].key == key) return slots[i].data;
            if (!slots[i].key) return nullptr;
        }
    }
};

struct ConstructData {
    int argument_count = 0;
    Vector<Variant::Type> argument_types;
    Vector<String> argument_names;
    ConstructAdapter adapter = nullptr;
};

struct ConstructFunc {
    List<ConstructData> constructor_list;
};

struct ConstantData {
    Map<StringName, int> int_constants;
    Map<StringName, Variant> value_constants;
};

struct Tables {
    TypeFunc type_funcs[Variant::VARIANT_MAX];
    ConstructFunc construct_funcs[Variant::VARIANT_MAX];
    ConstantData constant_data[Variant::VARIANT_MAX];
};

// Null before registration and after unregistration.
extern Tables* tables;

// --- Registration rows ---------------------------------------------------------

struct Arg {
    const char* name = nullptr;
    Variant::Type type = Variant::NIL;
};

// What a method gives back: a value of a type, any value (NIL with a
// result) or nothing.
struct Ret {
    Variant::Type type = Variant::NIL;
    bool has_result = true;
    constexpr Ret(Variant::Type p_type) : type(p_type) {}
    constexpr Ret(Variant::Type p_type, bool p_has_result) : type(p_type), has_result(p_has_result) {}
};
inline constexpr Ret ANY{Variant::NIL, true};
inline constexpr Ret NOTHING{Variant::NIL, false};

// Stores one record under its name; the last registration of a name wins.
void add_method(Variant::Type p_type, bool p_const, const StringName& p_name, MethodAdapter p_adapter, Ret p_ret,
                std::initializer_list<Arg> p_args, const Vector<Variant>& p_defaults);

// The rows of one type's table.
class MethodTable {
    Variant::Type type;

public:
    explicit MethodTable(Variant::Type p_type) : type(p_type) {}
    // A method registered const (information for script compilers; nothing enforces it).
    void add(const char* p_name, MethodAdapter p_adapter, Ret p_ret, std::initializer_list<Arg> p_args = {},
             const Vector<Variant>& p_defaults = Vector<Variant>()) {
        add_method(type, true, p_name, p_adapter, p_ret, p_args, p_defaults);
    }
    // A method registered as changing the receiver.
    void mutator(const char* p_name, MethodAdapter p_adapter, Ret p_ret, std::initializer_list<Arg> p_args = {},
                 const Vector<Variant>& p_defaults = Vector<Variant>()) {
        add_method(type, false, p_name, p_adapter, p_ret, p_args, p_defaults);
    }
};

void add_constructor(ConstructAdapter p_adapter, Variant::Type p_type, std::initializer_list<Arg> p_args);

// The type groups. Each registers its methods into the tables.
void register_string_methods();
void register_color_methods();
void register_node_path_methods();
void register_dictionary_methods();
void register_array_methods();
void register_vector2_methods();
void register_vector3_methods();
void register_aabb_methods();
void register_transform_2d_methods();
void register_basis_methods();
void register_transform_methods();
void register_pool_array_methods();
void register_pool_byte_array_methods();
void register_constructors();
void register_constants();

// --- Binding operations ----------------------------------------------------------

// The receiver's payload, in place.
template <class T>
T& receiver(Variant& p_self) {
    if constexpr (std::is_same_v<T, ::Transform2D>) {
        return VariantPayload::transform2d(p_self);
    } else if constexpr (std::is_same_v<T, ::AABB>) {
        return VariantPayload::aabb(p_self);
    } else if constexpr (std::is_same_v<T, Basis>) {
        return VariantPayload::basis(p_self);
    } else if constexpr (std::is_same_v<T, Transform>) {
        return VariantPayload::transform(p_self);
    } else {
        return VariantPayload::get<T>(p_self);
    }
}

// An argument converted to the operation's parameter type.
template <class A>
decltype(auto) arg(const Variant* p_arg) {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, Variant>) {
        return static_cast<const Variant&>(*p_arg);
    } else {
        return p_arg->operator T();
    }
}

// Stores an operation's result. Character codes are ints; everything else
// goes through the Variant constructor of its type (unsigned 32-bit values
// zero-extended, unsigned 64-bit ones as their bit pattern).
template <class R>
void store(Variant& r_ret, R&& p_value) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<D, CharType> || std::is_same_v<D, signed char> || std::is_same_v<D, int>) {
        VariantPayload::set_int(r_ret, int64_t(p_value));
    } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
        VariantPayload::set_real(r_ret, double(p_value));
    } else {
        r_ret = Variant(std::forward<R>(p_value));
    }
}

template <class F>
struct Signature;
template <class T, class R, class... A>
struct Signature<R (T::*)(A...) const> {
    using Self = T;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool is_member = true;
};
template <class T, class R, class... A>
struct Signature<R (T::*)(A...)> {
    using Self = T;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool is_member = true;
};
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Self = void;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr bool is_member = false;
};

template <auto M, bool DROP, size_t... I>
void invoke(Variant& r_ret, Variant& p_self, const Variant** p_args, std::index_sequence<I...>) {
    using S = Signature<decltype(M)>;
    using Args = typename S::Args;
    auto run = [&]() -> decltype(auto) {
        if constexpr (S::is_member) {
            return (receiver<typename S::Self>(p_self).*M)(arg<std::tuple_element_t<I, Args>>(p_args[I])...);
        } else {
            (void)p_self;
            return M(arg<std::tuple_element_t<I, Args>>(p_args[I])...);
        }
    };
    if constexpr (DROP || std::is_void_v<typename S::Result>) {
        run();
    } else {
        store(r_ret, run());
    }
}

// The adapter of an operation: a member function of the receiver's type (the
// receiver is the payload of the value called) or a static one (the
// receiver plays no part).
template <auto M>
void bound(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    invoke<M, false>(r_ret, p_self, p_args,
                     std::make_index_sequence<std::tuple_size_v<typename Signature<decltype(M)>::Args>>());
}

// The same for an operation whose own result the method does not give.
template <auto M>
void bound_void(Variant& r_ret, Variant& p_self, const Variant** p_args) {
    invoke<M, true>(r_ret, p_self, p_args,
                    std::make_index_sequence<std::tuple_size_v<typename Signature<decltype(M)>::Args>>());
}

template <auto M>
inline constexpr MethodAdapter bind = &bound<M>;
template <auto M>
inline constexpr MethodAdapter bind_void = &bound_void<M>;

// A new pool array holding each element of p_source mapped by p_map; the
// source is left as it is. When the new array cannot be given the source's
// size (the pool has no free record) the result is empty and nothing is
// mapped.
template <class T, class F>
PoolVector<T> map_pool_array(const PoolVector<T>& p_source, F p_map) {
    PoolVector<T> result;
    const int count = p_source.size();
    if (count == 0) return result;
    if (result.resize(count) != OK) return PoolVector<T>();
    {
        typename PoolVector<T>::Write w = result.write();
        typename PoolVector<T>::Read r = p_source.read();
        T* out = w.ptr();
        const T* in = r.ptr();
        if (!out) return PoolVector<T>();
        for (int i = 0; i < count; i++) out[i] = p_map(in[i]);
    }
    return result;
}

// Picks one overload by its parameter types: overload<const String&, int>(&String::find).
template <class... A, class T, class R>
constexpr auto overload(R (T::*p_method)(A...) const) {
    return p_method;
}
template <class... A, class T, class R>
constexpr auto overload_mut(R (T::*p_method)(A...)) {
    return p_method;
}

} // namespace variant_call
