#pragma once

// The interfaces through which objects reach script languages. The object
// model knows no language: an object holds a Script (a resource of one
// language) and the ScriptInstance that script made for it, and each
// language is one ScriptLanguage registered with the ScriptServer. Slots
// without a body here are supplied by every language.

#include "core/error_list.h"
#include "core/hash_map.h"
#include "core/io/multiplayer_api.h"
#include "core/list.h"
#include "core/map.h"
#include "core/pair.h"
#include "core/property_info.h"
#include "core/resource.h"
#include "core/set.h"
#include "core/string_name.h"
#include "core/variant.h"

class Object;
class ScriptInstance;
class PlaceHolderScriptInstance;
class ScriptLanguage;

// One script of one language, a resource that makes one instance per object
// that carries it.
class Script : public Resource {
    ORVCLASS(Script, Resource)

    // Script values of the listings below.
    Variant _get_property_default_value(const StringName& p_property);
    Array _get_script_property_list();
    Array _get_script_method_list();
    Array _get_script_signal_list();
    Dictionary _get_script_constant_map();

protected:
    // Once made, a script records its language as the one a debugger breaks in.
    void _notification(int p_what);
    static void _bind_methods();
    // A script is reloaded by its language, never from the editor's file watch.
    bool editor_can_reload_from_file() override { return false; }

    friend class PlaceHolderScriptInstance;
    // Told when a placeholder of this script is being destroyed.
    virtual void _placeholder_erased(PlaceHolderScriptInstance*) {}

public:
    // Whether instances can be made now; without, an object keeps the
    // script and has no instance.
    virtual bool can_instance() const = 0;
    virtual Ref<Script> get_base_script() const = 0;
    virtual bool inherits_script(const Ref<Script>& p_script) const = 0;
    // The engine class that instances attach to.
    virtual StringName get_instance_base_type() const = 0;
    // A new instance for p_this, owned by that object.
    virtual ScriptInstance* instance_create(Object* p_this) = 0;
    virtual PlaceHolderScriptInstance* placeholder_instance_create(Object*) { return nullptr; }
    virtual bool instance_has(const Object* p_this) const = 0;

    virtual bool has_source_code() const = 0;
    virtual String get_source_code() const = 0;
    virtual void set_source_code(const String& p_code) = 0;
    virtual Error reload(bool p_keep_state = false) = 0;

    virtual bool has_method(const StringName& p_method) const = 0;
    virtual MethodInfo get_method_info(const StringName& p_method) const = 0;
    virtual bool is_tool() const = 0;
    virtual bool is_valid() const = 0;
    virtual ScriptLanguage* get_language() const = 0;

    virtual bool has_script_signal(const StringName& p_signal) const = 0;
    // The listings append to the caller's list.
    virtual void get_script_signal_list(List<MethodInfo>* r_signals) const = 0;
    // True when the script has a default for the property; r_value takes it.
    virtual bool get_property_default_value(const StringName& p_property, Variant& r_value) const = 0;
    virtual void update_exports() {}
    virtual void get_script_method_list(List<MethodInfo>* p_list) const = 0;
    virtual void get_script_property_list(List<PropertyInfo>* p_list) const = 0;
    virtual int get_member_line(const StringName&) const { return -1; }
    virtual void get_constants(Map<StringName, Variant>*) {}
    virtual void get_members(Set<StringName>*) {}
    // A placeholder of a script in fallback mode keeps any property by name.
    virtual bool is_placeholder_fallback_enabled() const { return false; }
};

// The state of one script attached to one object, which owns it.
class ScriptInstance {
public:
    virtual bool set(const StringName& p_name, const Variant& p_value) = 0;
    virtual bool get(const StringName& p_name, Variant& r_ret) const = 0;
    virtual void get_property_list(List<PropertyInfo>* p_properties) const = 0;
    virtual Variant::Type get_property_type(const StringName& p_name, bool* r_is_valid = nullptr) const = 0;
    virtual Object* get_owner() { return nullptr; }
    // Appends (name, value) for every stored property the instance answers.
    virtual void get_property_state(List<Pair<StringName, Variant>>& r_state);

