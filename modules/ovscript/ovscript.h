#pragma once

// The script resource of the language (one object per script class, inner
// classes included) and the instance that joins one engine object to one
// script class.

#include "core/map.h"
#include "core/property_info.h"
#include "core/script_language.h"
#include "core/self_list.h"
#include "core/set.h"
#include "modules/ovscript/ovscript_data_type.h"
#include "modules/ovscript/ovscript_function.h"

class OVScriptInstance;

class OVScript : public Script {
    ORVCLASS(OVScript, Script);

public:
    struct MemberInfo {
        int index = 0;
        StringName setter;
        StringName getter;
        int rpc_mode = 0;
        OVScriptDataType data_type;
    };

private:
    friend class OVScriptCompiler;
    friend class OVScriptFunction;
    friend class OVScriptInstance;
    friend class OVScriptFunctionState;
    friend class OVScriptLanguage;
    friend class ResourceFormatLoaderOVScript;

    bool tool = false;
    bool valid = false;
    Ref<OVScriptNativeClass> native;
    Ref<OVScript> base;
    OVScript* _base = nullptr;
    OVScript* _owner = nullptr;
    Set<StringName> members;
    Map<StringName, Variant> constants;
    Map<StringName, OVScriptFunction*> member_functions;
    Map<StringName, MemberInfo> member_indices;
    Map<StringName, Ref<OVScript>> subclasses;
    Map<StringName, Vector<StringName>> script_signals;
    Map<StringName, PropertyInfo> member_info;
    OVScriptFunction* initializer = nullptr;
    Set<Object*> instances;
    String source;
    String path;
    String name;
    String fully_qualified_name;
    SelfList<OVScriptFunctionState>::List pending_func_states;

    void _clear_pending_func_states();
    void _save_orphaned_subclasses();
    void _set_subclass_path(Ref<OVScript>& p_sc, const String& p_path);
    OVScriptInstance* _create_instance(const Variant** p_args, int p_argcount, Object* p_owner, bool p_is_ref,
                                       Variant::CallError& r_error);
    // The function list of one class, built from the compiled records.
    static MethodInfo _method_info(const OVScriptFunction* p_func);

protected:
    bool _get(const StringName& p_name, Variant& r_ret) const;
    bool _set(const StringName& p_name, const Variant& p_value);
    void _get_property_list(List<PropertyInfo>* p_properties) const;
    static void _bind_methods();

public:
    Variant _new(const Variant** p_args, int p_argcount, Variant::CallError& r_error);
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override;
    using Object::call;

    bool can_instance() const override { return valid; }
    Ref<Script> get_base_script() const override;
    bool inherits_script(const Ref<Script>& p_script) const override;
    StringName get_instance_base_type() const override;
    ScriptInstance* instance_create(Object* p_this) override;
    bool instance_has(const Object* p_this) const override;
    bool has_source_code() const override { return !source.empty(); }
    String get_source_code() const override { return source; }
    void set_source_code(const String& p_code) override;
    Error reload(bool p_keep_state = false) override;
    bool has_method(const StringName& p_method) const override { return member_functions.has(p_method); }
    MethodInfo get_method_info(const StringName& p_method) const override;
    bool is_tool() const override { return tool; }
    bool is_valid() const override { return valid; }
    ScriptLanguage* get_language() const override;
    bool has_script_signal(const StringName& p_signal) const override;
    void get_script_signal_list(List<MethodInfo>* r_signals) const override;
    bool get_property_default_value(const StringName&, Variant&) const override { return false; }
    void get_script_method_list(List<MethodInfo>* p_list) const override;
    void get_script_property_list(List<PropertyInfo>* p_list) const override;
    void get_constants(Map<StringName, Variant>* p_constants) override;
    void get_members(Set<StringName>* p_members) override;

    const Ref<OVScript>& get_base() const { return base; }
    const Map<StringName, OVScriptFunction*>& debug_get_member_functions() const { return member_functions; }
    const Map<StringName, Ref<OVScript>>& get_subclasses() const { return subclasses; }
    const Map<StringName, MemberInfo>& debug_get_member_indices() const { return member_indices; }
    StringName debug_get_member_by_index(int p_idx) const;
    const String& get_script_path() const { return path; }
    // The class that declares this inner class; null for a file's own class.
    OVScript* get_owner_class() const { return _owner; }
    // The class's name as declared (an inner class's name, a file's class_name).
    const String& get_declared_name() const { return name; }
    const String& get_fully_qualified_name() const { return fully_qualified_name; }
    String _get_debug_path() const;

    Error load_source_code(const String& p_path);
    Error load_byte_code(const String& p_path);
    Vector<uint8_t> get_as_byte_code() const;

    OVScript();
    ~OVScript();
};

class OVScriptInstance : public ScriptInstance {
    friend class OVScript;
    friend class OVScriptFunction;
    friend class OVScriptFunctionState;
    friend class OVScriptCompiler;

    Object* owner = nullptr;
    Ref<OVScript> script;
    Vector<Variant> members;
    bool owner_is_reference = false;
    SelfList<OVScriptFunctionState>::List pending_func_states;

public:
    bool set(const StringName& p_name, const Variant& p_value) override;
    bool get(const StringName& p_name, Variant& r_ret) const override;
    void get_property_list(List<PropertyInfo>* p_properties) const override;
    Variant::Type get_property_type(const StringName& p_name, bool* r_is_valid = nullptr) const override;
    Object* get_owner() override { return owner; }
    void get_method_list(List<MethodInfo>* p_list) const override;
    bool has_method(const StringName& p_method) const override;
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override;
    using ScriptInstance::call;
    void call_multilevel(const StringName& p_method, const Variant** p_args, int p_argcount) override;
    using ScriptInstance::call_multilevel;
    void call_multilevel_reversed(const StringName& p_method, const Variant** p_args, int p_argcount) override;
    void notification(int p_notification) override;
    String to_string(bool* r_valid) override;
    Ref<Script> get_script() const override;
    MultiplayerAPI::RPCMode get_rpc_mode(const StringName& p_method) const override;
    MultiplayerAPI::RPCMode get_rset_mode(const StringName& p_variable) const override;
    ScriptLanguage* get_language() override;

    // A member value by its slot; null when the slot lies beyond this
    // instance's storage (a reload that kept state may add members).
    Variant* member_at(int p_index) {
        return (p_index >= 0 && p_index < members.size()) ? &members.writer[p_index] : nullptr;
    }
    int get_member_count() const { return members.size(); }

    OVScriptInstance() = default;
    ~OVScriptInstance();
};
