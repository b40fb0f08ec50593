#pragma once

// A small script language for tests of whatever calls into scripts: a
// ToyScript holds properties with defaults, constants, signals and methods
// written as C++ callbacks; its ToyScriptInstance keeps the property values
// of one object, runs those callbacks and records what it hears
// (notifications, count changes). ToyLanguage answers every language slot
// with an empty or fixed answer and counts the calls the server makes.
// For debugger tests it also runs toy programs: nested calls (enter, leave)
// of functions whose lines run one by one (run_line), each line passing the
// debugger's per-line hook; it answers the debugging slots from that call
// stack and the profiling slots from entries the test provides.
// Header only, so any test program can use it with the core alone.

#include <functional>
#include <utility>
#include <vector>

#include "core/class_db.h"
#include "core/map.h"
#include "core/script_debugger.h"
#include "core/script_language.h"

namespace orvik::test {

class ToyScript;

// Names with values, in the order a debugger lists them.
typedef std::vector<std::pair<String, Variant>> ToyVariables;

// One call level of a toy program.
struct ToyFrame {
    String source;
    StringName source_name; // interned once, as an interpreter keeps it
    String function;
    int line = 0;
    ToyVariables locals;
    ToyVariables members;
};

class ToyLanguage : public ScriptLanguage {
    const ToyFrame* level(int p_level) const {
        if (p_level < 0 || p_level >= int(stack.size())) return nullptr;
        return &stack[stack.size() - 1 - size_t(p_level)];
    }
    static void list_variables(const ToyVariables& p_variables, List<String>* r_names, List<Variant>* r_values) {
        for (const auto& [name, value] : p_variables) {
            r_names->push_back(name);
            r_values->push_back(value);
        }
    }
    static int hand_out(const std::vector<ProfilingInfo>& p_entries, ProfilingInfo* p_to, int p_max, int p_extra) {
        int written = 0;
        for (; written < p_max && written < int(p_entries.size()); written++) p_to[written] = p_entries[written];
        return written + p_extra;
    }

public:
    int inits = 0;
    int finishes = 0;
    int thread_enters = 0;
    int thread_exits = 0;
    int frames = 0;

    String get_name() const override { return "ToyScript"; }
    void init() override { inits++; }
    String get_type() const override { return "ToyScript"; }
    String get_extension() const override { return "toy"; }
    Error execute_file(const String&) override { return ERR_UNAVAILABLE; }
    void finish() override { finishes++; }

    void get_reserved_words(List<String>*) const override {}
    bool is_control_flow_keyword(String) const override { return false; }
    void get_comment_delimiters(List<String>* p_delimiters) const override { p_delimiters->push_back("#"); }
    void get_string_delimiters(List<String>* p_delimiters) const override { p_delimiters->push_back("\" \""); }
    Ref<Script> get_template(const String&, const String&) const override { return Ref<Script>(); }
    bool validate(const String&, int&, int&, String&, const String&, List<String>*, List<Warning>*,
                  Set<int>*) const override {
        return true;
    }
    Script* create_script() const override;
    bool has_named_classes() const override { return false; }
    bool supports_builtin_mode() const override { return true; }
    int find_function(const String&, const String&) const override { return -1; }
    String make_function(const String&, const String&, const PoolStringArray&) const override { return String(); }
    void auto_indent_code(String&, int, int) const override {}
    void add_global_constant(const StringName&, const Variant&) override {}
    void thread_enter() override { thread_enters++; }
    void thread_exit() override { thread_exits++; }

    // --- Toy programs under a debugger ------------------------------------------------
    std::vector<ToyFrame> stack; // outermost first: level 0 is the last
    ToyVariables globals;
    String debug_error; // the reason of the last stop
    int stops = 0;      // lines that stopped in the debugger

    // A call of p_function of p_source; the frame stays valid until the next enter.
    ToyFrame& enter(const String& p_source, const String& p_function) {
        ToyFrame frame;
        frame.source = p_source;
        frame.source_name = StringName(p_source);
        frame.function = p_function;
        stack.push_back(std::move(frame));
        return stack.back();
    }
    void leave() { stack.pop_back(); }
    // A new line of the innermost function, with the interpreter's
    // per-line hook: while no debugger exists it is one null test.
    void run_line(int p_line) {
        stack.back().line = p_line;
        if (ScriptDebugger* debugger = ScriptDebugger::get_singleton()) {
            if (debugger->line_stops(p_line, stack.back().source_name)) {
                debug_error = "Breakpoint";
                stops++;
                debugger->debug(this, true, false);
            }
            debugger->line_poll();
        }
    }

