#pragma once

// ClassDB: the process-wide registry of engine classes. Each class is
// entered once under its name with its parent's name, then binds its
// members into its record: methods, integer constants and enums, signals
// and properties with their setters and getters. Member queries start at
// the named class and climb its ancestors unless the class alone is asked.
//
// `lock` is not re-entrant: operations that hold it use the unlocked forms
// of the parent queries. Locks are taken in one order: a class's one-time
// set-up lock, then `lock`, then the global lock (error reports take it).

#include "core/hash_map.h"
#include "core/list.h"
#include "core/method_bind.h"
#include "core/object.h"
#include "core/os/rw_lock.h"
#include "core/os/mutex.h"
#include "core/set.h"

class ClassDB {
public:
    enum APIType {
        API_CORE,
        API_EDITOR,
        API_NONE,
    };

    struct PropertySetGet {
        int index = -1;
        StringName setter;
        StringName getter;
        MethodBind* setter_bind = nullptr; // not owned
        MethodBind* getter_bind = nullptr; // not owned
        Variant::Type type = Variant::NIL;
    };

    struct ClassInfo {
        APIType api = API_NONE;
        ClassInfo* inherits_ptr = nullptr;
        void* class_ptr = nullptr;
        HashMap<StringName, MethodBind*, StringName::Hasher> method_map;
        HashMap<StringName, int, StringName::Hasher> constant_map;
        HashMap<StringName, List<StringName>, StringName::Hasher> enum_map;
        HashMap<StringName, MethodInfo, StringName::Hasher> signal_map;
        List<PropertyInfo> property_list;
        HashMap<StringName, PropertySetGet, StringName::Hasher> property_setget;
        StringName inherits;
        StringName name;
        bool disabled = false;
        bool exposed = false;
        Object* (*creation_func)() = nullptr;
    };

    template <class T> static Object* creator() { return memnew(T); }
    template <class T> static Object* _create_ptr_func() { return T::create(); }

private:
    // Made at start-up and never destroyed: a name released during static
    // destruction could outlive the name table's lock. `cleanup` and
    // `cleanup_defaults` empty them at shutdown.
    static HashMap<StringName, ClassInfo, StringName::Hasher>& classes;
    static HashMap<StringName, StringName, StringName::Hasher>& compat_classes;
    static HashMap<StringName, StringName, StringName::Hasher>& resource_base_extensions;
    static HashMap<StringName, HashMap<StringName, Variant, StringName::Hasher>, StringName::Hasher>&
        default_values;
    static Set<StringName>& default_values_cached;
    static APIType current_api;

    static StringName _get_parent_class(const StringName& p_class);
    static bool _is_parent_class(const StringName& p_class, const StringName& p_inherits);

    // Enters T (through its one-time initialisation, which serialises itself)
    // and gives it its creation function; null makes it not instantiable.
    template <class T>
    static ClassInfo* _register(const char* p_function, Object* (*p_creation_func)(), bool p_instantiable) {
        T::initialize_class();
        WriteLockGuard guard(lock);
        ClassInfo* t = classes.getptr(T::get_class_static());
        if (!t) {
            _err_print_error(p_function, __FILE__, __LINE__, "Condition \"!t\" is true.");
            return nullptr;
        }
        if (p_instantiable) t->creation_func = p_creation_func;
        t->exposed = true;
        t->class_ptr = T::get_class_ptr_static();
        return t;
    }

    static MethodBind* _bind_vararg_method(MethodBind* p_bind, const char* p_name,
                                           const Vector<Variant>& p_default_args);

public:
    static ReadWriteLock lock;

    template <class T> static void register_class() {
        if (_register<T>("register_class", &creator<T>, true)) T::register_custom_data_to_otdb();
    }
    template <class T> static void register_virtual_class() {
        _register<T>("register_virtual_class", nullptr, false);
    }
    template <class T> static void register_custom_instance_class() {
        if (_register<T>("register_custom_instance_class", &_create_ptr_func<T>, true)) {
            T::register_custom_data_to_otdb();
        }
    }
    template <class T> static void _add_class() {
        _add_class2(T::get_class_static(), T::get_parent_class_static());
    }

    // --- Registry ---------------------------------------------------------------
    static void _add_class2(const StringName& p_class, const StringName& p_inherits);
    static bool class_exists(const StringName& p_class);
    static void get_class_list(List<StringName>* p_classes);
    static StringName get_parent_class(const StringName& p_class);
    static StringName get_parent_class_nocheck(const StringName& p_class);
    static bool is_parent_class(const StringName& p_class, const StringName& p_inherits);
    static void get_inheriters_from_class(const StringName& p_class, List<StringName>* p_classes);
    static void get_direct_inheriters_from_class(const StringName& p_class, List<StringName>* p_classes);
    static APIType get_api_type(const StringName& p_class);
    static void set_current_api(APIType p_api) { current_api = p_api; }
    static APIType get_current_api() { return current_api; }
    static bool can_instance(const StringName& p_class);
    static Object* instance(const StringName& p_class);
    static bool is_class_enabled(const StringName& p_class);
    static void set_class_enabled(const StringName& p_class, bool p_enable);
    static bool is_class_exposed(const StringName& p_class);
    static StringName get_category(const StringName& p_node);
    static void add_compatibility_class(const StringName& p_class, const StringName& p_fallback);
    static void add_resource_base_extension(const StringName& p_extension, const StringName& p_class);
    static void get_resource_base_extensions(List<String>* p_extensions);
    static void get_extensions_for_type(const StringName& p_class, List<String>* p_extensions);
    static void cleanup();

