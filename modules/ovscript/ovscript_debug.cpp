// The language's side of the script debugger: breaks, the record of call
// levels, and the queries for levels, locals, members and globals.

#include "core/class_db.h"
#include "core/engine.h"
#include "core/global_constants.h"
#include "core/os/thread.h"
#include "core/script_debugger.h"
#include "modules/ovscript/ovscript_language.h"

static bool ovscript_debug_on_main_thread() { return Thread::get_caller_id() == Thread::main_thread_id; }

bool OVScriptLanguage::debug_break(const String& p_error, bool p_allow_continue) {
    ScriptDebugger* debugger = ScriptDebugger::get_singleton();
    if (!debugger || !ovscript_debug_on_main_thread()) return false;
    _debug_parse_error_line = -1;
    _debug_parse_error_file = "";
    _debug_error_text = p_error;
    debugger->debug(this, p_allow_continue, p_error != "Breakpoint");
    return true;
}

bool OVScriptLanguage::debug_break_parse(const String& p_file, int p_line, const String& p_error) {
    ScriptDebugger* debugger = ScriptDebugger::get_singleton();
    if (!debugger || !ovscript_debug_on_main_thread()) return false;
    _debug_parse_error_line = p_line;
    _debug_parse_error_file = p_file;
    _debug_error_text = p_error;
    debugger->debug(this, false, true);
    return true;
}

bool OVScriptLanguage::debug_enter_level(const StackLevel& p_level) {
    if (!_debug_call_stack || _debug_call_stack_pos >= _debug_call_stack_max || !ovscript_debug_on_main_thread())
        return false;
    _debug_call_stack[_debug_call_stack_pos++] = p_level;
    return true;
}

void OVScriptLanguage::debug_leave_level() {
    ERR_FAIL_COND(_debug_call_stack_pos <= 0);
    _debug_call_stack_pos--;
}

const OVScriptLanguage::StackLevel* OVScriptLanguage::_debug_level(int p_level) const {
    ERR_FAIL_INDEX_V(p_level, _debug_call_stack_pos, nullptr);
    return &_debug_call_stack[_debug_call_stack_pos - 1 - p_level];
}

int OVScriptLanguage::debug_get_stack_level_count() const {
    return _debug_parse_mode() ? 1 : _debug_call_stack_pos;
}

int OVScriptLanguage::debug_get_stack_level_line(int p_level) const {
    if (_debug_parse_mode()) return _debug_parse_error_line;
    const StackLevel* level = _debug_level(p_level);
    return level ? *level->line : -1;
}

String OVScriptLanguage::debug_get_stack_level_function(int p_level) const {
    if (_debug_parse_mode()) return String();
    const StackLevel* level = _debug_level(p_level);
    return level ? String(level->function->get_name()) : String();
}

String OVScriptLanguage::debug_get_stack_level_source(int p_level) const {
    if (_debug_parse_mode()) return _debug_parse_error_file;
    const StackLevel* level = _debug_level(p_level);
    return level ? String(level->function->get_source()) : String();
}

void OVScriptLanguage::debug_get_stack_level_locals(int p_level, List<String>* p_locals, List<Variant>* p_values,
                                                    int, int) {
    if (_debug_parse_mode()) return;
    const StackLevel* level = _debug_level(p_level);
    if (!level) return;
    List<Pair<StringName, int>> locals;
    level->function->debug_get_stack_member_state(*level->line, &locals);
    for (const List<Pair<StringName, int>>::Element* e = locals.front(); e; e = e->next()) {
        p_locals->push_back(e->get().first);
        p_values->push_back(level->stack[e->get().second]);
    }
}

void OVScriptLanguage::debug_get_stack_level_members(int p_level, List<String>* p_members, List<Variant>* p_values,
                                                     int, int) {
    if (_debug_parse_mode()) return;
    const StackLevel* level = _debug_level(p_level);
    if (!level || !level->instance) return;
    Ref<OVScript> script = level->instance->get_script();
    ERR_FAIL_COND(script.is_null());
    for (const Map<StringName, OVScript::MemberInfo>::Element* e = script->debug_get_member_indices().front(); e;
         e = e->next()) {
        // A member added by a reload that kept this instance's state has no value here.
        const Variant* value = level->instance->member_at(e->get().index);
        if (!value) continue;
        p_members->push_back(e->key());
        p_values->push_back(*value);
    }
}

ScriptInstance* OVScriptLanguage::debug_get_stack_level_instance(int p_level) {
    if (_debug_parse_mode()) return nullptr;
    const StackLevel* level = _debug_level(p_level);
    return level ? level->instance : nullptr;
}

void OVScriptLanguage::debug_get_globals(List<String>* p_globals, List<Variant>* p_values, int, int) {
    List<Pair<String, Variant>> constants;
    get_public_constants(&constants);
    for (const Map<StringName, int>::Element* e = globals.front(); e; e = e->next()) {
        const StringName& name = e->key();
        if (ClassDB::class_exists(name)) continue;
        if (Engine::get_singleton() && Engine::get_singleton()->has_singleton(name)) continue;
        bool skip = false;
        for (const List<Pair<String, Variant>>::Element* c = constants.front(); c && !skip; c = c->next())
            skip = c->get().first == String(name);
        const Variant& value = _global_array[e->get()];
        if (value.get_type() == Variant::OBJECT && Object::cast_to<OVScriptNativeClass>(value.operator Object*()))
            skip = true;
        for (int i = 0; i < GlobalConstants::get_global_constant_count() && !skip; i++)
            skip = String(name) == GlobalConstants::get_global_constant_name(i);
        if (skip) continue;
        p_globals->push_back(name);
        p_values->push_back(value);
    }
}

Vector<ScriptLanguage::StackInfo> OVScriptLanguage::debug_get_current_stack_info() {
    Vector<StackInfo> info;
    if (!ovscript_debug_on_main_thread()) return info;
    info.resize(_debug_call_stack_pos);
    for (int i = 0; i < _debug_call_stack_pos; i++) {
        StackInfo& si = info.writer[_debug_call_stack_pos - 1 - i];
        const StackLevel& level = _debug_call_stack[i];
        si.line = level.line ? *level.line : 0;
        if (level.function) {
            si.func = level.function->get_name();
            si.file = level.function->get_script()->get_path();
        }
    }
    return info;
}
