// The script resource: reload, instancing, calls of static functions and
// the lists of members, methods, signals and constants.

#include "modules/ovscript/ovscript.h"

#include "core/class_db.h"
#include "core/script_debugger.h"
#include "core/sort_array.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_language.h"

OVScript::OVScript() {}

OVScript::~OVScript() {
    _clear_pending_func_states();
    for (Map<StringName, OVScriptFunction*>::Element* e = member_functions.front(); e; e = e->next())
        memdelete(e->get());
    member_functions.clear();
    _save_orphaned_subclasses();
}

void OVScript::_clear_pending_func_states() {
    OVScriptLanguage* language = OVScriptLanguage::get_singleton();
    if (!language) return;
    MutexGuard guard(language->lock);
    while (SelfList<OVScriptFunctionState>* e = pending_func_states.first()) {
        // Unlink first: clearing the stack can free the state.
        pending_func_states.remove(e);
        e->object()->_clear_stack();
    }
}

void OVScript::_save_orphaned_subclasses() {
    struct ClassRefWithName {
        ObjectID id;
        String fully_qualified_name;
    };
    Vector<ClassRefWithName> weak_subclasses;
    for (Map<StringName, Ref<OVScript>>::Element* e = subclasses.front(); e; e = e->next()) {
        e->get()->_owner = nullptr;
        weak_subclasses.push_back(ClassRefWithName{e->get()->get_instance_id(), e->get()->fully_qualified_name});
    }
    subclasses.clear();
    constants.clear();
    OVScriptLanguage* language = OVScriptLanguage::get_singleton();
    if (!language) return;
    for (int i = 0; i < weak_subclasses.size(); i++) {
        if (ObjectDB::get_instance(weak_subclasses[i].id))
            language->add_orphan_subclass(weak_subclasses[i].fully_qualified_name, weak_subclasses[i].id);
    }
}

void OVScript::_set_subclass_path(Ref<OVScript>& p_sc, const String& p_path) {
    p_sc->path = p_path;
    for (Map<StringName, Ref<OVScript>>::Element* e = p_sc->subclasses.front(); e; e = e->next())
        _set_subclass_path(e->get(), p_path);
}

String OVScript::_get_debug_path() const {
    const String res_path = get_path();
    if ((res_path.empty() || res_path.find("::") != -1) && !get_name().empty()) {
        return get_name() + " (" + res_path.get_slice("::", 0) + ")";
    }
    return res_path;
}

// --- Base queries --------------------------------------------------------------------

Ref<Script> OVScript::get_base_script() const { return _base ? Ref<Script>(_base) : Ref<Script>(); }

bool OVScript::inherits_script(const Ref<Script>& p_script) const {
    const OVScript* target = Object::cast_to<OVScript>(p_script.ptr());
    if (!target) return false;
    for (const OVScript* s = this; s; s = s->_base) {
        if (s == target) return true;
    }
    return false;
}

StringName OVScript::get_instance_base_type() const {
    if (native.is_valid()) return native->get_name();
    if (base.is_valid() && base->is_valid()) return base->get_instance_base_type();
    return StringName();
}

ScriptLanguage* OVScript::get_language() const { return OVScriptLanguage::get_singleton(); }

void OVScript::set_source_code(const String& p_code) {
    if (source == p_code) return;
    source = p_code;
}

// --- Instancing ----------------------------------------------------------------------

OVScriptInstance* OVScript::_create_instance(const Variant** p_args, int p_argcount, Object* p_owner, bool p_is_ref,
                                             Variant::CallError& r_error) {
    OVScriptInstance* instance = memnew(OVScriptInstance);
    instance->owner_is_reference = p_is_ref;
    instance->owner = p_owner;
    instance->members.resize(member_indices.size());
    instance->script = Ref<OVScript>(this);
    p_owner->set_script_instance(instance);
    {
        MutexGuard guard(OVScriptLanguage::get_singleton()->lock);
        instances.insert(p_owner);
    }
    initializer->call(instance, p_args, p_argcount, r_error);
    if (r_error.error != Variant::CallError::CALL_OK) {
        instance->script = Ref<OVScript>();
        instance->owner->set_script_instance(nullptr);
        {
            MutexGuard guard(OVScriptLanguage::get_singleton()->lock);
            instances.erase(p_owner);
        }
        ERR_FAIL_COND_V(r_error.error != Variant::CallError::CALL_OK, nullptr);
    }
    return instance;
}