    String debug_get_error() const override { return debug_error; }
    int debug_get_stack_level_count() const override { return int(stack.size()); }
    int debug_get_stack_level_line(int p_level) const override {
        const ToyFrame* frame = level(p_level);
        return frame ? frame->line : -1;
    }
    String debug_get_stack_level_function(int p_level) const override {
        const ToyFrame* frame = level(p_level);
        return frame ? frame->function : String();
    }
    String debug_get_stack_level_source(int p_level) const override {
        const ToyFrame* frame = level(p_level);
        return frame ? frame->source : String();
    }
    void debug_get_stack_level_locals(int p_level, List<String>* r_names, List<Variant>* r_values, int,
                                      int) override {
        if (const ToyFrame* frame = level(p_level)) list_variables(frame->locals, r_names, r_values);
    }
    void debug_get_stack_level_members(int p_level, List<String>* r_names, List<Variant>* r_values, int,
                                       int) override {
        if (const ToyFrame* frame = level(p_level)) list_variables(frame->members, r_names, r_values);
    }
    void debug_get_globals(List<String>* r_names, List<Variant>* r_values, int, int) override {
        list_variables(globals, r_names, r_values);
    }
    // The toy's expressions are names only: a local, a member or a global, in that order.
    String debug_parse_stack_level_expression(int p_level, const String& p_expression, int, int) override {
        const ToyFrame* frame = level(p_level);
        for (const ToyVariables* scope : {frame ? &frame->locals : nullptr, frame ? &frame->members : nullptr,
                                          (const ToyVariables*)&globals}) {
            if (!scope) continue;
            for (const auto& [name, value] : *scope) {
                if (name == p_expression) return String(value);
            }
        }
        return "Unknown name '" + p_expression + "'";
    }

    void reload_all_scripts() override {}
    void reload_tool_script(const Ref<Script>&, bool) override {}
    void get_recognized_extensions(List<String>* p_extensions) const override { p_extensions->push_back("toy"); }
    void get_public_functions(List<MethodInfo>*) const override {}
    void get_public_constants(List<Pair<String, Variant>>*) const override {}
    // --- Profiling: the entries handed out, the count claimed beyond those
    // written, and what the profiler asked --------------------------------------------
    std::vector<ProfilingInfo> frame_data;
    std::vector<ProfilingInfo> accumulated_data;
    int claim_extra = 0;
    int profiling_starts = 0;
    int profiling_stops = 0;
    int data_asks = 0;
    int last_room = -1;

    void profiling_start() override { profiling_starts++; }
    void profiling_stop() override { profiling_stops++; }
    int profiling_get_accumulated_data(ProfilingInfo* p_info, int p_max) override {
        data_asks++;
        last_room = p_max;
        return hand_out(accumulated_data, p_info, p_max, claim_extra);
    }
    int profiling_get_frame_data(ProfilingInfo* p_info, int p_max) override {
        data_asks++;
        last_room = p_max;
        return hand_out(frame_data, p_info, p_max, claim_extra);
    }
    void frame() override { frames++; }
};

// The state of one ToyScript on one object.
class ToyScriptInstance : public ScriptInstance {
public:
    Object* owner = nullptr;
    Ref<ToyScript> script;
    ScriptLanguage* language = nullptr;
    Map<StringName, Variant> values;
    std::vector<int> notifications;
    int increments = 0;
    int decrements = 0;
    bool keep_alive = false; // answers "must stay" when the count drops to none

    ToyScriptInstance() = default;
    ToyScriptInstance(const Ref<ToyScript>& p_script, Object* p_owner);

    bool set(const StringName& p_name, const Variant& p_value) override {
        Map<StringName, Variant>::Element* E = values.find(p_name);
        if (!E) return false;
        E->value() = p_value;
        return true;
    }
    bool get(const StringName& p_name, Variant& r_ret) const override {
        const Map<StringName, Variant>::Element* E = values.find(p_name);
        if (!E) return false;
        r_ret = E->value();
        return true;
    }
    void get_property_list(List<PropertyInfo>* p_properties) const override;
    Variant::Type get_property_type(const StringName& p_name, bool* r_is_valid = nullptr) const override {
        const Map<StringName, Variant>::Element* E = values.find(p_name);
        if (r_is_valid) *r_is_valid = E != nullptr;
        return E ? E->value().get_type() : Variant::NIL;
    }
    Object* get_owner() override { return owner; }
    void get_method_list(List<MethodInfo>* p_list) const override;
    bool has_method(const StringName& p_method) const override;
    using ScriptInstance::call;
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override;
    void notification(int p_notification) override { notifications.push_back(p_notification); }
    void refcount_incremented() override { increments++; }
    bool refcount_decremented() override {
        decrements++;
        return !keep_alive;
    }
    Ref<Script> get_script() const override;
    MultiplayerAPI::RPCMode get_rpc_mode(const StringName&) const override {
        return MultiplayerAPI::RPC_MODE_DISABLED;
    }
    MultiplayerAPI::RPCMode get_rset_mode(const StringName&) const override {
        return MultiplayerAPI::RPC_MODE_DISABLED;
    }
    ScriptLanguage* get_language() override { return language; }
};

class ToyScript : public Script {
    ORVCLASS(ToyScript, Script)

public:
    // A method body: the owner, the arguments and the call error to fill.
    typedef std::function<Variant(Object*, const Variant**, int, Variant::CallError&)> Method;

    ScriptLanguage* language = nullptr;
    List<PropertyInfo> properties;
    Map<StringName, Variant> defaults;
    Map<StringName, Variant> constants;
    Map<StringName, Method> methods;
    List<MethodInfo> signals;
    String source;
    bool instancing = true;
    bool tool = false;
    bool fallback = false;
    int placeholders_erased = 0;
    int instances_made = 0;

