// What a name used in an expression stands for: a member of the class or its
// bases, an engine class, a class or constant of the enclosing classes, a
// global script class, a global constant of the language or an autoload, in
// that order; or, after a ".", a member of the value's type.

#include "core/class_db.h"
#include "core/engine.h"
#include "core/io/resource_loader.h"
#include "core/project_settings.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/ovscript_parser.h"

namespace {

OVScriptParser::DataType identifier_meta_class(OVScriptParser::ClassNode* p_class) {
    OVScriptParser::DataType t;
    t.has_type = true;
    t.is_constant = true;
    t.is_meta_type = true;
    t.kind = OVScriptParser::DataType::CLASS;
    t.class_type = p_class;
    return t;
}

bool identifier_is_engine_class(const StringName& p_name) {
    return ClassDB::class_exists(p_name) || ClassDB::class_exists("_" + String(p_name));
}

bool identifier_is_engine_singleton(const StringName& p_name) {
    const Engine* engine = Engine::get_singleton();
    return engine && (engine->has_singleton(p_name) || engine->has_singleton("_" + String(p_name)));
}

Ref<Script> identifier_load_script(const String& p_path) {
    const RES res = ResourceLoader::load(p_path);
    return Ref<Script>(Object::cast_to<Script>(res.ptr()));
}

} // namespace

OVScriptParser::DataType OVScriptParser::_reduce_identifier_type(const DataType* p_base_type,
                                                                 const StringName& p_identifier, int p_line,
                                                                 bool p_is_indexing) {
    if (p_base_type && !p_base_type->has_type) return DataType();

    DataType search;
    if (p_base_type) {
        search = *p_base_type;
    } else {
        search.has_type = true;
        search.is_constant = true;
        search.kind = DataType::CLASS;
        search.class_type = current_class;
    }

    DataType member_type;
    bool is_constant = false;
    if (_get_member_type(search, p_identifier, member_type, &is_constant)) {
        if (!p_base_type && current_function && current_function->_static && !is_constant) {
            _set_error("Can't access member variable (\"" + String(p_identifier) + "\") from a static function.",
                       p_line);
            return DataType();
        }
        return member_type;
    }
    if (p_is_indexing || p_base_type) return DataType();

    bool found = false;
    const DataType result = _reduce_global_identifier_type(p_identifier, p_line, found);
    if (found || error_set) return result;
    // A body parsed on its own may use names of a class it does not see.
    if (body_only) return DataType();
    _set_error("The identifier \"" + String(p_identifier) + "\" isn't declared in the current scope.", p_line);
    return DataType();
}

// A bare name that is no member: engine classes, the classes of the file,
// global script classes, global constants and autoloads.
OVScriptParser::DataType OVScriptParser::_reduce_global_identifier_type(const StringName& p_identifier, int p_line,
                                                                        bool& r_found) {
    r_found = true;
    DataType result;
    if (identifier_is_engine_class(p_identifier)) {
        result.has_type = true;
        result.is_constant = true;
        result.is_meta_type = !identifier_is_engine_singleton(p_identifier);
        result.kind = DataType::NATIVE;
        result.native_type = p_identifier;
        return result;
    }

    for (ClassNode* c = current_class; c; c = c->owner) {
        if (c->name == p_identifier) return identifier_meta_class(c);
        if (const Map<StringName, ClassNode::Constant>::Element* k = c->constant_expressions.find(p_identifier))
            return k->get().type;
        for (int i = 0; i < c->subclasses.size(); i++)
            if (c->subclasses[i]->name == p_identifier) return identifier_meta_class(c->subclasses[i]);
    }

    if (const Map<StringName, DataType>::Element* known = global_name_types.find(p_identifier)) return known->get();

    if (ScriptServer::is_global_class(p_identifier)) {
        const Ref<Script> script = identifier_load_script(ScriptServer::get_global_class_path(p_identifier));
        if (script.is_null()) {
            _set_error("The class \"" + String(p_identifier) +
                       "\" was found in global scope, but its script couldn't be loaded.");
            return DataType();
        }
        const bool ovscript = script->is_class("OVScript");
        if (ovscript && !script->is_valid()) {
            _set_error("The class \"" + String(p_identifier) +
                       "\" couldn't be fully loaded (script error or cyclic dependency).");
            return DataType();
        }
        result.has_type = true;
        result.is_constant = true;
        result.is_meta_type = true;
        result.kind = ovscript ? DataType::OVSCRIPT : DataType::SCRIPT;
        result.script_type = script;
        result.native_type = script->get_instance_base_type();
        global_name_types.insert(p_identifier, result);
        return result;
    }

    if (const OVScriptLanguage* language = OVScriptLanguage::get_singleton()) {
        const Map<StringName, int>::Element* g = language->get_global_map().find(p_identifier);
        if (g && g->get() >= 0 && g->get() < language->get_global_array_size())
            return _type_from_variant(language->get_global_array()[g->get()]);
        const Map<StringName, Variant>::Element* n = language->get_named_globals_map().find(p_identifier);
        if (n) return _type_from_variant(n->get());
    }

    ProjectSettings* settings = ProjectSettings::get_singleton();
    // The walk below is in the settings' order; a name with no setting of
    // its own is spared it.
    if (settings && settings->has_setting("autoload/" + String(p_identifier))) {
        List<PropertyInfo> properties;
        settings->get_property_list(&properties);
        for (const List<PropertyInfo>::Element* e = properties.front(); e; e = e->next()) {
            const String name = e->get().name;
            if (!name.begins_with("autoload/") || name.get_slice("/", 1) != String(p_identifier)) continue;
            String path = settings->get_setting(name);
            if (path.begins_with("*")) path = path.substr(1, path.length() - 1);
            if (!path.begins_with("res://")) path = "res://" + path;
            const Ref<Script> script = identifier_load_script(path);
            if (script.is_null()) continue;
            const bool ovscript = script->is_class("OVScript");
            if (ovscript && !script->is_valid()) {
                _set_error("Couldn't fully load the singleton script \"" + String(p_identifier) +
                               "\" (possible cyclic reference or parse error).",
                           p_line);
                return DataType();
            }
            result.has_type = true;
            result.is_constant = true;
            result.kind = ovscript ? DataType::OVSCRIPT : DataType::SCRIPT;
            result.script_type = script;
            result.native_type = script->get_instance_base_type();
            global_name_types.insert(p_identifier, result);
            return result;
        }
    }
    r_found = false;
    return DataType();
}