ScriptInstance* OVScript::instance_create(Object* p_this) {
    const OVScript* top = this;
    while (top->_base) top = top->_base;
    if (top->native.is_valid() && !ClassDB::is_parent_class(p_this->get_class_name(), top->native->get_name())) {
        if (ScriptDebugger::get_singleton()) {
            OVScriptLanguage::get_singleton()->debug_break_parse(
                _get_debug_path(), 1,
                "Script inherits from native type '" + String(top->native->get_name()) +
                    "', so it can't be instanced in object of type: '" + p_this->get_class() + "'");
        }
        ERR_FAIL_V_MSG(nullptr, "Script inherits from native type '" + String(top->native->get_name()) +
                                    "', so it can't be instanced in object of type '" + p_this->get_class() + "'.");
    }
    Variant::CallError unchecked_error;
    return _create_instance(nullptr, 0, p_this, Object::cast_to<Reference>(p_this) != nullptr, unchecked_error);
}

bool OVScript::instance_has(const Object* p_this) const {
    MutexGuard guard(OVScriptLanguage::get_singleton()->lock);
    return instances.has(const_cast<Object*>(p_this));
}

Variant OVScript::_new(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
    if (!valid) {
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        return Variant();
    }
    r_error.error = Variant::CallError::CALL_OK;
    OVScript* top = this;
    while (top->_base) top = top->_base;
    ERR_FAIL_COND_V(top->native.is_null(), Variant());
    Object* owner = ClassDB::instance(top->native->get_name());
    ERR_FAIL_COND_V_MSG(!owner, Variant(), "Can't inherit from a virtual class.");

    Reference* r = Object::cast_to<Reference>(owner);
    Ref<Reference> ref;
    if (r) ref = Ref<Reference>(r);

    OVScriptInstance* instance = _create_instance(p_args, p_argcount, owner, r != nullptr, r_error);
    if (!instance) {
        if (ref.is_null()) memdelete(owner);
        return Variant();
    }
    if (ref.is_valid()) return Variant(ref.ptr());
    return Variant(owner);
}

// --- Calls and properties of the script object ----------------------------------------

Variant OVScript::call(const StringName& p_method, const Variant** p_args, int p_argcount,
                       Variant::CallError& r_error) {
    for (OVScript* top = this; top; top = top->_base) {
        if (const Map<StringName, OVScriptFunction*>::Element* e = top->member_functions.find(p_method)) {
            ERR_FAIL_COND_V_MSG(!e->get()->is_static(), Variant(),
                                "Can't call non-static function '" + String(p_method) + "' in script.");
            return e->get()->call(nullptr, p_args, p_argcount, r_error);
        }
    }
    return Script::call(p_method, p_args, p_argcount, r_error);
}

bool OVScript::_get(const StringName& p_name, Variant& r_ret) const {
    for (const OVScript* top = this; top; top = top->_base) {
        if (const Map<StringName, Variant>::Element* e = top->constants.find(p_name)) {
            r_ret = e->get();
            return true;
        }
        if (const Map<StringName, Ref<OVScript>>::Element* e = subclasses.find(p_name)) {
            r_ret = Variant(e->get().ptr());
            return true;
        }
    }
    if (p_name == OVScriptLanguage::get_singleton()->strings._script_source) {
        r_ret = get_source_code();
        return true;
    }
    return false;
}

bool OVScript::_set(const StringName& p_name, const Variant& p_value) {
    if (p_name != OVScriptLanguage::get_singleton()->strings._script_source) return false;
    set_source_code(p_value);
    reload();
    return true;
}

void OVScript::_get_property_list(List<PropertyInfo>* p_properties) const {
    p_properties->push_back(
        PropertyInfo(Variant::STRING, "script/source", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NOEDITOR | (1 << 20)));
}

void OVScript::_bind_methods() {
    MethodInfo info;
    info.name = "new";
    info.return_value.usage |= PROPERTY_USAGE_ANY_TYPE;
    ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "new", &OVScript::_new, info);
    ClassDB::bind_method("get_as_byte_code", &OVScript::get_as_byte_code);
}

// --- Reload ---------------------------------------------------------------------------

Error OVScript::reload(bool p_keep_state) {
    OVScriptLanguage* language = OVScriptLanguage::get_singleton();
    bool has_instances;
    {
        MutexGuard guard(language->lock);
        has_instances = instances.size();
    }
    ERR_FAIL_COND_V(!p_keep_state && has_instances, ERR_ALREADY_IN_USE);

    String basedir = path.empty() ? get_path() : path;
    if (!basedir.empty()) basedir = basedir.get_base_dir();
    if (source.find("%BASE%") != -1) return OK; // a template: nothing to compile

    valid = false;
    OVScriptParser parser;
    Error err = parser.parse(source, basedir, false, path);
    const CharString file = (path.empty() ? String("built-in") : path).utf8();
    if (err) {
        if (ScriptDebugger::get_singleton())
            language->debug_break_parse(_get_debug_path(), parser.get_error_line(), "Parser Error: " + parser.get_error());
        _err_print_error("OVScript::reload", file.get_data(), parser.get_error_line(),
                         ("Parse Error: " + parser.get_error()).utf8().get_data(), ERR_HANDLER_SCRIPT);
        return ERR_PARSE_ERROR;
    }

    const bool can_run = ScriptServer::is_scripting_enabled() || parser.is_tool_script();
    OVScriptCompiler compiler;
    err = compiler.compile(&parser, this, p_keep_state);
    if (err) {
        if (!can_run) return err;
        if (ScriptDebugger::get_singleton())
            language->debug_break_parse(_get_debug_path(), compiler.get_error_line(),
                                        "Parser Error: " + compiler.get_error());
        _err_print_error("OVScript::reload", file.get_data(), compiler.get_error_line(),
                         ("Compile Error: " + compiler.get_error()).utf8().get_data(), ERR_HANDLER_SCRIPT);
        return ERR_COMPILATION_FAILED;
    }
    valid = true;
    for (Map<StringName, Ref<OVScript>>::Element* e = subclasses.front(); e; e = e->next())
        _set_subclass_path(e->get(), path);
    _clear_pending_func_states();
    return OK;
}