    ToyScript() = default;
    // A script that knows its language from the start, as the languages' own scripts do.
    explicit ToyScript(ScriptLanguage* p_language) : language(p_language) {}

    // A stored script variable with its default.
    void add_property(const StringName& p_name, const Variant& p_default,
                      uint32_t p_usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_SCRIPT_VARIABLE) {
        properties.push_back(PropertyInfo(p_default.get_type(), p_name, PROPERTY_HINT_NONE, "", p_usage));
        defaults[p_name] = p_default;
    }
    void add_method(const StringName& p_name, Method p_method) { methods[p_name] = std::move(p_method); }

    bool can_instance() const override { return instancing; }
    Ref<Script> get_base_script() const override { return Ref<Script>(); }
    bool inherits_script(const Ref<Script>& p_script) const override { return p_script.ptr() == this; }
    StringName get_instance_base_type() const override { return "Object"; }
    ScriptInstance* instance_create(Object* p_this) override {
        instances_made++;
        return memnew(ToyScriptInstance(Ref<ToyScript>(this), p_this));
    }
    bool instance_has(const Object* p_this) const override {
        const ScriptInstance* si = p_this ? p_this->get_script_instance() : nullptr;
        return si && si->get_script().ptr() == this;
    }
    bool has_source_code() const override { return !source.empty(); }
    String get_source_code() const override { return source; }
    void set_source_code(const String& p_code) override { source = p_code; }
    Error reload(bool) override { return OK; }
    bool has_method(const StringName& p_method) const override { return methods.has(p_method); }
    MethodInfo get_method_info(const StringName& p_method) const override { return MethodInfo(String(p_method)); }
    bool is_tool() const override { return tool; }
    bool is_valid() const override { return true; }
    ScriptLanguage* get_language() const override { return language; }
    bool has_script_signal(const StringName& p_signal) const override {
        for (const List<MethodInfo>::Element* E = signals.front(); E; E = E->next()) {
            if (E->get().name == String(p_signal)) return true;
        }
        return false;
    }
    void get_script_signal_list(List<MethodInfo>* r_signals) const override {
        for (const List<MethodInfo>::Element* E = signals.front(); E; E = E->next()) r_signals->push_back(E->get());
    }
    bool get_property_default_value(const StringName& p_property, Variant& r_value) const override {
        const Map<StringName, Variant>::Element* E = defaults.find(p_property);
        if (!E) return false;
        r_value = E->value();
        return true;
    }
    void get_script_method_list(List<MethodInfo>* p_list) const override {
        for (const Map<StringName, Method>::Element* E = methods.front(); E; E = E->next()) {
            p_list->push_back(MethodInfo(String(E->key())));
        }
    }
    void get_script_property_list(List<PropertyInfo>* p_list) const override {
        for (const List<PropertyInfo>::Element* E = properties.front(); E; E = E->next()) p_list->push_back(E->get());
    }
    void get_constants(Map<StringName, Variant>* p_constants) override {
        for (const Map<StringName, Variant>::Element* E = constants.front(); E; E = E->next()) {
            (*p_constants)[E->key()] = E->value();
        }
    }
    bool is_placeholder_fallback_enabled() const override { return fallback; }

protected:
    void _placeholder_erased(PlaceHolderScriptInstance*) override { placeholders_erased++; }
};

inline Script* ToyLanguage::create_script() const {
    return memnew(ToyScript(const_cast<ToyLanguage*>(this)));
}

inline ToyScriptInstance::ToyScriptInstance(const Ref<ToyScript>& p_script, Object* p_owner)
    : owner(p_owner), script(p_script), language(p_script.is_valid() ? p_script->language : nullptr) {
    if (script.is_valid()) values = script->defaults;
}

inline void ToyScriptInstance::get_property_list(List<PropertyInfo>* p_properties) const {
    if (script.is_valid()) script->get_script_property_list(p_properties);
}

inline void ToyScriptInstance::get_method_list(List<MethodInfo>* p_list) const {
    if (script.is_valid()) script->get_script_method_list(p_list);
}

inline bool ToyScriptInstance::has_method(const StringName& p_method) const {
    return script.is_valid() && script->has_method(p_method);
}

inline Variant ToyScriptInstance::call(const StringName& p_method, const Variant** p_args, int p_argcount,
                                       Variant::CallError& r_error) {
    Map<StringName, ToyScript::Method>::Element* E = script.is_valid() ? script->methods.find(p_method) : nullptr;
    if (!E) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        return Variant();
    }
    r_error.error = Variant::CallError::CALL_OK;
    // A copy: the body may replace the script's methods.
    ToyScript::Method body = E->value();
    return body(owner, p_args, p_argcount, r_error);
}

inline Ref<Script> ToyScriptInstance::get_script() const {
    return script;
}

// Registers ToyScript with the class database once per program.
inline void ensure_toy_script_class() {
    static bool done = [] {
        ClassDB::register_class<ToyScript>();
        return true;
    }();
    (void)done;
}

} // namespace orvik::test