    virtual void get_method_list(List<MethodInfo>* p_list) const = 0;
    virtual bool has_method(const StringName& p_method) const = 0;
    // The arguments end at the first Nil; the call error is dropped.
    virtual Variant call(const StringName& p_method, const Variant& p_arg1 = Variant(),
                         const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                         const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                         const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                         const Variant& p_arg8 = Variant());
    virtual Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                         Variant::CallError& r_error) = 0;
    virtual void call_multilevel(const StringName& p_method, const Variant& p_arg1 = Variant(),
                                 const Variant& p_arg2 = Variant(), const Variant& p_arg3 = Variant(),
                                 const Variant& p_arg4 = Variant(), const Variant& p_arg5 = Variant(),
                                 const Variant& p_arg6 = Variant(), const Variant& p_arg7 = Variant(),
                                 const Variant& p_arg8 = Variant());
    virtual void call_multilevel(const StringName& p_method, const Variant** p_args, int p_argcount);
    virtual void call_multilevel_reversed(const StringName& p_method, const Variant** p_args, int p_argcount);
    virtual void notification(int p_notification) = 0;
    // Only a valid answer replaces the object's own text form.
    virtual String to_string(bool* r_valid) {
        if (r_valid) *r_valid = false;
        return String();
    }

    // Told when a counted owner gains its second holder or drops back to
    // one or none; answering false at none keeps it alive.
    virtual void refcount_incremented() {}
    virtual bool refcount_decremented() { return true; }

    virtual Ref<Script> get_script() const = 0;
    virtual bool is_placeholder() const { return false; }
    // Last resorts of the owner's property access; they handle nothing here.
    virtual void property_set_fallback(const StringName&, const Variant&, bool* r_valid) {
        if (r_valid) *r_valid = false;
    }
    virtual Variant property_get_fallback(const StringName&, bool* r_valid) {
        if (r_valid) *r_valid = false;
        return Variant();
    }

    virtual MultiplayerAPI::RPCMode get_rpc_mode(const StringName& p_method) const = 0;
    virtual MultiplayerAPI::RPCMode get_rset_mode(const StringName& p_variable) const = 0;
    virtual ScriptLanguage* get_language() = 0;
    virtual ~ScriptInstance() = default;
};

// Completion option of the code tools; the object model passes it through.
struct ScriptCodeCompletionOption {
    enum Kind {
        KIND_CLASS,
        KIND_FUNCTION,
        KIND_SIGNAL,
        KIND_VARIABLE,
        KIND_MEMBER,
        KIND_ENUM,
        KIND_CONSTANT,
        KIND_NODE_PATH,
        KIND_FILE_PATH,
        KIND_PLAIN_TEXT,
    };
    Kind kind = KIND_PLAIN_TEXT;
    String display;
    String insert_text;
};

// A cache of resources as the code tools have them loaded. No class of the
// engine derives from it, so the singleton stays null unless one is made.
class ScriptCodeCompletionCache {
    inline static ScriptCodeCompletionCache* singleton = nullptr;

public:
    virtual Ref<Resource> lookup_cached_resource(const String& p_path) = 0;
    virtual ~ScriptCodeCompletionCache() = default;
    static ScriptCodeCompletionCache* get_singleton() { return singleton; }
    ScriptCodeCompletionCache() { singleton = this; }
};

// One script language.
class ScriptLanguage {
public:
    // One call stack level, innermost first in a stack.
    struct StackInfo {
        String file;
        String func;
        int line = 0;
    };
    // Totals of one function since profiling started (or for one frame).
    struct ProfilingInfo {
        StringName signature;
        uint64_t call_count = 0;
        uint64_t total_time = 0; // microseconds
        uint64_t self_time = 0;  // microseconds in the function's own code
    };
    // A complaint of `validate`; passed through, never read here.
    struct Warning {
        int line = 0;
        int code = 0;
        String string_code;
        String message;
    };
    // Where `lookup_code` found a symbol; passed through, never read here.
    struct LookupResult {
        enum Type {
            RESULT_SCRIPT_LOCATION,
            RESULT_CLASS,
            RESULT_CLASS_CONSTANT,
            RESULT_CLASS_PROPERTY,
            RESULT_CLASS_METHOD,
            RESULT_CLASS_ENUM,
            RESULT_CLASS_TBD_GLOBALSCOPE,
        };
        Type type = RESULT_SCRIPT_LOCATION;
        Ref<Script> script;
        String class_name;
        String class_member;
        int location = 0;
    };

    virtual String get_name() const = 0;
    virtual void init() = 0;
    virtual String get_type() const = 0;
    virtual String get_extension() const = 0;
    virtual Error execute_file(const String& p_path) = 0;
    virtual void finish() = 0;

