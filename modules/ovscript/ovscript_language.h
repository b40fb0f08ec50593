#pragma once

// The language object: one per process. It holds the global table that
// compiled code addresses by index, the named globals, the registry of inner
// classes that outlived their outer script, and the lock of the language.

#include "core/map.h"
#include "core/os/mutex.h"
#include "core/script_language.h"
#include "modules/ovscript/ovscript.h"

class OVScriptLanguage : public ScriptLanguage {
public:
    // One call level as the debugger reads it: pointers into a running frame.
    struct StackLevel {
        Variant* stack = nullptr;
        const OVScriptFunction* function = nullptr;
        OVScriptInstance* instance = nullptr;
        int* ip = nullptr;
        int* line = nullptr;
    };

private:
    static OVScriptLanguage* singleton;

    Variant* _global_array = nullptr;
    Vector<Variant> global_array;
    Map<StringName, int> globals;
    Map<StringName, Variant> named_globals;
    int _debug_parse_error_line = -1;
    String _debug_parse_error_file;
    String _debug_error_text;
    int _debug_call_stack_pos = 0;
    int _debug_call_stack_max = 0;
    StackLevel* _debug_call_stack = nullptr;
    // The debugger's level for p_level, or null (reported) out of range.
    const StackLevel* _debug_level(int p_level) const;
    bool _debug_parse_mode() const { return _debug_parse_error_line >= 0; }
    Map<String, ObjectID> orphan_subclasses;

    void _add_global(const StringName& p_name, const Variant& p_value);

public:
    struct Strings {
        StringName _init;
        StringName _notification;
        StringName _set;
        StringName _get;
        StringName _get_property_list;
        StringName _script_source;
    } strings;

    Mutex lock;

    static OVScriptLanguage* get_singleton() { return singleton; }

    const Map<StringName, int>& get_global_map() const { return globals; }
    Variant* get_global_array() const { return _global_array; }
    int get_global_array_size() const { return global_array.size(); }
    const Map<StringName, Variant>& get_named_globals_map() const { return named_globals; }

    void add_orphan_subclass(const String& p_qualified_name, const ObjectID& p_subclass);
    Ref<OVScript> get_orphan_subclass(const String& p_qualified_name);

    String get_name() const override { return "OVScript"; }
    void init() override;
    String get_type() const override { return "OVScript"; }
    String get_extension() const override { return "ov"; }
    Error execute_file(const String&) override { return OK; }
    void finish() override {}

    void get_reserved_words(List<String>* p_words) const override;
    bool is_control_flow_keyword(String p_keyword) const override;
    void get_comment_delimiters(List<String>* p_delimiters) const override;
    void get_string_delimiters(List<String>* p_delimiters) const override;
    Ref<Script> get_template(const String& p_class_name, const String& p_base_class_name) const override;
    bool validate(const String& p_script, int& r_line_error, int& r_col_error, String& r_test_error,
                  const String& p_path = "", List<String>* r_functions = nullptr,
                  List<ScriptLanguage::Warning>* r_warnings = nullptr, Set<int>* r_safe_lines = nullptr) const override;
    Script* create_script() const override;
    bool has_named_classes() const override { return false; }
    void make_template(const String& p_template, const String& p_base_class_name, Ref<Script>& p_script) override;
    bool is_using_templates() override { return true; }
    Error complete_code(const String&, const String&, Object*, List<ScriptCodeCompletionOption>*, bool&,
                        String&) override {
        return OK; // no completion: nothing is offered
    }
    // The template text with its placeholders filled, and the indentation unit.
    virtual String _get_processed_template(const String& p_template, const String& p_base_class_name) const;
    virtual String _get_indentation() const { return "\t"; }
    bool supports_builtin_mode() const override { return true; }
    bool can_inherit_from_file() override { return true; }
    int find_function(const String& p_function, const String& p_code) const override;
    String make_function(const String& p_class, const String& p_name, const PoolStringArray& p_args) const override;
    void auto_indent_code(String& p_code, int p_from_line, int p_to_line) const override;
    void add_global_constant(const StringName& p_variable, const Variant& p_value) override;
    void add_named_global_constant(const StringName& p_name, const Variant& p_value) override;
    void remove_named_global_constant(const StringName& p_name) override;

    String debug_get_error() const override { return _debug_error_text; }
    int debug_get_stack_level_count() const override;
    int debug_get_stack_level_line(int p_level) const override;
    String debug_get_stack_level_function(int p_level) const override;
    String debug_get_stack_level_source(int p_level) const override;
    void debug_get_stack_level_locals(int p_level, List<String>* p_locals, List<Variant>* p_values,
                                      int p_max_subitems = -1, int p_max_depth = -1) override;
    void debug_get_stack_level_members(int p_level, List<String>* p_members, List<Variant>* p_values,
                                       int p_max_subitems = -1, int p_max_depth = -1) override;
    ScriptInstance* debug_get_stack_level_instance(int p_level) override;
    void debug_get_globals(List<String>* p_globals, List<Variant>* p_values, int p_max_subitems = -1,
                           int p_max_depth = -1) override;
    String debug_parse_stack_level_expression(int, const String&, int = -1, int = -1) override { return String(); }
    Vector<StackInfo> debug_get_current_stack_info() override;
    // The interpreter's record of call levels while a debugger exists: a
    // level enters when a call starts on the main thread and leaves when it
    // ends; false when there is no room (or no debugger stack).
    bool debug_enter_level(const StackLevel& p_level);
    void debug_leave_level();
    bool debug_records_levels() const { return _debug_call_stack != nullptr; }
    // A stop of the script debugger at the current line, on the main thread.
    bool debug_break(const String& p_error, bool p_allow_continue = true);
    bool debug_break_parse(const String& p_file, int p_line, const String& p_error);

    void reload_all_scripts() override {}
    void reload_tool_script(const Ref<Script>&, bool) override {}
    void get_recognized_extensions(List<String>* p_extensions) const override;
    void get_public_functions(List<MethodInfo>* p_functions) const override;
    void get_public_constants(List<Pair<String, Variant>>* p_constants) const override;
    void profiling_start() override {}
    void profiling_stop() override {}
    int profiling_get_accumulated_data(ProfilingInfo*, int) override { return 0; }
    int profiling_get_frame_data(ProfilingInfo*, int) override { return 0; }
    void frame() override {}
    bool handles_global_class_type(const String& p_type) const override { return p_type == "OVScript"; }
    String get_global_class_name(const String& p_path, String* r_base_type = nullptr,
                                 String* r_icon_path = nullptr) const override;

    OVScriptLanguage();
    ~OVScriptLanguage();
};
