#pragma once

// MethodBind: one member function of an engine class made callable by name,
// with an array of Variants (`call`) or with raw typed pointers (`ptrcall`),
// and described by its argument and return types. One variadic template,
// MethodBindT<R, CONST, P...>, serves every fixed signature; the owning
// class is not a template argument (the member pointer is kept as a member
// of Object and the class is recorded by name), so classes that share a
// signature share its code. MethodBindVarArg wraps functions that take the
// whole argument list themselves.
//
// A fixed-signature call validates nothing: arguments are converted with the
// Variant conversions, missing trailing ones come from the defaults or are
// Nil, extra ones are ignored and the call reports success.

#include <type_traits>
#include <utility>

#include "core/method_ptrcall.h"
#include "core/object.h"
#include "core/type_info.h"

class MethodBind {
    int method_id;
    uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
    StringName name;
    // Defaults of the trailing arguments, last argument first.
    Vector<Variant> default_arguments;
    int default_argument_count = 0;
    int argument_count = 0;
    bool _const = false;
    bool _returns = false;

protected:
    // Entry 0 is the return type, entry i + 1 that of argument i.
    Variant::Type* argument_types = nullptr;

    void _set_const(bool p_const) { _const = p_const; }
    void _set_returns(bool p_returns) { _returns = p_returns; }
    void _generate_argument_types(int p_count);

public:
    MethodBind();
    virtual ~MethodBind();
    MethodBind(const MethodBind&) = delete;
    MethodBind& operator=(const MethodBind&) = delete;

    // Index -1 is the return value, 0 to argument count - 1 the arguments.
    virtual Variant::Type _gen_argument_type(int p_arg) const = 0;
    virtual PropertyInfo _gen_argument_type_info(int p_arg) const = 0;
    virtual String get_instance_class() const = 0;
    virtual Variant call(Object* p_object, const Variant** p_args, int p_arg_count,
                         Variant::CallError& r_error) = 0;
    // Every argument must be given; nothing is converted, checked or defaulted.
    virtual void ptrcall(Object* p_object, const void** p_args, void* r_ret) = 0;
    virtual bool is_vararg() const { return false; }

    const StringName& get_name() const { return name; }
    void set_name(const StringName& p_name) { name = p_name; }
    int get_method_id() const { return method_id; }
    uint32_t get_hint_flags() const { return hint_flags; }
    void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
    int get_argument_count() const { return argument_count; }
    int get_default_argument_count() const { return default_argument_count; }
    const Vector<Variant>& get_default_arguments() const { return default_arguments; }
    // The values must be in last-argument-first order.
    void set_default_arguments(const Vector<Variant>& p_defargs);
    bool is_const() const { return _const; }
    bool has_return() const { return _returns; }
    // For -1 <= p_arg < argument count; the caller keeps it in range.
    Variant::Type get_argument_type(int p_arg) const { return argument_types[p_arg + 1]; }

    PropertyInfo get_argument_info(int p_argument) const;
    PropertyInfo get_return_info() const { return _gen_argument_type_info(-1); }

    bool has_default_argument(int p_arg) const {
        int idx = argument_count - p_arg - 1;
        return idx >= 0 && idx < default_arguments.size();
    }
    // The default of argument p_arg, or Nil when it has none.
    const Variant& get_default_argument(int p_arg) const;
};

// How a Variant becomes a parameter of type T.
template <class T> struct VariantCaster {
    typedef std::remove_cv_t<std::remove_reference_t<T>> D;

    static decltype(auto) cast(const Variant& p_variant) {
        if constexpr (std::is_same_v<D, Variant>) {
            return static_cast<const Variant&>(p_variant);
        } else if constexpr (std::is_enum_v<D>) {
            return D(p_variant.operator int());
        } else if constexpr (std::is_pointer_v<D>) {
            typedef std::remove_cv_t<std::remove_pointer_t<D>> C;
            static_assert(std::is_base_of_v<Object, C>, "only object pointers can be bound arguments");
            return Object::cast_to<C>(p_variant.operator Object*());
        } else {
            return p_variant.operator D();
        }
    }
};

// How a result of type T becomes a Variant.
template <class T> Variant variant_from_result(T&& p_value) {
    typedef std::remove_cv_t<std::remove_reference_t<T>> D;
    if constexpr (std::is_enum_v<D>) {
        return Variant(int64_t(p_value));
    } else if constexpr (std::is_pointer_v<D>) {
        return Variant(static_cast<const Object*>(p_value));
    } else {
        return Variant(std::forward<T>(p_value));
    }
}

// What every fixed-signature bind shares, kept out of the per-signature
// template so that each signature adds only its two call forms: the type
// tables (made once per signature) and the name of the owning class.
class MethodBindFixed : public MethodBind {
public:
    typedef PropertyInfo (*TypeInfoFunc)();

private:
    const Variant::Type* type_table; // the return type, then each argument's
    const TypeInfoFunc* info_table;
    StringName instance_class;

protected:
    MethodBindFixed(int p_argument_count, bool p_returns, const Variant::Type* p_types,
                    const TypeInfoFunc* p_infos, const String& p_instance_class);

public:
    Variant::Type _gen_argument_type(int p_arg) const override;
    PropertyInfo _gen_argument_type_info(int p_arg) const override;
    String get_instance_class() const override { return instance_class; }
};

