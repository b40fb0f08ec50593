// Annotations that name something other than a built-in type or an engine
// class: global script classes, autoloads, classes of the file and script
// constants, each dotted part searched on the result of the part before.

#include "core/io/resource_loader.h"
#include "modules/ovscript/ovscript_parser.h"

// A script from its path, or null when the path holds no script.
static Ref<Script> resolve_load_script(const String& p_path) {
    const RES res = ResourceLoader::load(p_path);
    return Ref<Script>(Object::cast_to<Script>(res.ptr()));
}

static bool resolve_from_script_value(const Variant& p_value, OVScriptParser::DataType& r_result) {
    if (p_value.get_type() != Variant::OBJECT) return false;
    Script* scr = Object::cast_to<Script>(p_value.operator Object*());
    if (!scr) return false;
    r_result.kind = scr->is_class("OVScript") ? OVScriptParser::DataType::OVSCRIPT : OVScriptParser::DataType::SCRIPT;
    r_result.script_type = Ref<Script>(scr);
    return true;
}

// The search through the constants of a chain of scripts.
static bool resolve_in_scripts(Ref<Script> p_script, const StringName& p_name, OVScriptParser::DataType& r_result) {
    while (p_script.is_valid()) {
        Map<StringName, Variant> constants;
        p_script->get_constants(&constants);
        if (const Map<StringName, Variant>::Element* e = constants.find(p_name)) {
            if (resolve_from_script_value(e->get(), r_result)) return true;
        }
        p_script = p_script->get_base_script();
    }
    return false;
}

OVScriptParser::DataType OVScriptParser::_resolve_type(const DataType& p_source, int p_line) {
    if (!p_source.has_type || p_source.kind != DataType::UNRESOLVED) return p_source;

    Vector<String> full_name = String(p_source.native_type).split(".", false);
    DataType result;
    result.has_type = true;
    result.kind = DataType::UNRESOLVED;

    for (int i = 0; i < full_name.size(); i++) {
        const StringName id = full_name[i];
        const DataType base = result;
        bool found = false;
        bool search_scripts = false;
        Ref<Script> script_start;

        if (i == 0 && ScriptServer::is_global_class(id)) {
            const String script_path = ScriptServer::get_global_class_path(id);
            if (script_path == self_path) {
                result.kind = DataType::CLASS;
                result.class_type = static_cast<ClassNode*>(head);
            } else {
                const Ref<Script> script = resolve_load_script(script_path);
                if (script.is_null()) {
                    _set_error("The class \"" + String(id) + "\" was found in global scope, but its script couldn't be loaded.",
                               p_line);
                    return DataType();
                }
                if (script->is_class("OVScript") && !script->is_valid()) {
                    _set_error("The class \"" + String(id) + "\" couldn't be fully loaded (script error or cyclic dependency).",
                               p_line);
                    return DataType();
                }
                result.kind = script->is_class("OVScript") ? DataType::OVSCRIPT : DataType::SCRIPT;
                result.script_type = script;
            }
            continue;
        }
        if (i == 0) {
            const String autoload = _autoload_path(id);
            if (!autoload.empty()) {
                const Ref<Script> script = resolve_load_script(autoload);
                if (script.is_null()) {
                    _set_error("Couldn't fully load singleton script '" + String(id) +
                                   "' (possible cyclic reference or parse error).",
                               p_line);
                    return DataType();
                }
                if (script->is_class("OVScript") && !script->is_valid()) {
                    _set_error("Class '" + String(id) + "' could not be fully loaded (script error or cyclic inheritance).",
                               p_line);
                    return DataType();
                }
                result.kind = script->is_class("OVScript") ? DataType::OVSCRIPT : DataType::SCRIPT;
                result.script_type = script;
                continue;
            }
        }

        ClassNode* p = nullptr;
        if (i == 0) {
            p = current_class;
        } else if (base.kind == DataType::CLASS) {
            p = base.class_type;
        } else if (base.kind == DataType::SCRIPT || base.kind == DataType::OVSCRIPT) {
            search_scripts = true;
            script_start = base.script_type;
        }

        DataType base_copy = base;
        while (p && !found) {
            if (const Map<StringName, ClassNode::Constant>::Element* c = p->constant_expressions.find(id)) {
                if (c->get().expression->type != Node::TYPE_CONSTANT) {
                    _set_error("Parser bug: unresolved constant.", p_line);
                    ERR_FAIL_V(result);
                }
                if (resolve_from_script_value(static_cast<ConstantNode*>(c->get().expression)->value, result)) {
                    found = true;
                    break;
                }
                search_scripts = base_copy.kind == DataType::SCRIPT || base_copy.kind == DataType::OVSCRIPT;
                script_start = base_copy.script_type;
                break;
            }
            for (ClassNode* q = p; q && !found; q = q->owner) {
                if (q->name == id) {
                    result.kind = DataType::CLASS;
                    result.class_type = q;
                    found = true;
                    break;
                }
                if (const Map<StringName, ClassNode*>::Element* sub = q->subclass_names.find(id)) {
                    if (sub->get() != p) {
                        result.kind = DataType::CLASS;
                        result.class_type = sub->get();
                        found = true;
                    }
                }
            }
            if (found) break;
            if (p->base_type.kind == DataType::CLASS && p->base_type.class_type) {
                p = p->base_type.class_type;
            } else {
                base_copy = p->base_type;
                search_scripts = base_copy.kind == DataType::SCRIPT || base_copy.kind == DataType::OVSCRIPT;
                script_start = base_copy.script_type;
                p = nullptr;
            }
        }
        if (!found && search_scripts) {
            if (script_start.is_null()) {
                ERR_PRINT("Condition \"scr.is_null()\" is true. Returned: result");
                return result;
            }
            found = resolve_in_scripts(script_start, id, result);
        }
        if (!found) {
            if (for_completion) continue;
            const String base_name = i == 0 ? String("self") : result.to_string();
            _set_error("The identifier \"" + String(id) + "\" isn't a valid type (not a script or class), or couldn't be "
                                                         "found on base \"" + base_name + "\".",
                       p_line);
            return DataType();
        }
    }
    return result;
}