    // --- Editor support ---------------------------------------------------------------
    virtual void get_reserved_words(List<String>* p_words) const = 0;
    virtual bool is_control_flow_keyword(String p_keyword) const = 0;
    virtual void get_comment_delimiters(List<String>* p_delimiters) const = 0;
    virtual void get_string_delimiters(List<String>* p_delimiters) const = 0;
    virtual Ref<Script> get_template(const String& p_class_name, const String& p_base_class_name) const = 0;
    virtual void make_template(const String&, const String&, Ref<Script>&) {}
    virtual bool is_using_templates() { return false; }
    virtual bool validate(const String& p_script, int& r_line_error, int& r_col_error, String& r_test_error,
                          const String& p_path = "", List<String>* r_functions = nullptr,
                          List<Warning>* r_warnings = nullptr, Set<int>* r_safe_lines = nullptr) const = 0;
    // The complaint about an unusable script path; empty when there is none.
    virtual String validate_path(const String&) const { return String(); }
    virtual Script* create_script() const = 0;
    virtual bool has_named_classes() const = 0;
    virtual bool supports_builtin_mode() const = 0;
    virtual bool can_inherit_from_file() { return false; }
    virtual int find_function(const String& p_function, const String& p_code) const = 0;
    virtual String make_function(const String& p_class, const String& p_name,
                                 const PoolStringArray& p_args) const = 0;
    virtual Error open_in_external_editor(const Ref<Script>&, int, int) { return ERR_UNAVAILABLE; }
    virtual bool overrides_external_editor() { return false; }
    virtual Error complete_code(const String&, const String&, Object*, List<ScriptCodeCompletionOption>*, bool&,
                                String&) {
        return ERR_UNAVAILABLE;
    }
    virtual Error lookup_code(const String&, const String&, const String&, Object*, LookupResult&) {
        return ERR_UNAVAILABLE;
    }
    virtual void auto_indent_code(String& p_code, int p_from_line, int p_to_line) const = 0;
    virtual void add_global_constant(const StringName& p_variable, const Variant& p_value) = 0;
    virtual void add_named_global_constant(const StringName&, const Variant&) {}
    virtual void remove_named_global_constant(const StringName&) {}

    // Told on the new thread itself, before and after the thread's function runs.
    virtual void thread_enter() {}
    virtual void thread_exit() {}

    // --- Debugger support -------------------------------------------------------------
    virtual String debug_get_error() const = 0;
    virtual int debug_get_stack_level_count() const = 0;
    virtual int debug_get_stack_level_line(int p_level) const = 0;
    virtual String debug_get_stack_level_function(int p_level) const = 0;
    virtual String debug_get_stack_level_source(int p_level) const = 0;
    // The two lists come back equally long.
    virtual void debug_get_stack_level_locals(int p_level, List<String>* p_locals, List<Variant>* p_values,
                                              int p_max_subitems = -1, int p_max_depth = -1) = 0;
    virtual void debug_get_stack_level_members(int p_level, List<String>* p_members, List<Variant>* p_values,
                                               int p_max_subitems = -1, int p_max_depth = -1) = 0;
    virtual ScriptInstance* debug_get_stack_level_instance(int) { return nullptr; }
    virtual void debug_get_globals(List<String>* p_globals, List<Variant>* p_values, int p_max_subitems = -1,
                                   int p_max_depth = -1) = 0;
    virtual String debug_parse_stack_level_expression(int p_level, const String& p_expression,
                                                      int p_max_subitems = -1, int p_max_depth = -1) = 0;
    virtual Vector<StackInfo> debug_get_current_stack_info() { return Vector<StackInfo>(); }

    virtual void reload_all_scripts() = 0;
    virtual void reload_tool_script(const Ref<Script>& p_script, bool p_soft_reload) = 0;
    virtual void get_recognized_extensions(List<String>* p_extensions) const = 0;
    virtual void get_public_functions(List<MethodInfo>* p_functions) const = 0;
    virtual void get_public_constants(List<Pair<String, Variant>>* p_constants) const = 0;

    // --- Profiling: at most p_info_max entries written, their count returned ------------
    virtual void profiling_start() = 0;
    virtual void profiling_stop() = 0;
    virtual int profiling_get_accumulated_data(ProfilingInfo* p_info_arr, int p_info_max) = 0;
    virtual int profiling_get_frame_data(ProfilingInfo* p_info_arr, int p_info_max) = 0;

    // --- Per-object bindings: a language that keeps none answers null ---------------------
    virtual void* alloc_instance_binding_data(Object*) { return nullptr; }
    virtual void free_instance_binding_data(void*) {}
    // The same count changes as a script instance hears, for a language's binding.
    virtual void refcount_incremented_instance_binding(Object*) {}
    virtual bool refcount_decremented_instance_binding(Object*) { return true; }

    // Once per main-loop iteration.
    virtual void frame() {}

    // --- Global classes --------------------------------------------------------------------
    virtual bool handles_global_class_type(const String&) const { return false; }
    virtual String get_global_class_name(const String&, String* = nullptr, String* = nullptr) const {
        return String();
    }

    virtual ~ScriptLanguage() = default;
};

// The registry of script languages and of the global script classes. A
// language's index is also the index of its binding slot on every object.
class ScriptServer {
public:
    static constexpr int MAX_LANGUAGES = 16;

    // A script class known by name throughout the project.
    struct GlobalScriptClass {
        StringName language;
        String path;
        String base;
    };

