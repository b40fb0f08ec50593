// Resolving the base of every class of a file after the parse: an engine
// class, a global script class, an autoloaded script, a script at a path,
// another class of the same file or a script held by a constant.

#include "core/class_db.h"
#include "core/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/project_settings.h"
#include "core/script_language.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_parser.h"

namespace {

// A script resource of this language at a path, or null. Another
// language's script, or any other resource, is not a base an OVScript class
// can extend.
Ref<Script> inheritance_load_ovscript(const String& p_path) {
    Ref<Resource> res = ResourceLoader::load(p_path);
    Script* script = Object::cast_to<Script>(res.ptr());
    if (!script || !script->is_class("OVScript")) return Ref<Script>();
    return Ref<Script>(script);
}

} // namespace

// The path of the autoload named p_name ("*" dropped, "res://" added), or
// empty when the project has none by that name.
String OVScriptParser::_autoload_path(const StringName& p_name) const {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    if (!settings) return String();
    const String key = "autoload/" + String(p_name);
    if (!settings->has_setting(key)) return String();
    String path = settings->get_setting(key);
    if (path.begins_with("*")) path = path.substr(1, path.length() - 1);
    if (!path.begins_with("res://")) path = "res://" + path;
    return path;
}

void OVScriptParser::_set_base_script(ClassNode* p_class, const Ref<Script>& p_script) {
    p_class->base_type.has_type = true;
    p_class->base_type.kind = DataType::OVSCRIPT;
    p_class->base_type.script_type = p_script;
    p_class->base_type.native_type = p_script->get_instance_base_type();
}

bool OVScriptParser::_inherit_from_path(ClassNode* p_class) {
    String path = p_class->extends_file;
    if (path.is_rel_path()) {
        if (base_path.empty() || base_path.is_rel_path()) {
            _set_error("Couldn't resolve relative path for the parent class: " + path, p_class->line);
            return false;
        }
        path = base_path.plus_file(path).simplify_path();
    }
    Ref<Script> script = inheritance_load_ovscript(path);
    if (script.is_null()) {
        _set_error("Couldn't load the base class: " + path, p_class->line);
        return false;
    }
    if (!script->is_valid()) {
        _set_error("Script isn't fully loaded (cyclic preload?): " + path, p_class->line);
        return false;
    }
    // Dotted parts after the path name inner classes of the script.
    for (int i = 0; i < p_class->extends_class.size(); i++) {
        const StringName& sub = p_class->extends_class[i];
        const OVScript* ov = Object::cast_to<OVScript>(script.ptr());
        const Map<StringName, Ref<OVScript>>::Element* e = ov ? ov->get_subclasses().find(sub) : nullptr;
        if (!e || e->get().is_null()) {
            _set_error("Couldn't find the subclass: " + String(sub), p_class->line);
            return false;
        }
        script = e->get();
    }
    _set_base_script(p_class, script);
    return true;
}

// The inner names after the one that gave p_script (at p_from onwards):
// each an inner class of the script reached so far, or a constant of it
// holding a script of this language.
bool OVScriptParser::_inherit_through_script(ClassNode* p_class, Ref<Script> p_script, int p_from,
                                             const String& p_first) {
    String full_name = p_first;
    for (int i = p_from; i < p_class->extends_class.size(); i++) {
        const StringName& sub = p_class->extends_class[i];
        full_name += "." + String(sub);
        OVScript* ov = Object::cast_to<OVScript>(p_script.ptr());
        const Map<StringName, Ref<OVScript>>::Element* e = ov ? ov->get_subclasses().find(sub) : nullptr;
        if (e && e->get().is_valid()) {
            p_script = e->get();
            continue;
        }
        Map<StringName, Variant> constants;
        if (ov) ov->get_constants(&constants);
        const Map<StringName, Variant>::Element* k = constants.find(sub);
        if (!k) {
            _set_error("Couldn't find the subclass: " + full_name, p_class->line);
            return false;
        }
        Script* held = Object::cast_to<Script>(k->get().operator Object*());
        if (!held || !held->is_class("OVScript")) {
            _set_error("Constant isn't a class: " + full_name, p_class->line);
            return false;
        }
        p_script = Ref<Script>(held);
    }
    _set_base_script(p_class, p_script);
    return true;
}