template <class R, bool CONST, class... P> class MethodBindT final : public MethodBindFixed {
public:
    typedef std::conditional_t<CONST, R (Object::*)(P...) const, R (Object::*)(P...)> Method;

private:
    static constexpr Variant::Type types[] = {TypeInfoOf<R>::VARIANT_TYPE, TypeInfoOf<P>::VARIANT_TYPE...};
    static constexpr TypeInfoFunc infos[] = {&TypeInfoOf<R>::get_class_info,
                                             &TypeInfoOf<P>::get_class_info...};

    Method method = nullptr;

    const Variant& _arg(int p_index, const Variant** p_args, int p_arg_count) const {
        return p_index < p_arg_count ? *p_args[p_index] : get_default_argument(p_index);
    }

    template <size_t... I>
    Variant _call(Object* p_object, [[maybe_unused]] const Variant** p_args, [[maybe_unused]] int p_arg_count,
                  std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (p_object->*method)(VariantCaster<P>::cast(_arg(int(I), p_args, p_arg_count))...);
            return Variant();
        } else {
            return variant_from_result(
                (p_object->*method)(VariantCaster<P>::cast(_arg(int(I), p_args, p_arg_count))...));
        }
    }

    template <size_t... I>
    void _ptrcall(Object* p_object, [[maybe_unused]] const void** p_args, [[maybe_unused]] void* r_ret,
                  std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (p_object->*method)(PtrToArgOf<P>::convert(p_args[I])...);
        } else {
            PtrToArgOf<R>::encode((p_object->*method)(PtrToArgOf<P>::convert(p_args[I])...), r_ret);
        }
    }

public:
    MethodBindT(Method p_method, const String& p_instance_class)
        : MethodBindFixed(int(sizeof...(P)), !std::is_void_v<R>, types, infos, p_instance_class),
          method(p_method) {}

    Variant call(Object* p_object, const Variant** p_args, int p_arg_count,
                 Variant::CallError& r_error) override {
        r_error.error = Variant::CallError::CALL_OK;
        if (unlikely(!p_object)) {
            r_error.error = Variant::CallError::CALL_ERROR_INSTANCE_IS_NULL;
            return Variant();
        }
        return _call(p_object, p_args, p_arg_count, std::index_sequence_for<P...>{});
    }

    void ptrcall(Object* p_object, const void** p_args, void* r_ret) override {
        ERR_FAIL_NULL(p_object);
        _ptrcall(p_object, p_args, r_ret, std::index_sequence_for<P...>{});
    }
};

// The member pointer is kept as a member of Object: T derives from Object
// without virtual bases, so the conversion is exact and calls reach T's
// function (through the target's virtual table when it is virtual).
template <class T, class R, class... P> MethodBind* create_method_bind(R (T::*p_method)(P...)) {
    static_assert(std::is_base_of_v<Object, T>, "bound methods belong to engine classes");
    typedef MethodBindT<R, false, P...> Bind;
    return memnew(Bind(static_cast<typename Bind::Method>(p_method), T::get_class_static()));
}

template <class T, class R, class... P> MethodBind* create_method_bind(R (T::*p_method)(P...) const) {
    static_assert(std::is_base_of_v<Object, T>, "bound methods belong to engine classes");
    typedef MethodBindT<R, true, P...> Bind;
    return memnew(Bind(static_cast<typename Bind::Method>(p_method), T::get_class_static()));
}

class MethodBindVarArg final : public MethodBind {
public:
    typedef Variant (Object::*NativeCall)(const Variant**, int, Variant::CallError&);

private:
    NativeCall call_method = nullptr;
    String instance_class;
    MethodInfo method_info;

public:
    MethodBindVarArg(NativeCall p_method, const String& p_instance_class, const MethodInfo& p_info,
                     bool p_return_nil_is_variant);

    Variant::Type _gen_argument_type(int p_arg) const override { return _gen_argument_type_info(p_arg).type; }
    PropertyInfo _gen_argument_type_info(int p_arg) const override;
    String get_instance_class() const override { return instance_class; }
    Variant call(Object* p_object, const Variant** p_args, int p_arg_count,
                 Variant::CallError& r_error) override {
        if (unlikely(!p_object)) {
            r_error.error = Variant::CallError::CALL_ERROR_INSTANCE_IS_NULL;
            return Variant();
        }
        return (p_object->*call_method)(p_args, p_arg_count, r_error);
    }
    void ptrcall(Object* p_object, const void** p_args, void* r_ret) override;
    bool is_vararg() const override { return true; }
    const MethodInfo& get_method_info() const { return method_info; }
};

template <class T>
MethodBind* create_vararg_method_bind(Variant (T::*p_method)(const Variant**, int, Variant::CallError&),
                                      const MethodInfo& p_info, bool p_return_nil_is_variant) {
    static_assert(std::is_base_of_v<Object, T>, "bound methods belong to engine classes");
    return memnew(MethodBindVarArg(static_cast<MethodBindVarArg::NativeCall>(p_method), T::get_class_static(),
                                   p_info, p_return_nil_is_variant));
}