    static ScriptLanguage* _languages[MAX_LANGUAGES];
    static int _language_count;
    // Set by finish_languages and never cleared: objects then no longer
    // call the languages' binding hooks.
    static bool languages_finished;
    // Called with a script path the resource cache does not hold.
    static void (*edit_request_func)(const String&);

private:
    static bool scripting_enabled;
    static bool reload_scripts_on_save;
    static HashMap<StringName, GlobalScriptClass, StringName::Hasher>& global_classes();

public:
    static void set_scripting_enabled(bool p_enabled) { scripting_enabled = p_enabled; }
    static bool is_scripting_enabled() { return scripting_enabled; }
    static void set_reload_scripts_on_save(bool p_enable) { reload_scripts_on_save = p_enable; }
    static bool is_reload_scripts_on_save_enabled() { return reload_scripts_on_save; }

    static int get_language_count() { return _language_count; }
    // Null (with an index report) for an index outside the registered languages.
    static ScriptLanguage* get_language(int p_idx);
    // The server does not own languages: whoever registers one deletes it.
    static void register_language(ScriptLanguage* p_language);
    // The last language moves into the freed index.
    static void unregister_language(ScriptLanguage* p_language);
    static bool are_languages_finished() { return languages_finished; }

    // Tell every language, in index order, that the calling thread begins
    // or ends its work. No lock: languages are registered before threads
    // start and unregistered after they end.
    static void thread_enter();
    static void thread_exit();

    // Loads the global classes from the project settings, then initialises
    // every language.
    static void init_languages();
    static void finish_languages();

    static void global_classes_clear();
    // Refused (reported, nothing changed) when the class would inherit itself.
    static void add_global_class(const StringName& p_class, const StringName& p_base, const StringName& p_language,
                                 const String& p_path);
    static void remove_global_class(const StringName& p_class);
    static bool is_global_class(const StringName& p_class);
    static StringName get_global_class_language(const StringName& p_class);
    static String get_global_class_path(const String& p_class);
    static StringName get_global_class_base(const String& p_class);
    // The engine class at the end of the chain of bases.
    static StringName get_global_class_native_base(const String& p_class);
    // Appends every class name, sorted by text.
    static void get_global_class_list(List<StringName>* r_global_classes);
    // Writes the table to the project settings when it changed.
    static void save_global_classes();
};

// A script instance that runs no code: it stands in for a script that cannot
// run, keeping the script's property list, the values that differ from the
// script's defaults and the script's constants. In fallback mode (asked of
// the script on every call) it keeps any property by name.
class PlaceHolderScriptInstance : public ScriptInstance {
    Object* owner;
    List<PropertyInfo> properties;
    Map<StringName, Variant> values;
    Map<StringName, Variant> constants;
    ScriptLanguage* language;
    Ref<Script> script;

    bool _fallback() const { return script.is_valid() && script->is_placeholder_fallback_enabled(); }
    bool _script_default(const StringName& p_name, Variant& r_value) const {
        return script.is_valid() && script->get_property_default_value(p_name, r_value);
    }

public:
    PlaceHolderScriptInstance(ScriptLanguage* p_language, Ref<Script> p_script, Object* p_owner);
    ~PlaceHolderScriptInstance() override;

    // Takes the script's new property list and defaults.
    void update(const List<PropertyInfo>& p_properties, const Map<StringName, Variant>& p_values);

    bool set(const StringName& p_name, const Variant& p_value) override;
    bool get(const StringName& p_name, Variant& r_ret) const override;
    void get_property_list(List<PropertyInfo>* p_properties) const override;
    Variant::Type get_property_type(const StringName& p_name, bool* r_is_valid = nullptr) const override;
    Object* get_owner() override { return owner; }

    void get_method_list(List<MethodInfo>* p_list) const override;
    bool has_method(const StringName& p_method) const override;
    Variant call(const StringName&, const Variant& = Variant(), const Variant& = Variant(),
                 const Variant& = Variant(), const Variant& = Variant(), const Variant& = Variant(),
                 const Variant& = Variant(), const Variant& = Variant(), const Variant& = Variant()) override {
        return Variant();
    }
    Variant call(const StringName&, const Variant**, int, Variant::CallError& r_error) override {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        return Variant();
    }
    void notification(int) override {}

    Ref<Script> get_script() const override { return script; }
    bool is_placeholder() const override { return true; }
    void property_set_fallback(const StringName& p_name, const Variant& p_value, bool* r_valid = nullptr) override;
    Variant property_get_fallback(const StringName& p_name, bool* r_valid = nullptr) override;

    MultiplayerAPI::RPCMode get_rpc_mode(const StringName&) const override {
        return MultiplayerAPI::RPC_MODE_DISABLED;
    }
    MultiplayerAPI::RPCMode get_rset_mode(const StringName&) const override {
        return MultiplayerAPI::RPC_MODE_DISABLED;
    }
    ScriptLanguage* get_language() override { return language; }
};