// --- Lists ----------------------------------------------------------------------------

MethodInfo OVScript::_method_info(const OVScriptFunction* p_func) {
    MethodInfo mi;
    mi.name = p_func->get_name();
    for (int i = 0; i < p_func->get_argument_count(); i++) mi.arguments.push_back(p_func->get_argument_type(i));
    mi.return_value = p_func->get_return_type();
    return mi;
}

MethodInfo OVScript::get_method_info(const StringName& p_method) const {
    const Map<StringName, OVScriptFunction*>::Element* e = member_functions.find(p_method);
    if (!e) return MethodInfo();
    return _method_info(e->get());
}

void OVScript::get_script_method_list(List<MethodInfo>* p_list) const {
    for (const OVScript* current = this; current; current = current->_base) {
        for (const Map<StringName, OVScriptFunction*>::Element* e = current->member_functions.front(); e;
             e = e->next())
            p_list->push_back(_method_info(e->get()));
    }
}

bool OVScript::has_script_signal(const StringName& p_signal) const {
    if (script_signals.has(p_signal)) return true;
    return base.is_valid() && base->has_script_signal(p_signal);
}

void OVScript::get_script_signal_list(List<MethodInfo>* r_signals) const {
    for (const Map<StringName, Vector<StringName>>::Element* e = script_signals.front(); e; e = e->next()) {
        MethodInfo mi;
        mi.name = e->key();
        for (int i = 0; i < e->get().size(); i++) mi.arguments.push_back(PropertyInfo(Variant::NIL, e->get()[i]));
        r_signals->push_back(mi);
    }
    if (base.is_valid()) base->get_script_signal_list(r_signals);
}

// One class's own members, by slot: the order of property lists.
struct OVScriptMemberSort {
    int index;
    StringName name;
    bool operator<(const OVScriptMemberSort& p_other) const { return index < p_other.index; }
};

static void ovscript_collect_members(const OVScript* p_script, const Map<StringName, PropertyInfo>& p_info,
                                     const Map<StringName, OVScript::MemberInfo>& p_indices,
                                     List<PropertyInfo>& r_props) {
    (void)p_script;
    Vector<OVScriptMemberSort> msort;
    for (const Map<StringName, PropertyInfo>::Element* e = p_info.front(); e; e = e->next()) {
        const Map<StringName, OVScript::MemberInfo>::Element* mi = p_indices.find(e->key());
        ERR_CONTINUE(!mi);
        msort.push_back(OVScriptMemberSort{mi->get().index, e->key()});
    }
    msort.sort();
    msort.invert();
    for (int i = 0; i < msort.size(); i++) r_props.push_front(p_info[msort[i].name]);
}

void OVScript::get_script_property_list(List<PropertyInfo>* p_list) const {
    List<PropertyInfo> props;
    for (const OVScript* sptr = this; sptr; sptr = sptr->_base)
        ovscript_collect_members(sptr, sptr->member_info, sptr->member_indices, props);
    for (const List<PropertyInfo>::Element* e = props.front(); e; e = e->next()) p_list->push_back(e->get());
}

void OVScript::get_constants(Map<StringName, Variant>* p_constants) {
    if (!p_constants) return;
    for (const Map<StringName, Variant>::Element* e = constants.front(); e; e = e->next())
        (*p_constants)[e->key()] = e->get();
}

void OVScript::get_members(Set<StringName>* p_members) {
    if (!p_members) return;
    for (const Set<StringName>::Element* e = members.front(); e; e = e->next()) p_members->insert(e->get());
}

StringName OVScript::debug_get_member_by_index(int p_idx) const {
    for (const Map<StringName, MemberInfo>::Element* e = member_indices.front(); e; e = e->next()) {
        if (e->get().index == p_idx) return e->key();
    }
    return "<error>";
}