// Inner classes and constants of the enclosing classes, innermost first.
// Returns false after an error; r_found tells whether the names resolved.
bool OVScriptParser::_inherit_from_file(ClassNode* p_class, bool& r_found) {
    r_found = false;
    int index = 0;
    ClassNode* scope = p_class->owner;
    while (scope) {
        const StringName& name = p_class->extends_class[index];
        ClassNode* found = nullptr;
        for (int i = 0; i < scope->subclasses.size(); i++) {
            if (scope->subclasses[i]->name == name) {
                found = scope->subclasses[i];
                break;
            }
        }
        if (found) {
            int guard = 0;
            for (ClassNode* c = found; c && guard++ < 65536;) {
                if (c == p_class) {
                    _set_error("Cyclic inheritance.", p_class->line);
                    return false;
                }
                if (c->base_type.kind != DataType::CLASS) break;
                c = c->base_type.class_type;
            }
            if (index + 1 < p_class->extends_class.size()) {
                index++;
                scope = found;
                continue;
            }
            p_class->base_type.has_type = true;
            p_class->base_type.kind = DataType::CLASS;
            p_class->base_type.class_type = found;
            r_found = true;
            return true;
        }
        const Map<StringName, ClassNode::Constant>::Element* e = scope->constant_expressions.find(name);
        if (e) {
            const Node* expr = e->value().expression;
            if (!expr || expr->type != Node::TYPE_CONSTANT) {
                _set_error("Couldn't resolve the constant \"" + String(name) + "\".", p_class->line);
                return false;
            }
            const Variant& value = static_cast<const ConstantNode*>(expr)->value;
            Script* script = Object::cast_to<Script>(value.operator Object*());
            if (!script || !script->is_class("OVScript")) {
                _set_error("Constant isn't a class: " + String(name), p_class->line);
                return false;
            }
            r_found = true;
            return _inherit_through_script(p_class, Ref<Script>(script), index + 1, name);
        }
        scope = scope->owner;
    }
    return true;
}

void OVScriptParser::_determine_inheritance(ClassNode* p_class, bool p_recursive) {
    if (!p_class->base_type.has_type && !_determine_base(p_class)) return;
    if (!p_recursive) return;
    for (int i = 0; i < p_class->subclasses.size(); i++) {
        _determine_inheritance(p_class->subclasses[i], true);
        // One error ends the file's parse, yet the walk stays bounded.
        if (error_set) return;
    }
}

bool OVScriptParser::_determine_base(ClassNode* p_class) {
    if (!p_class->extends_used) {
        p_class->base_type.has_type = true;
        p_class->base_type.kind = DataType::NATIVE;
        p_class->base_type.native_type = "Reference";
        return true;
    }
    if (!p_class->extends_file.empty()) return _inherit_from_path(p_class);
    if (p_class->extends_class.empty()) {
        _set_error("Parser bug: undecidable inheritance.", p_class->line);
        ERR_FAIL_V(false);
    }

    const StringName& first = p_class->extends_class[0];
    Ref<Script> script;
    if (ScriptServer::is_global_class(first)) {
        script = inheritance_load_ovscript(ScriptServer::get_global_class_path(first));
        if (script.is_null()) {
            _set_error("The class \"" + String(first) +
                           "\" couldn't be fully loaded (script error or cyclic dependency).",
                       p_class->line);
            return false;
        }
    } else {
        const String autoload = _autoload_path(first);
        if (!autoload.empty()) {
            script = inheritance_load_ovscript(autoload);
            if (script.is_null()) {
                _set_error("Class '" + String(first) + "' could not be fully loaded (script error or cyclic inheritance).",
                           p_class->line);
                return false;
            }
        }
    }
    if (script.is_valid()) return _inherit_through_script(p_class, script, 1, first);

    bool found = false;
    if (!_inherit_from_file(p_class, found)) return false;
    if (found) return true;
    if (p_class->extends_class.size() > 1) {
        _set_error("Invalid inheritance (unknown class + subclasses).", p_class->line);
        return false;
    }
    if (ClassDB::class_exists(first)) {
        p_class->base_type.has_type = true;
        p_class->base_type.kind = DataType::NATIVE;
        p_class->base_type.native_type = first;
        return true;
    }
    _set_error("Unknown class: \"" + String(first) + "\"", p_class->line);
    return false;
}