    // --- Methods ----------------------------------------------------------------
    // The name is a static text that outlives the program's use of the class.
    static MethodBind* bind_methodfi(uint32_t p_flags, MethodBind* p_bind, const char* p_name,
                                     const Variant** p_defs, int p_defcount);

    // Default values are given in argument order and cover the last arguments.
    template <class M, class... VarArgs>
    static MethodBind* bind_method(const char* p_name, M p_method, VarArgs... p_args) {
        constexpr int count = int(sizeof...(p_args));
        Variant args[count + 1] = {Variant(p_args)..., Variant()};
        const Variant* argptrs[count + 1];
        for (int i = 0; i < count; i++) argptrs[i] = &args[i];
        MethodBind* bind = create_method_bind(p_method);
        return bind_methodfi(METHOD_FLAGS_DEFAULT, bind, p_name, count ? argptrs : nullptr, count);
    }

    // The defaults are stored as given (last argument first); p_flags is not applied.
    template <class T>
    static MethodBind* bind_vararg_method(uint32_t p_flags, const char* p_name,
                                          Variant (T::*p_method)(const Variant**, int, Variant::CallError&),
                                          const MethodInfo& p_info = MethodInfo(),
                                          const Vector<Variant>& p_default_args = Vector<Variant>(),
                                          bool p_return_nil_is_variant = true) {
        (void)p_flags;
        MethodBind* bind = create_vararg_method_bind(p_method, p_info, p_return_nil_is_variant);
        ERR_FAIL_COND_V(!bind, nullptr);
        return _bind_vararg_method(bind, p_name, p_default_args);
    }

    static void set_method_flags(const StringName& p_class, const StringName& p_method, int p_flags);
    static MethodBind* get_method(const StringName& p_class, const StringName& p_name);
    static bool has_method(const StringName& p_class, const StringName& p_method,
                           bool p_no_inheritance = false);
    static void get_method_list(const StringName& p_class, List<MethodInfo>* p_methods,
                                bool p_no_inheritance = false, bool p_exclude_from_properties = false);
    static void add_virtual_method(const StringName& p_class, const MethodInfo& p_method,
                                   bool p_virtual = true);
    static void get_virtual_methods(const StringName& p_class, List<MethodInfo>* p_methods,
                                    bool p_no_inheritance = false);

    // --- Constants, enums and signals ------------------------------------------
    static void bind_integer_constant(const StringName& p_class, const StringName& p_enum,
                                      const StringName& p_name, int p_constant);
    static int get_integer_constant(const StringName& p_class, const StringName& p_name,
                                    bool* p_success = nullptr);
    static void get_integer_constant_list(const StringName& p_class, List<String>* p_constants,
                                          bool p_no_inheritance = false);
    static StringName get_integer_constant_enum(const StringName& p_class, const StringName& p_name,
                                                bool p_no_inheritance = false);
    static void get_enum_list(const StringName& p_class, List<StringName>* p_enums,
                              bool p_no_inheritance = false);
    static void get_enum_constants(const StringName& p_class, const StringName& p_enum,
                                   List<StringName>* p_constants, bool p_no_inheritance = false);
    static bool has_enum(const StringName& p_class, const StringName& p_name, bool p_no_inheritance = false);
    static void add_signal(const StringName& p_class, const MethodInfo& p_signal);
    static bool has_signal(const StringName& p_class, const StringName& p_signal);
    static bool get_signal(const StringName& p_class, const StringName& p_signal, MethodInfo* r_signal);
    static void get_signal_list(const StringName& p_class, List<MethodInfo>* p_signals,
                                bool p_no_inheritance = false);
    static uint64_t get_api_hash(APIType p_api);

    // --- Properties and default values -------------------------------------------
    static void add_property(const StringName& p_class, const PropertyInfo& p_pinfo,
                             const StringName& p_setter, const StringName& p_getter, int p_index = -1);
    static void add_property_group(const StringName& p_class, const String& p_name,
                                   const String& p_prefix = "");
    static bool set_property(Object* p_object, const StringName& p_property, const Variant& p_value,
                             bool* r_valid = nullptr);
    static bool get_property(Object* p_object, const StringName& p_property, Variant& r_value);
    static int get_property_index(const StringName& p_class, const StringName& p_property,
                                  bool* r_is_valid = nullptr);
    static Variant::Type get_property_type(const StringName& p_class, const StringName& p_property,
                                           bool* r_is_valid = nullptr);
    static StringName get_property_setter(const StringName& p_class, const StringName& p_property);
    static StringName get_property_getter(const StringName& p_class, const StringName& p_property);
    static bool has_property(const StringName& p_class, const StringName& p_property,
                             bool p_no_inheritance = false);
    static void get_property_list(const StringName& p_class, List<PropertyInfo>* p_list,
                                  bool p_no_inheritance = false, const Object* p_validator = nullptr);
    static void set_property_default_value(const StringName& p_class, const StringName& p_name,
                                           const Variant& p_default);
    static Variant class_get_default_property_value(const StringName& p_class, const StringName& p_property,
                                                    bool* r_valid = nullptr);
    static void cleanup_defaults();
};

#define BIND_CONSTANT(m_constant)                                                                            \
    ClassDB::bind_integer_constant(get_class_static(), StringName(), #m_constant, m_constant);

// The constant's enum is named by VARIANT_ENUM_CAST; "Class::Enum" files it under "Enum".
#define BIND_ENUM_CONSTANT(m_constant)                                                                       \
    ClassDB::bind_integer_constant(get_class_static(),                                                       \
                                   String(EnumName<decltype(m_constant)>::name).replace("::", "."),          \
                                   #m_constant, m_constant);
